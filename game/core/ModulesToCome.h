#pragma once
// ModulesToCome: the game's calls into the screens that are not written yet - the tutorial, the
// information boxes and the terrain editor's files. Each function does what a scene without
// that screen does (nothing, or the answer "not in that mode"), and its comment says what the
// screen will do there. When a screen is written, its callers call it directly and its
// functions leave this file.
//
// Sections: tutorial | information boxes | terrain

#include "game/core/GlobalEnums.h"

#include <string>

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

// ---- terrain (TerrainSaving) ------------------------------------------------------------------
// The terrain files will store the sandbox map's edited terrain under this scene name (OnSave).
void SaveSandboxTerrain(const std::string& sceneName);
// The terrain files will bring back the terrain stored under this scene name (OnLoad).
void LoadSandboxTerrain(const std::string& sceneName);

}  // namespace later
