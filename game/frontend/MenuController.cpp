/*
 * Switches the menu's panels by hiding the whole _Submenu list and then activating one. Awake
 * picks the first panel from the hand-over values in SavedValues, and the button methods and Back
 * do the same afterwards with a click sound. The campaign side lives in SavedValues::_Faction,
 * which UpdateFlag reads, so it has to be set before the level selection opens.
 */
#include "game/frontend/MenuController.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/core/Army.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/MenuChapterController.h"

void MenuController::Awake() {
    _I = this;
    if (SavedValues::_LanguageChoosed == 1) {
        // Only the presence of a value counts, not its content. It is cleared at once so that the
        // next entry into the menu falls back to _IndexToOpen.
        if (SavedValues::_MenuToOpen.has_value()) {
            SavedValues::_MenuToOpen.reset();
            // A battle hands over the level the player goes on to; after the last level of a
            // chapter that is the next chapter's first, so the selection opens there.
            MenuChapterController::ShowChapterOfLevel(SavedValues::_ActualLevelPlayingIndex);
            // Opened after the chapter is set, because a MenuChapterController enabled by this
            // reads _Chapter in its OnEnable.
            ShowSubmenu(kLevelMenuIndex);
        } else {
            ShowSubmenu(SavedValues::_IndexToOpen);
        }
        // Runs after either branch and replaces the panel just opened: with _IndexToOpen 0 and
        // this flag set, panel 1 is the one left showing.
        if (SavedValues::_BackFromBarracks) ShowSubmenu(kLevelMenuIndex);
    } else {
        CloseAllTabs();
        if (vx::GameObject* language = _LanguageMenu.Get()) language->SetActive(true);
        SavedValues::_LanguageChoosed = 1;
        SaveGame::Save();
    }
    // Reset on both paths, so weather handed over for an earlier level does not outlast the return
    // to the menu.
    SavedValues::_LevelDayTime = 0;
    SavedValues::_LevelRain = 0;
    SavedValues::_LevelFog = 0;
    SavedValues::_BackFromBarracks = false;
}

void MenuController::Update() {
    if (vx::Input::GetKeyDown(vx::Key::Escape) || vx::Input::GetKeyDown(vx::Key::Back)) Back();
}

// ---- panels ---------------------------------------------------------------------------------

void MenuController::CloseAllTabs() {
    for (const vx::ObjectRef& panel : _Submenu)
        if (vx::GameObject* o = panel.Get()) o->SetActive(false);
}

// Only panels listed in _Submenu are hidden first; an empty reference leaves them all hidden.
void MenuController::ShowOnly(const vx::ObjectRef& panel) {
    CloseAllTabs();
    if (vx::GameObject* o = panel.Get()) o->SetActive(true);
}

// The range check comes after the hiding, so an index such as -1 closes everything and opens
// nothing.
void MenuController::ShowSubmenu(int index) {
    CloseAllTabs();
    if (index >= 0 && index < static_cast<int>(_Submenu.size()))
        if (vx::GameObject* o = _Submenu[static_cast<size_t>(index)].Get()) o->SetActive(true);
    if (index == kLevelMenuIndex) UpdateFlag();
}

void MenuController::OpenSubmenu(int indexOfSubmenu) {
    ShowSubmenu(indexOfSubmenu);
    PlayClick();
}

void MenuController::GoToLevelMenu() {
    ShowOnly(_LevelMenu);
    PlayClick();
    UpdateFlag();
}

void MenuController::GoToMainMenu() {
    ShowOnly(_MainMenu);
    PlayClick();
}

void MenuController::GoToOptionsMenu() {
    ShowOnly(_OptionsMenu);
    PlayClick();
}

void MenuController::GoToQuitMenu() {
    ShowOnly(_QuitMenu);
    PlayClick();
}

void MenuController::GotoArmyChoiseArmyMenu() {
    ShowOnly(_ChoiseArmyMenu);
    PlayClick();
}

// Takes the first panel in list order whose own active switch is on, whatever the state of its
// parents.
int MenuController::GetOpenSubmenu() const {
    for (size_t i = 0; i < _Submenu.size(); ++i)
        if (const vx::GameObject* o = _Submenu[i].Get(); o && o->IsActiveSelf()) return static_cast<int>(i);
    return -1;
}

void MenuController::Back() {
    const vx::GameObject* language = _LanguageMenu.Get();
    if (language && language->IsActiveSelf()) return;  // a language must be chosen first
    const int open = GetOpenSubmenu();
    const vx::GameObject* main = _MainMenu.Get();
    // The two index checks come before the main menu check, and everything else falls through to
    // the main menu. That includes the quit question, so pressing Escape repeatedly there
    // alternates between the two.
    if (open == kLevelMenuIndex) OpenSubmenu(_SideChoiceIndex);
    else if (open == kSandboxMapsIndex) OpenSubmenu(_SandboxArmyIndex);
    else if (main && main->IsActiveSelf()) GoToQuitMenu();
    else GoToMainMenu();
}

// ---- choices --------------------------------------------------------------------------------

void MenuController::ExitGame() {
    PlayClick();
    vx::Application::Quit();
}

void MenuController::PlayAsUk() {
    SavedValues::_SetArmy = _UkArmy;
    SavedValues::_Faction = 0;
    // Army and side are stored first, since GoToLevelMenu already draws the flag from _Faction.
    GoToLevelMenu();
    UpdateFlag();
}

void MenuController::PlayAsUs() {
    SavedValues::_SetArmy = _UsArmy;
    SavedValues::_Faction = 1;
    GoToLevelMenu();
    UpdateFlag();
}

void MenuController::ChooseArmyForSandbox(int faction) {
    SavedValues::_FactionSandbox = faction;
    OpenSubmenu(kSandboxMapsIndex);
}

void MenuController::UpdateFlag() {
    const Army* army = SavedValues::_Faction != 0 ? _UsArmy : _UkArmy;
    // A side without an army record leaves the icon as it was.
    if (army != nullptr) pictures::Show(_FlagIcon, army->_SmallFlag);
}

void MenuController::PlayClick() {
    const GameController* hub = GameController::_I.Get();
    if (const AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}
