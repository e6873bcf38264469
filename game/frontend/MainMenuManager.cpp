/*
 * Overwrites the current texts of the shared unit records and information boxes with their entries
 * for the stored language, both on enabling and on a direct call.
 */
#include "game/frontend/MainMenuManager.h"

#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/frontend/InfoBox.h"

#include <string>

namespace {
// Bounds are checked per list: with three entries, language 5 leaves the text as it was, which may
// be an earlier language's.
void Take(std::string& text, const std::vector<std::string>& perLanguage, int32_t language) {
    if (language >= 0 && static_cast<size_t>(language) < perLanguage.size()) text = perLanguage[static_cast<size_t>(language)];
}
}  // namespace

void MainMenuManager::OnEnable() { ApplyLanguage(); }

void MainMenuManager::ApplyLanguage() {
    const int32_t language = SavedValues::_Language;
    for (Ranks* unit : _AllUnitsRecords) {
        if (unit == nullptr) continue;
        Take(unit->_Name, unit->_LocalizedNames, language);
        Take(unit->_Benefits, unit->_LocalizedBenefits, language);
    }
    for (InfoBox* box : _InfoBoxes) {
        if (box == nullptr) continue;
        Take(box->_Head, box->_LocalizedHeader, language);
        Take(box->_Content, box->_LocalizedContent, language);
    }
}
