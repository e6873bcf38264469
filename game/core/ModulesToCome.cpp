#include "game/core/ModulesToCome.h"

// Every body below is what a scene without the screen does; see the header for what each
// screen will do in its place.
namespace later {

void ReportTutorialStep(int) {}

void ShowUnitInfoBox(const Ranks&) {}
void CloseInfoBox() {}

void PreloadInterstitialAd() {}
void ShowInterstitialAd() {}
void ShowRewardedAd() {}

void AutoSaveSandbox() {}
void ClearSandboxEditMode() {}
bool SandboxDeleteMode() { return false; }
GlobalEnums::EditMode SandboxEditMode() { return GlobalEnums::EditMode::None; }
void HandSandboxItemToPlacement(Soldier&) {}
void AppendToSandboxSaveList(Soldier&) {}

void DisableFirstPersonControls(Soldier_FPS&) {}
void ShowFirstPersonHitVisual() {}

}  // namespace later
