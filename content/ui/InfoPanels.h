#pragma once
// The information boxes of a battle scene: the unit panel a long press on a unit button opens
// (name, price, health, damage, strengths and the unit's picture drawn from its soldier) and
// the mode panel the mode buttons open (the deployment, command and first-person boxes, each
// with its illustration), on a canvas of their own over the battle screens, wired into an
// InfoController (the hub's _InfoController). Both panels close with "CloseLightBoxViewButton".
// The mode buttons are "LightBoxViewButtonBuildMode" (deployment screen),
// "LightBoxViewButtonStrategyMode" and "LightBoxViewButtonFPSMode" (battle screen).
//
// The mission badge ("Level 1") of the deployment and battle screens is built here as well.

#include "engine/math/Math.h"

#include <vector>

namespace vx {
class GameObject;
class Scene;
}  // namespace vx
class GameController;
class InfoController;
struct InfoBox;

namespace content {

inline constexpr const char* kInfoCanvas = "InfoCanvas";
inline constexpr const char* kUnitInfoPanel = "UnitInfoPanel";
inline constexpr const char* kModeInfoPanel = "ModeInfoPanel";
inline constexpr const char* kCloseLightBoxViewButton = "CloseLightBoxViewButton";

// The three mode records ("Build mode", "Strategy mode", "FPS mode") with their words in every
// language; _Head and _Content hold the current language's. They live for the process.
const std::vector<InfoBox*>& ModeInfoBoxes();

// The info canvas and its controller, wired into the hub.
InfoController* BuildInfoPanels(vx::Scene& scene, GameController& hub);

// A mode button opening the box named `boxName` ("Build mode", ...), under `parent` at
// `position` of the top-right corner.
vx::GameObject* AddModeInfoButton(vx::GameObject* parent, InfoController* info, const char* boxName, vx::Vec2 position);

// The mission badge ("Level" and the number being played) under `parent` at `position` of the
// top-right corner.
vx::GameObject* AddMissionBadge(vx::GameObject* parent, vx::Vec2 position);

}  // namespace content
