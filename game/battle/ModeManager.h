#pragma once
// ModeManager: the one object per battle scene that knows the scene's mode (deployment,
// sandbox placement, strategy view, first person) and moves it between modes. It starts the
// battle, creates the player's soldiers with their unit-level bonuses, swaps a soldier for the
// first-person character and back, leaves a corpse when that character dies, and reloads the
// sandbox after a sandbox battle.
//
// Modes: Building (campaign) or Sandbox at scene start -> Strategy by StartBattle ->
// Fps <-> Strategy. There is no way back to Building or Sandbox within a scene.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vx {
class Camera;
class Transform;
}  // namespace vx

class BuildArray;
class BuildSlot;
class Soldier;
class Soldier_FPS;
struct Ranks;
struct Group;

class ModeManager : public vx::Behaviour {
    // Reachable by name: the operations the scene's buttons may be bound to.
    VX_OPERATIONS(ModeManager, vx::Behaviour, VX_OP(StartBattle), VX_OP(EscapeFpsMode), VX_OP(BackToSandboxMode))

    vx::Ref<vx::Camera> _RtsCamera;         // the strategy camera
    vx::ObjectRef _RtsCanvas;               // controls of the running battle
    vx::ObjectRef _BuildingCanvas;          // controls of the deployment phase
    vx::ObjectRef _FpsCanvas;               // first-person head-up display
    vx::Ref<BuildArray> _BuildArrayCreator; // the level's deployment grid (set by the level setup)
    GlobalEnums::GameMode _GameMode = GlobalEnums::GameMode::Building;
    GlobalEnums::FactionColor _PlayerFactionColor = GlobalEnums::FactionColor::Red;
    vx::Ref<Soldier_FPS> _PlayingFpsCharacter;  // the first-person character while one exists
    vx::ObjectRef _Joystick;                // on-screen movement control (touch controls kit)
    vx::ObjectRef _Touchpad;                // on-screen look control
    bool _DeadPlayerInstanced = false;      // a corpse was made in the last 0.5 s
    float _DeadPlayerTimer = 0.0f;          // age of that latch, seconds
    bool _Sandbox = false;                  // true in the sandbox scene

    const vx::Ref<Soldier_FPS>& PlayingFpsCharacter() const { return _PlayingFpsCharacter; }

    // What the last first-person character of this scene did: its unit record, its health when
    // it was left (0 or less when it fell) and the enemies it felled. Empty before the first.
    struct FirstPersonPlay {
        const Ranks* unit = nullptr;
        int32_t health = 0;
        int32_t kills = 0;
    };
    const std::optional<FirstPersonPlay>& LastFirstPersonPlay() const { return lastFirstPerson_; }

    // ---- bound to buttons -----------------------------------------------------------------
    // Makes the player's soldiers clickable, forms their groups, auto-saves a sandbox, and
    // starts the battle when allowed (tutorial ended, sandbox, or kSoldiersToStartInTutorial own soldiers).
    void StartBattle();
    // Leaves first person for the strategy view (also the Escape key).
    void EscapeFpsMode();
    // Reloads the sandbox scene (from the auto-save after a sandbox battle).
    void BackToSandboxMode();

    // ---- the start condition --------------------------------------------------------------
    // Own soldiers the battle needs while the tutorial runs (campaign levels only). The
    // tutorial unlocks its start button at this count too, and its caption names it.
    static constexpr int32_t kSoldiersToStartInTutorial = 5;
    // Own soldiers still to deploy before StartBattle may start the battle: 0 once the
    // tutorial has ended or in the sandbox, else enough for kSoldiersToStartInTutorial
    // registered with the player's side. The deployment panel shows it on the start button.
    int32_t SoldiersNeededToStart() const;
    // Whether StartBattle would start the battle now: deploying, and no soldier still needed.
    bool CanStartBattle() const;

    // ---- mode changes ---------------------------------------------------------------------
    // Strategy -> Fps: the strategy camera's object is switched off.
    void ChangeToFps();
    // Fps -> Strategy: the strategy camera's object is switched on again (its on-enable step
    // runs).
    void ChangeToRts();
    // The first-person character becomes an ordinary soldier again. The strategy camera gets
    // its control back in any case, with or without a character.
    void LeaveFpsMode();
    // Returns the on-screen joystick and touchpad to rest, unless the game has ended.
    void ControlAllReset();

    // ---- soldiers -------------------------------------------------------------------------
    // Whether a first-person character can be made from the template `rank` (it is known).
    static bool CanCreateFpsCharacter(const vx::Template& rank);
    // Creates the first-person character from the template `rank` 2.5 units above pTransform.
    // Returns nullptr, and leaves the scene as it was, when the template is unknown or makes
    // no first-person character.
    Soldier_FPS* CreateFpsCharacter(const vx::Template& rank, int32_t health, int32_t damage,
                                    const vx::Transform* pTransform, std::shared_ptr<Group> pGroup,
                                    vx::Vec3 pGroupMemberOffset);
    Soldier_FPS* CreateFpsCharacter(const vx::Template& rank, int32_t health, int32_t damage,
                                    const vx::Transform& pTransform, std::shared_ptr<Group> pGroup,
                                    vx::Vec3 pGroupMemberOffset) {
        return CreateFpsCharacter(rank, health, damage, &pTransform, std::move(pGroup), pGroupMemberOffset);
    }
    // A deployed soldier of the player at a slot, facing +X, with its unit-level bonuses.
    Soldier* CreateSoldier(const Ranks& rank, const vx::Transform* pTransform, int32_t column, int32_t row,
                           BuildSlot* pBuildSlot);
    Soldier* CreateSoldier(const Ranks& rank, const vx::Transform& pTransform, int32_t column, int32_t row,
                           BuildSlot* pBuildSlot) {
        return CreateSoldier(rank, &pTransform, column, row, pBuildSlot);
    }
    // The same at a world position (used where no slot object exists, e.g. headless battles).
    Soldier* CreateSoldierAt(const Ranks& rank, vx::Vec3 position, int32_t column, int32_t row, BuildSlot* pBuildSlot);
    // A crew member (number 1 or 2) of the first-person cannon; nullptr when not possible.
    Soldier* CreateSoldier(const Ranks& rank, const vx::Transform* pTransform, int32_t number);

    // Health bonus of the player's unit level for this unit type: 10 per level above 1.
    static int32_t HealthBonusOfUnitLevel(const Ranks& rank);
    // Damage bonus: 5 per level above 1; none for a unit type without damage of its own.
    static int32_t DamageBonusOfUnitLevel(const Ranks& rank);

    // The first-person character died at pTransform: leave one corpse per 0.5 s.
    void FPShandsDie(const vx::Transform* pTransform);
    void FPShandsDie(const vx::Transform& pTransform) { FPShandsDie(&pTransform); }

    const vx::Ref<vx::Camera>& GetRtsCamera() const { return _RtsCamera; }
    // The mode of the running scene's mode manager (through the hub); Strategy in a scene
    // without one (a bare battle).
    static GlobalEnums::GameMode CurrentMode();

    void Start() override;
    void Update() override;

private:
    // Switches the strategy camera's object on or off; nothing without a camera.
    void SetRtsCameraActive(bool active);
    // Notes what the character did, as it leaves the battle.
    void RememberPlay(const Soldier_FPS& character);

    std::optional<FirstPersonPlay> lastFirstPerson_;
};
