#pragma once
// The main menu scene "Scene_Menu": a Roman or tribal camp at golden hour behind the menu's
// panels, with the chosen side's figure standing in it (the player turns him with a finger or
// the mouse), the side's banners and a camp fire.
//
// Panels (MenuController's _Submenu, by index) and the buttons a player presses:
//   0 MainMenu        GotoArmyChoiseArmyMenuButton (campaign), OpenSubmenuButton5 (sandbox),
//                     GoToOptionsMenuButton, GoToQuitMenuButton
//   1 LevelMenu       LevelButton1..LevelButton27 (the shown chapter's levels),
//                     ChangeChapterButton, BarracksButton, GotoArmyChoiseArmyMenuButton (back)
//   2 OptionsMenu     GoToMainMenuButton (back)
//   3 QuitMenu        ExitGameButton, GoToMainMenuButton
//   4 ChoiseArmyMenu  PlayAsUkButton (the Romans), PlayAsUsButton (the tribes), GoToMainMenuButton
//   5 SandboxArmyMenu ChooseArmyForSandboxButton0 (Romans), ChooseArmyForSandboxButton1 (tribes),
//                     GoToMainMenuButton
//   6 SandboxMapMenu  SandboxButton (the river valley), SandboxCoastButton (the coast),
//                     TerrainEditorButton (the terrain editor), OpenSubmenuButton5 (back)
//   LanguageMenu      LanguageButton0..LanguageButton13 (first start only)
// Every panel is walked with the arrow keys and Return; Escape backs out.

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kMenuScene = "Scene_Menu";

// Builds the menu into `scene` (which should be empty).
void BuildMenuScene(vx::Scene& scene);
// Registers "Scene_Menu" (idempotent).
void RegisterMenuScene();

}  // namespace content
