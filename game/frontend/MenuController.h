#pragma once
// MenuController: the main menu scene's panels. It shows one panel at a time - main menu,
// level selection, options, quit question, side choice, the sandbox's army choice and the
// sandbox maps that follow it - and on the very first start only the language choice. It sets
// the campaign side (and its army) or the sandbox's side; loading a level or another scene is
// left to the scene flow, to which the scene binds those buttons.
//
// On entry (Awake):
//   - very first start (_LanguageChoosed 0): every panel hidden, the language choice shown,
//     _LanguageChoosed = 1 and the progress stored;
//   - otherwise: a returning scene that asked for a panel by name (_MenuToOpen) gets the level
//     selection (panel 1), shown at the chapter of the level the player goes on to; else panel
//     _IndexToOpen opens; coming back from the barracks opens the level selection.
//   - always: the weather hand-over values back to 0 and _BackFromBarracks cleared.
//
// Escape (the platform's back gesture) backs out of the panel shown: the level selection to
// the side choice, the sandbox maps to the sandbox's army choice, every other panel to the
// main menu, and the main menu to the quit question; the language choice stays until a
// language is chosen.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <vector>

namespace vx {
class UiImage;
}
struct Army;

class MenuController : public vx::Behaviour {
    VX_OPERATIONS(MenuController, vx::Behaviour, VX_OP_INT(OpenSubmenu), VX_OP(GoToLevelMenu), VX_OP(GoToMainMenu),
                  VX_OP(GoToOptionsMenu), VX_OP(GoToQuitMenu), VX_OP(GotoArmyChoiseArmyMenu), VX_OP(CloseAllTabs),
                  VX_OP(ExitGame), VX_OP(PlayAsUk), VX_OP(PlayAsUs), VX_OP_INT(ChooseArmyForSandbox))

    // The menu of the running scene; empty once that scene is gone.
    static inline vx::Ref<MenuController> _I;

    // ---- authored ---------------------------------------------------------------------------
    // Every switchable panel. Index 1 is the level selection (a returning scene asks for it by
    // name, and opening it refreshes the flag); index 6 follows the sandbox's army choice.
    std::vector<vx::ObjectRef> _Submenu;
    vx::ObjectRef _MainMenu;
    vx::ObjectRef _OptionsMenu;
    vx::ObjectRef _QuitMenu;
    vx::ObjectRef _LevelMenu;
    vx::ObjectRef _ChoiseArmyMenu;
    vx::ObjectRef _LanguageMenu;           // the language choice of the very first start
    Army* _UkArmy = nullptr;               // the Romans
    Army* _UsArmy = nullptr;               // the barbarians
    vx::Ref<vx::UiImage> _FlagIcon;        // the chosen side's small flag

    static constexpr int kLevelMenuIndex = 1;
    static constexpr int kSandboxMapsIndex = 6;
    // Panels that Escape leads back to from the level selection and the sandbox maps.
    int _SideChoiceIndex = 4;
    int _SandboxArmyIndex = 5;

    // ---- bound to the menu's buttons --------------------------------------------------------
    // Hides every panel, shows panel indexOfSubmenu (an index outside the list shows none);
    // opening panel 1 refreshes the flag. Click sound.
    void OpenSubmenu(int indexOfSubmenu);
    void GoToLevelMenu();
    void GoToMainMenu();
    void GoToOptionsMenu();
    void GoToQuitMenu();
    void GotoArmyChoiseArmyMenu();
    // Hides every panel of _Submenu.
    void CloseAllTabs();
    // Click sound, then the program ends.
    void ExitGame();
    // The campaign as the Romans (Uk, _Faction 0) or the barbarians (Us, _Faction 1): the army,
    // the side, then the level selection.
    void PlayAsUk();
    void PlayAsUs();
    // The sandbox's side (0 or 1, as the button passes it), then panel 6.
    void ChooseArmyForSandbox(int faction);
    // _FlagIcon shows the small flag of _UsArmy when _Faction is non-zero, else of _UkArmy.
    void UpdateFlag();

    // The panel of _Submenu shown now, -1 when none (the language choice, or nothing).
    int GetOpenSubmenu() const;
    // Escape's way back from the panel shown (see above).
    void Back();

    void Awake() override;
    void Update() override;

private:
    // OpenSubmenu without the click (the panel a scene opens on entry, under the black fade).
    void ShowSubmenu(int index);
    void ShowOnly(const vx::ObjectRef& panel);
    void PlayClick();
};
