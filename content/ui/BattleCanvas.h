#pragma once
// Builders of the battle's on-screen UI: the strategy canvas with the side-wide order buttons,
// the victory and defeat banners, the question menus after the battle and the hub's
// notification panel. Layouts are authored for 1920 x 1080 and scale with the screen (phones
// and desktop alike); buttons are at least 110 units tall for fingers.

#include "content/ui/PauseMenu.h"
#include "engine/math/Math.h"

#include <string>
#include <vector>

namespace vx {
class Behaviour;
class CanvasGroup;
class GameObject;
class Scene;
class Text;
}  // namespace vx
class BattleCommands;
class BattleScreen;
class GameController;

namespace content {

// ---- names of the objects (scripts click these) -----------------------------------------------
inline constexpr const char* kStrategyCanvas = "StrategyCanvas";
inline constexpr const char* kAttackButton = "AttackButton";
inline constexpr const char* kHoldButton = "HoldButton";
inline constexpr const char* kFallBackButton = "FallBackButton";
inline constexpr const char* kVictoryBanner = "VictoryBanner";
inline constexpr const char* kDefeatBanner = "DefeatBanner";
inline constexpr const char* kLevelAskMenu = "LevelAskMenu";
inline constexpr const char* kRestartLevelAskMenu = "RestartLevelAskMenu";
inline constexpr const char* kNextLevelButton = "NextLevelButton";
inline constexpr const char* kRestartButton = "RestartButton";
inline constexpr const char* kMenuButton = "MenuButton";
inline constexpr const char* kBattleReportPanel = "BattleReportPanel";
inline constexpr const char* kNotificationPanel = "NotificationPanel";
inline constexpr const char* kNotificationText = "NotificationText";

// A button of a question menu: its object name, label, and the operation of the menu's
// target it calls.
struct MenuButtonDef {
    std::string name;
    std::string label;
    std::string operation;
};

// Gives a builder button (an image with a "Text" label child) the battle screen's look: a
// plate of `plate` colour with rounded corners and a dark outline, and a bold white label.
void StyleBattleButton(vx::GameObject* button, vx::Color plate, int labelSize);

// The strategy canvas with the attack, hold and fall-back buttons bound to `orders` (the
// player's order object; null leaves them unbound).
vx::GameObject* BuildStrategyCanvas(vx::Scene& scene, BattleCommands* orders);

// A banner across the middle of the screen under `parent`, inactive until shown. Title and
// subtitle are word keys (content/text/Words.h), as are the labels of question menus.
vx::GameObject* BuildBanner(vx::GameObject* parent, const std::string& name, const std::string& title,
                            const std::string& subtitle, vx::Color titleColor);

// A question menu under `parent`: a dimmed screen with a box holding `title` and a row of
// buttons bound to operations of `target`. Inactive until shown; it blocks the battlefield.
vx::GameObject* BuildQuestionMenu(vx::GameObject* parent, const std::string& name, const std::string& title,
                                  vx::Color titleColor, const std::vector<MenuButtonDef>& buttons,
                                  vx::Behaviour* target);

// The notification panel at the top of the screen (a canvas of its own): its opacity group
// starts at 0 and never catches the pointer.
struct NotificationPanel {
    vx::GameObject* canvas = nullptr;
    vx::Text* text = nullptr;
    vx::CanvasGroup* group = nullptr;
};
NotificationPanel BuildNotificationPanel(vx::Scene& scene);

// What AddBattleScreen made.
struct BattleScreenObjects {
    BattleScreen* screen = nullptr;
    vx::GameObject* strategyCanvas = nullptr;
    vx::GameObject* victoryBanner = nullptr;
    vx::GameObject* defeatBanner = nullptr;
    vx::GameObject* levelAskMenu = nullptr;
    vx::GameObject* restartLevelAskMenu = nullptr;
    vx::GameObject* battleReport = nullptr;  // shown with either question menu
    NotificationPanel notification;
    PauseObjects pause;
};

// Adds the battle's screen and sounds to a battle scene being built around `hub`: the
// canvases above wired to the mode manager (_RtsCanvas, and the first-person screen of
// FpsCanvas.h as _FpsCanvas), the battle-end checker (banners, question menus and the battle
// report) and the hub (notification line); the pause with its button and panels (PauseMenu.h);
// the graphics settings with the strategy camera's post-processing; the screen capture (F12);
// the whole sound table; the music manager; and an audio listener on the strategy camera when
// the scene has none.
BattleScreenObjects AddBattleScreen(vx::Scene& scene, GameController& hub);

}  // namespace content
