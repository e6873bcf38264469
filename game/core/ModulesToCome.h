#pragma once
// ModulesToCome: the game's calls into the screens that are not written yet - the tutorial and the
// information boxes. Each function does what a scene without that screen does (nothing, or the
// answer "not in that mode"), and its comment says what the screen will do there. When a screen
// is written, its callers call it directly and its functions leave this file.
//
// Sections: tutorial | information boxes

#include "game/core/GlobalEnums.h"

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

}  // namespace later
