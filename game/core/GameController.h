#pragma once
// GameController: the hub of a scene. It publishes itself as _I when it is created, and every
// behaviour of the scene reaches its neighbours through it (mode manager, the two faction
// registries, deployment, level setup, budget, scene flow, cameras, tutorial, ads, sandbox and
// the sound table). It also owns scene-wide interaction state: the notification line, the line
// that shows where a dragged group will be sent, the long-press timer, the camera-control flag
// and the end-of-game flag.
//
// Reference fields are set by the scene builder; the level setup registers itself as
// _LevelSetup when it wakes. An empty reference means the scene has no such controller; a
// scene without a sandbox controller is a campaign level. The hub is the game core's ground
// floor: it names the other rooms' controllers but never includes them. The tutorial and the
// information boxes are reached through these references; the advertising manager, which lives
// above it, is asked by the names of its operations.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class Text;
class CanvasGroup;
class LineRenderer;
}  // namespace vx

class ModeManager;
class FactionController;
class BuildingController;
class LevelSetup;
class MoneyManager;
class ScenesController;
class CameraControls;
class InfoController;
class BuildEnemyFormation;
class PauseController;
class TutorialController;
class AdManager;
class ButtonConditionalFormating;
class SandboxController;
class AudioManager;
struct Group;

class GameController : public vx::Behaviour {
    VX_OPERATIONS(GameController, vx::Behaviour, VX_OP(PlayRewardedAd))

    // The hub of the current scene; empty once that scene's hub is gone.
    static inline vx::Ref<GameController> _I;

    // ---- controllers of the scene ---------------------------------------------------------
    vx::Ref<::ModeManager> _ModeManager;
    vx::Ref<::FactionController> _Ally;                   // the player's side
    vx::Ref<::FactionController> _Enemy;                  // the opposing side
    vx::Ref<::BuildingController> _BuildingController;
    vx::Ref<::LevelSetup> _LevelSetup;                    // set by the level setup itself
    vx::Ref<::MoneyManager> _MoneyManager;
    vx::Ref<::ScenesController> _ScenesController;
    vx::Ref<::CameraControls> _CameraControls;
    vx::Ref<::InfoController> _InfoController;
    vx::Ref<::BuildEnemyFormation> _BuildEnemyFormation;
    vx::Ref<::PauseController> _PauseController;
    vx::Ref<::TutorialController> _TutorialController;    // absent without a tutorial
    vx::Ref<::AdManager> _AdManager;                      // absent in scenes without ads
    std::vector<vx::Ref<::ButtonConditionalFormating>> _ButtonConditionalFormating;  // unit buttons
    vx::Ref<::SandboxController> _SandboxController;      // absent in campaign levels
    int32_t _SelectedUnitButton = 100;                    // selected unit button; 100 = none
    vx::ObjectRef _BloodParticle;
    vx::ObjectRef _BombParticle;
    vx::Ref<::AudioManager> _AudioManager;                // the sound table
    vx::Template _BloodTemplate;                          // blood splash at hits
    vx::Template _PointerParticleTemplate;                // marker: group sent to a spot or own soldier
    vx::Template _PointerParticleAttackTemplate;          // marker: group sent onto an enemy

    // ---- interaction state ----------------------------------------------------------------
    vx::Ref<vx::Text> _NotificationText;                  // the notification line
    float _NotificationTimer = 50.0f;                     // seconds since the last notification
    vx::Ref<vx::CanvasGroup> _NotificationCanvasGroup;    // the notification panel
    vx::Ref<vx::LineRenderer> _LineRenderer;              // dragged group -> pointer (drawn by _Ally)
    bool _MovingGroup = false;                            // a group is being dragged
    std::shared_ptr<::Group> _ActualMovingGroup;          // shared with the player's registry
    vx::Vec3 _ActualDraggingGroupPosition{0.0f};          // where the drag started
    float _BuildPressTimer = 0.0f;                        // long-press timer (0.55 s threshold)
    bool _CameraControll = true;                          // the player may move the camera
    bool _GameEnded = false;                              // the battle is won or lost

    // ---- read-only views of the references ------------------------------------------------
    const vx::Ref<::ModeManager>& ModeManager() const { return _ModeManager; }
    const vx::Ref<::FactionController>& Ally() const { return _Ally; }
    const vx::Ref<::FactionController>& Enemy() const { return _Enemy; }
    const vx::Ref<::BuildingController>& BuildingController() const { return _BuildingController; }
    const vx::Ref<::LevelSetup>& LevelSetup() const { return _LevelSetup; }
    const vx::Ref<::MoneyManager>& MoneyManager() const { return _MoneyManager; }
    const vx::Ref<::ScenesController>& ScenesController() const { return _ScenesController; }
    const vx::Ref<::CameraControls>& CameraControls() const { return _CameraControls; }
    const vx::Ref<::InfoController>& InfoController() const { return _InfoController; }
    const vx::Ref<::BuildEnemyFormation>& BuildEnemyFormation() const { return _BuildEnemyFormation; }
    const vx::Ref<::PauseController>& PauseController() const { return _PauseController; }
    const vx::Ref<::TutorialController>& TutorialController() const { return _TutorialController; }
    const vx::Ref<::AdManager>& AdManager() const { return _AdManager; }
    const std::vector<vx::Ref<::ButtonConditionalFormating>>& ButtonConditionalFormating() const {
        return _ButtonConditionalFormating;
    }
    const vx::Ref<::SandboxController>& SandboxController() const { return _SandboxController; }
    const vx::Ref<::AudioManager>& AudioManager() const { return _AudioManager; }

    // True when the scene is a sandbox scene (it has a live sandbox controller).
    bool IsSandboxScene() const { return RefAlive(_SandboxController); }

    // True while the referenced behaviour exists; works where T is only declared.
    template <class T>
    static bool RefAlive(const vx::Ref<T>& ref) {
        return vx::detail::BehaviourSlots().Get(ref.GetId()) != nullptr;
    }

    // ---- operations -----------------------------------------------------------------------
    // Hides the notification panel (opacity 0), shows pText in the notification line and
    // restarts the notification timer at 0.01 s.
    void SetNotification(const std::string& pText);
    // Asks the advertising manager for a rewarded advertisement (bound to a button).
    void PlayRewardedAd();
    // Runs the named operation of the scene's advertising manager; false without one.
    bool AskAdManager(std::string_view operation);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
