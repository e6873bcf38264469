#pragma once
// The panels of a campaign battle scene: the black fade panel, the deployment panel (six unit
// buttons "UnitButton0".."UnitButton5", "DeleteButton", "MoneyText", "StartBattleButton"),
// the battle panel with the side-wide orders, and the end-of-battle banners and question
// menus ("NextLevelButton", "RestartButton", "MenuButton"; after a defeat "RetryButton",
// "DefeatMenuButton").

namespace vx {
class Button;
class GameObject;
class Scene;
}  // namespace vx

class GameController;
struct Army;

namespace content {

struct CampaignUi {
    vx::GameObject* deploymentCanvas = nullptr;
    vx::GameObject* battleCanvas = nullptr;
    vx::Button* nextLevel = nullptr;
    vx::Button* restart = nullptr;
    vx::Button* menu = nullptr;
    vx::Button* retry = nullptr;
    vx::Button* defeatMenu = nullptr;
};

// Builds the panels, the deployment controller and the money manager, and wires them into the
// hub, its mode manager and battle-end checker. `army` is the player's army.
CampaignUi BuildCampaignUi(vx::Scene& scene, GameController& hub, Army* army);
// Binds the question menus' buttons to the hub's scene flow controller.
void BindEndMenus(const CampaignUi& ui, GameController& hub);
// A full-screen black panel tagged "UIfade" on its own top canvas.
vx::GameObject* BuildFadePanel(vx::Scene& scene);

}  // namespace content
