#pragma once
// BattleScreen: the on-screen controls of a running battle and what follows its end.
//
// - The strategy canvas (the attack, hold and fall-back buttons, bound to the player's
//   BattleCommands) is the mode manager's _RtsCanvas: StartBattle shows it, first person hides
//   it. At the scene's first frame it is hidden while the player deploys on a deployment
//   screen; a scene without a deployment screen opens straight on it.
// - The question menus after the battle (the battle-end checker's _LevelAskMenu and
//   _RestartLevelAskMenu) call the operations below, which go through the scene flow
//   controller when the scene has one; without one a restart or a next level reloads the
//   battle scene and the menu button loads "Scene_Menu" when that scene exists. The menu
//   button, and the next-level button (which leads to the menu after a chapter's last level),
//   first ask the scene flow for the menu's level selection.

#include "engine/core/Behaviour.h"

#include <string>
#include <string_view>

class BattleScreen : public vx::Behaviour {
    VX_OPERATIONS(BattleScreen, vx::Behaviour, VX_OP(LoadNextLevel), VX_OP(RestartLevel), VX_OP(BackToMenu))

    vx::ObjectRef _StrategyCanvas;  // the order buttons' canvas (also the mode manager's _RtsCanvas)

    // ---- bound to the question menus' buttons ---------------------------------------------
    // On to the next level (the battle scene applies the level named by _LevelToLoad).
    void LoadNextLevel();
    // The same level again.
    void RestartLevel();
    // Back to the main menu.
    void BackToMenu();

    void Start() override;

    static constexpr const char* kMenuScene = "Scene_Menu";
    // The name by which a returning scene asks the menu for its level selection.
    static constexpr const char* kLevelMenu = "LevelMenu";

private:
    // Calls `operation` on the hub's scene flow controller; false when the scene has none.
    bool ForwardToSceneFlow(std::string_view operation, const vx::OpArg& arg = {});
    // Restores the time scale the question menu stopped and loads `sceneName` at the end of
    // the frame; nothing when no such scene is registered.
    void LoadScene(const std::string& sceneName);
    void PlayClick();
};
