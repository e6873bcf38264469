/*
 * Writes the menu's visible state into a run report under "menu": the open panel, the chapter and
 * the side, plus one entry per level button while the level selection is open. It only reads the
 * scene and changes nothing in it. A scene without a MenuController adds nothing.
 */
#include "game/frontend/MenuReport.h"

#include "engine/core/Scene.h"
#include "engine/platform/RunReport.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/core/SavedValues.h"
#include "game/frontend/LevelMenuButton.h"
#include "game/frontend/MenuChapterController.h"
#include "game/frontend/MenuController.h"

namespace {
// Tests the whole parent chain, so an icon that is switched on under a hidden parent counts as not
// shown.
bool Shown(const vx::Behaviour* element) { return element != nullptr && element->GetGameObject().IsActiveInHierarchy(); }
}  // namespace

void FillMenuReport(vx::Scene& scene, vx::ReportObject& report) {
    const MenuController* menu = scene.FindObjectOfType<MenuController>(true);
    if (menu == nullptr) return;
    vx::ReportObject out = report.Object("menu");
    const int open = menu->GetOpenSubmenu();
    const vx::GameObject* language = menu->_LanguageMenu.Get();
    // A panel of _Submenu takes precedence over the language choice. The index needs no upper
    // check, because GetOpenSubmenu returns either a valid position or -1.
    const vx::GameObject* panel = open >= 0 ? menu->_Submenu[static_cast<size_t>(open)].Get()
                                            : (language && language->IsActiveSelf() ? language : nullptr);
    if (panel) out.SetString("panel", panel->GetName());
    else out.SetNull("panel");
    out.SetInt("chapter", SavedValues::_Chapter);
    out.SetString("side", SavedValues::_Faction != 0 ? "barbarians" : "romans");
    if (open != MenuController::kLevelMenuIndex) return;
    const MenuChapterController* chapters = scene.FindObjectOfType<MenuChapterController>();
    // The panel, chapter and side are already written by now; only the "levels" object is left
    // out.
    if (chapters == nullptr) return;
    vx::ReportObject levels = out.Object("levels");
    for (const vx::Ref<LevelMenuButton>& ref : chapters->_LevelMenuButtons) {
        const LevelMenuButton* b = ref.Get();
        if (b == nullptr) continue;
        vx::ReportObject line = levels.Object(b->GetGameObject().GetName());
        line.SetInt("number", b->CampaignNumber());
        // A button without its _Button reference is reported as closed.
        line.SetBool("open", b->_Button && b->_Button->IsInteractable());
        line.SetBool("crown", Shown(b->_CrownImage.Get()));
        line.SetBool("battle", Shown(b->_BattleImage.Get()));
    }
}
