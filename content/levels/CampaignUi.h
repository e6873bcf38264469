#pragma once
// The campaign's own panels of a battle scene: the black fade panel and the deployment panel
// (six unit buttons "UnitButton0".."UnitButton5", "DeleteButton", "MoneyText",
// "StartBattleButton"). The order buttons, banners and question menus after the battle are the
// battle screen's (content/ui/BattleCanvas.h), shared with every battle scene.

#include "engine/math/Math.h"

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

class GameController;
class ScenesController;
struct Army;

namespace content {

struct CampaignUi {
    vx::GameObject* deploymentCanvas = nullptr;
};

// Builds the fade and deployment panels, the deployment controller and the money manager, and
// wires them into the hub and its mode manager (the deployment panel is its _BuildingCanvas).
// `army` is the player's army.
CampaignUi BuildCampaignUi(vx::Scene& scene, GameController& hub, Army* army);
// A full-screen black panel tagged "UIfade" on its own top canvas.
vx::GameObject* BuildFadePanel(vx::Scene& scene);
// The fade panel and, on an object of its own, the scene flow that fades through it.
ScenesController* BuildSceneFlow(vx::Scene& scene);
// How high the deployment panel's elements along the bottom of the screen (unit buttons,
// start button and its hint) reach on a screen of `screen` pixels, in pixels from the bottom.
float DeploymentPanelTop(const CampaignUi& ui, vx::Vec2 screen);

}  // namespace content
