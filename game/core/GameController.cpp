#include "game/core/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SavedValues.h"

namespace {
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

    // _LevelSetup and _AdManager register themselves when they wake where the scene did not
    // wire them (they know the hub, not the other way round).
    if (vx::LineRenderer* line = _LineRenderer.Get()) line->visible = false;
    _MovingGroup = false;

    VX_LOG("PLAYING LEVEL WITH INDEX : " << SavedValues::_ActualLevelPlayingIndex);

    AskAdManager("LoadInterstitialAd");
}

void GameController::OnDestroy() {
    if (_I == this) _I = nullptr;
}

void GameController::Update() {
    _NotificationTimer += vx::Time::DeltaTime();
    if (vx::CanvasGroup* panel = _NotificationCanvasGroup.Get()) panel->alpha = NotificationOpacity(_NotificationTimer);
    // The group-move line is drawn and ended by the player's registry, which owns the drag
    // (FactionController::Update).
}

void GameController::SetNotification(const std::string& pText) {
    if (vx::CanvasGroup* panel = _NotificationCanvasGroup.Get()) panel->alpha = 0.0f;
    if (vx::Text* line = _NotificationText.Get()) line->text = pText;
    _NotificationTimer = 0.01f;
}

void GameController::PlayRewardedAd() { AskAdManager("DisplayRewardedAd"); }

bool GameController::AskAdManager(std::string_view operation) {
    // The advertising manager lives in the front end, above the game core: reached by the name
    // of its operation, as its buttons reach it.
    auto* ads = static_cast<vx::Behaviour*>(vx::detail::BehaviourSlots().Get(_AdManager.GetId()));
    return ads != nullptr && ads->HasOperation(operation) && ads->CallOperation(operation);
}
