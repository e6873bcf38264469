#include "game/core/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/EngineBridge.h"
#include "game/core/Group.h"
#include "game/core/SavedValues.h"

#if __has_include("game/deployment/LevelSetup.h")
#include "game/deployment/LevelSetup.h"
#define VX_HUB_HAS_LEVEL_SETUP 1
#endif
#if __has_include("game/frontend/AdManager.h")
#include "game/frontend/AdManager.h"
#define VX_HUB_HAS_AD_MANAGER 1
#endif

namespace {
// The group-move line hovers this high above the ground and the group's centre.
constexpr float kLineLift = 2.0f;
// Longest pointer ray of the group drag, world units.
constexpr float kDragRayLength = 600.0f;

// How the notification panel shows a message: fade in, hold, fade out (seconds since the
// notification). Before any notification the timer stands at 50 s and the panel is hidden.
constexpr float kNotifyFadeIn = 0.25f;
constexpr float kNotifyHold = 3.0f;
constexpr float kNotifyFadeOut = 0.5f;

float NotificationOpacity(float t) {
    if (t < kNotifyFadeIn) return t / kNotifyFadeIn;
    if (t < kNotifyFadeIn + kNotifyHold) return 1.0f;
    return vx::Clamp01(1.0f - (t - kNotifyFadeIn - kNotifyHold) / kNotifyFadeOut);
}
}  // namespace

void GameController::Awake() {
    _I = this;
    _GameEnded = false;

    // The advertising manager and the level setup are found in the scene, not wired.
#ifdef VX_HUB_HAS_AD_MANAGER
    _AdManager = GetScene().FindObjectOfType<::AdManager>();
#endif
#ifdef VX_HUB_HAS_LEVEL_SETUP
    _LevelSetup = GetScene().FindObjectOfType<::LevelSetup>();
#endif

    bridge::SetLineVisible(_LineRenderer, false);
    _MovingGroup = false;

    VX_LOG("PLAYING LEVEL WITH INDEX : " << SavedValues::_ActualLevelPlayingIndex);

#ifdef VX_HUB_HAS_AD_MANAGER
    if (_AdManager) _AdManager->LoadInterstitialAd();
#endif
}

void GameController::OnDestroy() {
    if (_I == this) _I = nullptr;
}

void GameController::Update() {
    _NotificationTimer += vx::Time::DeltaTime();
    bridge::SetOpacity(_NotificationCanvasGroup, NotificationOpacity(_NotificationTimer));

    if (!_MovingGroup) return;

    // Start of the line: the dragged group's centre (first member + its offset). A dead first
    // member leaves the start where it was.
    if (_ActualMovingGroup != nullptr && !_ActualMovingGroup->_Members.empty()) {
        if (Soldier* first = _ActualMovingGroup->_Members.front().Get()) {
            bridge::SetLinePoint(_LineRenderer, 0,
                                 first->GetTransform().GetPosition() + first->_GroupMemberOffset +
                                     vx::Vec3(0.0f, kLineLift, 0.0f));
        }
    }

    // End of the line: where the pointer meets the battlefield. A miss leaves it unchanged.
    if (_ModeManager) {
        vx::Vec3 hit;
        if (bridge::RaycastFromCamera(_ModeManager->GetRtsCamera(), bridge::PointerPosition(), kDragRayLength, hit))
            bridge::SetLinePoint(_LineRenderer, 1, hit + vx::Vec3(0.0f, kLineLift, 0.0f));
    }

    // The order itself is issued by the player's registry in the same frame.
    if (bridge::PrimaryPointerReleased()) {
        _MovingGroup = false;
        bridge::SetLineVisible(_LineRenderer, false);
    }
}

void GameController::SetNotification(const std::string& pText) {
    bridge::SetOpacity(_NotificationCanvasGroup, 0.0f);
    bridge::SetText(_NotificationText, pText);
    _NotificationTimer = 0.01f;
}

void GameController::PlayRewardedAd() {
#ifdef VX_HUB_HAS_AD_MANAGER
    if (_AdManager) _AdManager->DisplayRewardedAd();
#endif
}
