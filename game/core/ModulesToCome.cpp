#include "game/core/ModulesToCome.h"

// Every body below is what a scene without the screen does; see the header for what each
// screen will do in its place.
namespace later {

void ReportTutorialStep(int) {}

void ShowUnitInfoBox(const Ranks&) {}
void CloseInfoBox() {}

}  // namespace later
