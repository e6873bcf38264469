#pragma once
// AdManager: the scene's advertising manager. It starts the advertising service, keeps one
// interstitial and one rewarded placement loaded, shows them when asked and pays 500 gold for
// every rewarded placement watched to the end. The service is the game's local stand-in
// (engine/platform/AdService.h): a "shown" placement is the camp notice board, a full-screen
// panel of this scene (_AdPanel) with a countdown and the close control "CloseAdButton". A
// placement closed before its end is skipped and pays nothing.
//
// Results arrive in the service's order: loaded / failed to load; show started, clicked, show
// failed, show completed (skipped, completed or undetermined). Every result is logged; only a
// completed rewarded show changes the game. A failed load or show is not retried.

#include "engine/core/Behaviour.h"
#include "engine/platform/AdService.h"

#include <string>

namespace vx {
class Text;
}

class AdManager : public vx::Behaviour,
                  public vx::AdInitListener,
                  public vx::AdLoadListener,
                  public vx::AdShowListener {
    VX_OPERATIONS(AdManager, vx::Behaviour, VX_OP(LoadInterstitialAd), VX_OP(LoadRewardedAd),
                  VX_OP(DisplayInterstitialAd), VX_OP(DisplayRewardedAd), VX_OP(CloseAd))

    // ---- settings -------------------------------------------------------------------------
    std::string _ActualId = "4817259";                 // the game's id with the service (digits)
    std::string _InterstitialId = "Interstitial_Camp";  // placement of the interstitial notice
    std::string _RewardedId = "Rewarded_Camp";          // placement of the rewarded notice
    bool TestMode = false;

    // ---- the notice board (set with the scene) --------------------------------------------
    vx::ObjectRef _AdPanel;               // full-screen panel, hidden unless a placement shows
    vx::Ref<vx::Text> _AdHeadText;        // the notice's heading
    vx::Ref<vx::Text> _AdBodyText;        // what the notice says (interstitial or reward)
    vx::Ref<vx::Text> _AdCountdownText;   // seconds left to watch

    static constexpr int32_t kRewardGold = 500;

    void LoadInterstitialAd();
    void LoadRewardedAd();
    void LoadAd(const std::string& pPlacementId);
    void DisplayInterstitialAd();
    void DisplayRewardedAd();
    // The notice board's close control: the placement showing ends now (skipped if early).
    void CloseAd();

    // ---- the service's results ------------------------------------------------------------
    void OnInitializationComplete() override;
    void OnInitializationFailed(vx::AdInitError error, const std::string& message) override;
    void OnAdLoaded(const std::string& placement) override;
    void OnAdFailedToLoad(const std::string& placement, vx::AdLoadError error, const std::string& message) override;
    void OnShowStart(const std::string& placement) override;
    void OnShowClick(const std::string& placement) override;
    void OnShowFailure(const std::string& placement, vx::AdShowError error, const std::string& message) override;
    void OnShowComplete(const std::string& placement, vx::AdCompletion state) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowPanel(bool shown);
    void WriteCountdown();
    bool showing_ = false;   // a placement this manager asked for is on the screen
    int shownSeconds_ = -1;  // the whole seconds last written to the countdown
};
