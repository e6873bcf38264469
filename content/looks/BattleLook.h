#pragma once
// The strategy camera rig and the finishing touches of a battle scene: the camera object with
// its CameraControls, the line that shows where a dragged group goes, and the scenery around
// the field.

#include "content/looks/Looks.h"

class CameraControls;
class GameController;

namespace content::looks {

// The strategy camera's home view: behind the field on the -Z side, looking along +Z and
// tilted down, so both sides' lines (along X) are in view and a pan runs along the battle line.
struct StrategyCameraDef {
    vx::Vec3 position{0.0f, 26.0f, -76.0f};  // world units
    float tilt = 16.0f;                      // degrees below the horizon (a strip of sky shows)
    float fieldOfView = 30.0f;               // degrees, the camera's home zoom
    float leftStop = 100.0f;                 // pan limits in world X (the level set-up may
    float rightStop = 300.0f;                // replace them)
};

// Creates the "StrategyCamera" object (tagged "MainCamera") with a Camera and CameraControls.
CameraControls* AddStrategyCamera(vx::Scene& scene, const StrategyCameraDef& def);

// Gives the hub its group-drag line (hidden until a group is dragged) and its strategy
// camera, and places the scenery of `layout` (none when it is null: the caller dresses the
// field itself).
void AddBattleLook(vx::Scene& scene, GameController& hub, CameraControls* camera, const SceneryLayout* layout);

}  // namespace content::looks
