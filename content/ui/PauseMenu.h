#pragma once
// The pause of a battle scene: the pause button in the screen's top left corner, the pause
// menu (continue, options, restart, menu), the options panel shared with the main menu, and
// the two questions asked before a restart and before leaving for the menu - all wired into
// the scene's PauseController (the hub's _PauseController).
//
// Object names (scripts click these): "PauseButton"; in "PauseMenu": "ContinueGameButton",
// "GoToOptionsMenuButton", "GoToRestartAskMenuButton", "GoToQuitAskMenuButton"; in
// "OptionsMenu": the options panel's buttons and "GoToMainPauseMenuButton"; in
// "RestartAskMenu": "RestartLevelButton"; in "QuitAskMenu": "BackToMenuButton"; both questions
// also have "GoToMainPauseMenuButton".

namespace vx {
class GameObject;
class Scene;
}  // namespace vx
class BattleScreen;
class GameController;
class PauseController;

namespace content {

inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kPauseMenu = "PauseMenu";
inline constexpr const char* kOptionsMenu = "OptionsMenu";
inline constexpr const char* kRestartAskMenu = "RestartAskMenu";
inline constexpr const char* kQuitAskMenu = "QuitAskMenu";
inline constexpr const char* kContinueGameButton = "ContinueGameButton";
inline constexpr const char* kGoToOptionsMenuButton = "GoToOptionsMenuButton";
inline constexpr const char* kGoToRestartAskMenuButton = "GoToRestartAskMenuButton";
inline constexpr const char* kGoToQuitAskMenuButton = "GoToQuitAskMenuButton";
inline constexpr const char* kGoToMainPauseMenuButton = "GoToMainPauseMenuButton";
inline constexpr const char* kRestartLevelButton = "RestartLevelButton";
inline constexpr const char* kBackToMenuButton = "BackToMenuButton";

// What AddPauseMenus made.
struct PauseObjects {
    PauseController* controller = nullptr;
    vx::GameObject* pauseButton = nullptr;
    vx::GameObject* pauseMenu = nullptr;
    vx::GameObject* optionsMenu = nullptr;
    vx::GameObject* restartAskMenu = nullptr;
    vx::GameObject* quitAskMenu = nullptr;
};

// Adds the pause to a battle scene being built around `hub`: the controller (the hub's
// _PauseController), its button and panels. The questions' answers go to `screen` (restart,
// back to the menu); `levelAskMenu` is the question after a victory, hidden with the rest.
// The battle screens themselves are the mode manager's (see PauseController).
PauseObjects AddPauseMenus(vx::Scene& scene, GameController& hub, BattleScreen* screen, vx::GameObject* levelAskMenu);

}  // namespace content
