/*
 * The three answers share _Choosed, set before anything else, so a second press on any button does
 * nothing. Now and never store the same rated mark and differ only in opening the page.
 */
#include "game/frontend/RateGameController.h"

#include "engine/platform/ExternalLink.h"
#include "engine/ui/Graphic.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"

void RateGameController::Start() {
    const int language = CurrentLanguage();
    // A negative language leaves the authored text.
    if (vx::Text* t = _RateText.Get(); t && language >= 0) t->text = _AndroidTexts[static_cast<size_t>(language)];
}

void RateGameController::RateNow() {
    if (_Choosed) return;
    _Choosed = true;
    SavedValues::_GameRated = 1;
    // Saved before the page opens, so the mark does not depend on coming back.
    SaveGame::Save();
    vx::OpenExternalLink(_StorePage);  // nothing without an address
    Continue();
}

void RateGameController::RateLater() {
    if (_Choosed) return;
    _Choosed = true;
    Continue();
}

void RateGameController::RateNever() {
    if (_Choosed) return;
    _Choosed = true;
    SavedValues::_GameRated = 1;
    SaveGame::Save();
    Continue();
}

void RateGameController::Continue() {
    if (ScenesController* flow = _ScenesController.Get()) flow->LoadLevelFromRateGame();
}
