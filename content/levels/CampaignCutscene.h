#pragma once
// A campaign level's opening cutscene: the camera flies over the enemy's lines toward the
// player's deployment view under the level's title, and the player can skip it by tapping
// four times. Built inactive; the level's CutsceneActivator (one per side) starts it.

#include "engine/math/Math.h"

#include <vector>

namespace vx {
class Camera;
class Canvas;
class GameObject;
class Scene;
class Terrain;
}  // namespace vx

namespace content {

struct CampaignLevel;

struct CutsceneDef {
    const CampaignLevel* level = nullptr;
    const vx::Terrain* terrain = nullptr;    // the flight keeps above it
    vx::Camera* strategyCamera = nullptr;    // stands aside while the flight plays
    std::vector<vx::Canvas*> hiddenCanvases; // the battle's screens, hidden while it plays
    vx::Vec3 endEye{0.0f}, endLook{0.0f};    // where the flight hands over: the deployment view
};

// Builds the cutscene and its two activators; returns the cutscene's root (inactive).
vx::GameObject* AddCampaignCutscene(vx::Scene& scene, const CutsceneDef& def);

// Seconds the flight lasts.
inline constexpr float kCutsceneSeconds = 9.0f;

}  // namespace content
