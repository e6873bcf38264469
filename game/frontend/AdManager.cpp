/*
 * Runs a scene's advertisements: it asks the AdService for loads and shows, and acts on the
 * results the service reports back to this object. Successful initialization requests both
 * placements. A show start fills and opens the panel, Update then advances the service's clock and
 * the countdown, and completion closes the panel and pays for a finished rewarded notice. The flag
 * showing_ links these steps, set at show start and cleared at completion or destruction.
 */
#include "game/frontend/AdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/Localization.h"

#include <cmath>

namespace {
const char* Name(vx::AdInitError e) { return e == vx::AdInitError::InvalidArgument ? "INVALID_ARGUMENT" : "UNKNOWN"; }
const char* Name(vx::AdLoadError e) {
    switch (e) {
        case vx::AdLoadError::NotInitialized: return "NOT_INITIALIZED";
        case vx::AdLoadError::NoFill: return "NO_FILL";
        default: return "UNKNOWN";
    }
}
const char* Name(vx::AdShowError e) {
    switch (e) {
        case vx::AdShowError::NotInitialized: return "NOT_INITIALIZED";
        case vx::AdShowError::NotReady: return "NOT_READY";
        case vx::AdShowError::AlreadyShowing: return "ALREADY_SHOWING";
        default: return "UNKNOWN";
    }
}
void SetText(const vx::Ref<vx::Text>& ref, const std::string& s) {
    if (vx::Text* t = ref.Get()) t->text = s;
}
}  // namespace

// ---- life --------------------------------------------------------------------------------------

void AdManager::Awake() {
    // The hub keeps the scene's advertising manager when the scene did not wire it.
    if (GameController* hub = GameController::_I.Get())
        if (&hub->GetScene() == &GetScene() && !GameController::RefAlive(hub->_AdManager))
            hub->_AdManager = this;
    ShowPanel(false);
}

void AdManager::Start() { vx::AdService::Get().Initialize(_ActualId, TestMode, this); }

void AdManager::Update() {
    if (!showing_) return;
    // The notice runs in real time: the question menus after a battle stop game time.
    vx::AdService::Get().Advance(vx::Time::UnscaledDeltaTime());
    // Asked again because Advance can end the notice and bring OnShowComplete, which clears
    // showing_; the countdown of a closed notice is not written.
    if (showing_) WriteCountdown();
}

void AdManager::OnDestroy() {
    // A notice still up when its scene goes ends with the scene, unreported.
    vx::AdService& service = vx::AdService::Get();
    // Forget must come before Close, or closing could report to an object that is being destroyed.
    service.Forget(static_cast<vx::AdShowListener*>(this));
    if (showing_) service.Close();
    showing_ = false;
}

// ---- asking the service ------------------------------------------------------------------------

void AdManager::LoadInterstitialAd() { LoadAd(_InterstitialId); }
void AdManager::LoadRewardedAd() { LoadAd(_RewardedId); }
void AdManager::LoadAd(const std::string& pPlacementId) { vx::AdService::Get().Load(pPlacementId, this); }
void AdManager::DisplayInterstitialAd() { vx::AdService::Get().Show(_InterstitialId, this); }
void AdManager::DisplayRewardedAd() { vx::AdService::Get().Show(_RewardedId, this); }

void AdManager::CloseAd() {
    // showing_ stays set here; clearing it and hiding the panel are left to OnShowComplete.
    if (showing_) vx::AdService::Get().Close();
}

// ---- the service's results ---------------------------------------------------------------------

void AdManager::OnInitializationComplete() {
    VX_LOG("Ads: initialization complete" << (TestMode ? " (test mode)" : ""));
    // Loads are requested here and not in Start, because a load before initialization can fail
    // with NOT_INITIALIZED.
    LoadRewardedAd();
    LoadInterstitialAd();
}

void AdManager::OnInitializationFailed(vx::AdInitError error, const std::string& message) {
    VX_LOG("Ads: initialization failed: " << Name(error) << " - " << message);
}

void AdManager::OnAdLoaded(const std::string& placement) { VX_LOG("Ads: loaded " << placement); }

void AdManager::OnAdFailedToLoad(const std::string& placement, vx::AdLoadError error, const std::string& message) {
    VX_LOG("Ads: failed to load " << placement << ": " << Name(error) << " - " << message);
}

void AdManager::OnShowStart(const std::string& placement) {
    VX_LOG("Ads: show started " << placement);
    const bool rewarded = placement == _RewardedId;
    SetText(_AdHeadText, WordTable::Word("ad.head"));
    SetText(_AdBodyText, WordTable::Word(rewarded ? "ad.rewarded" : "ad.interstitial"));
    showing_ = true;
    // No countdown value is -1, so the first WriteCountdown always writes, even if the last notice
    // ended on the same number. The texts are filled before the panel opens, so it never shows old
    // ones.
    shownSeconds_ = -1;
    WriteCountdown();
    ShowPanel(true);
}

void AdManager::OnShowClick(const std::string& placement) { VX_LOG("Ads: clicked " << placement); }

void AdManager::OnShowFailure(const std::string& placement, vx::AdShowError error, const std::string& message) {
    VX_LOG("Ads: show failed " << placement << ": " << Name(error) << " - " << message);
}

void AdManager::OnShowComplete(const std::string& placement, vx::AdCompletion state) {
    VX_LOG("Ads: show completed " << placement << " " << vx::ToString(state));
    showing_ = false;
    ShowPanel(false);
    // Gold needs both the rewarded placement and the Completed state; a notice ended in another
    // state pays nothing. The new total is saved at once, then the next rewarded notice is
    // requested.
    if (placement == _RewardedId && state == vx::AdCompletion::Completed) {
        SavedValues::_Gold += kRewardGold;
        SaveGame::Save();
        LoadRewardedAd();
    }
}

// ---- the notice board --------------------------------------------------------------------------

void AdManager::ShowPanel(bool shown) {
    if (vx::GameObject* panel = _AdPanel.Get()) panel->SetActive(shown);
}

void AdManager::WriteCountdown() {
    // Rounded up, so 4.2 seconds left reads 5, and 0 appears only once no time is left. The text
    // is formatted again only when the whole number changes, not every frame.
    const int seconds = static_cast<int>(std::ceil(vx::AdService::Get().SecondsLeft()));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    SetText(_AdCountdownText, WordTable::Format("ad.countdown", {std::to_string(seconds)}));
}
