#pragma once
// ModulesToCome: the game's calls into the screens that are not written yet - the tutorial,
// the information boxes, the advertising manager, the sandbox and the first-person controller. Each function does what a scene without that screen does (nothing,
// or the answer "not in that mode"), and its comment says what the screen will do there. When
// a screen is written, its callers call it directly and its functions leave this file.
//
// Sections: tutorial | information boxes | advertising | sandbox | first person

#include "game/core/GlobalEnums.h"

class Soldier;
class Soldier_FPS;
struct Ranks;

namespace later {

// ---- tutorial (TutorialController) ------------------------------------------------------------
// The tutorial, where the scene has one, will mark this step as done (CheckTutorialIndex).
void ReportTutorialStep(int step);

// ---- information boxes (InfoController) -------------------------------------------------------
// The information box will show this unit type's picture, price, health and damage (LightBoxView).
void ShowUnitInfoBox(const Ranks& rank);
// The information box, when one is open, will close (CloseBox); the pause hides every panel.
void CloseInfoBox();

// ---- advertising (AdManager) ------------------------------------------------------------------
// The advertising manager will load the next interstitial advertisement (LoadInterstitialAd).
void PreloadInterstitialAd();
// The advertising manager will show an interstitial advertisement (DisplayInterstitialAd).
void ShowInterstitialAd();
// The advertising manager will show a rewarded advertisement that pays gold (DisplayRewardedAd).
void ShowRewardedAd();

// ---- sandbox (SandboxController) --------------------------------------------------------------
// The sandbox will write its auto-save under the current save name (SaveSandboxLevel).
void AutoSaveSandbox();
// The sandbox will put its edit tool back to None.
void ClearSandboxEditMode();
// The sandbox will answer whether it is in its delete mode (_ActivBuild false); false until then.
bool SandboxDeleteMode();
// The sandbox will answer with its current edit tool (_ActualEditMode); None until then.
GlobalEnums::EditMode SandboxEditMode();
// The sandbox will start a drag of a new item like this soldier (PressCreateSandboxItem).
void HandSandboxItemToPlacement(Soldier& soldier);
// The sandbox will append this soldier's record to its save list (_SavingData).
void AppendToSandboxSaveList(Soldier& soldier);

// ---- first person (FpsController, FpsCanvasScopeController) -----------------------------------
// The first-person controller will stop its looping sound and leave this character here.
void DisableFirstPersonControls(Soldier_FPS& character);
// The first-person display will flash its wound overlay (ShowHitVisual).
void ShowFirstPersonHitVisual();

}  // namespace later
