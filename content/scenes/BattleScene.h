#pragma once
// The battle scene builder: a gently rolling plain (terrain with its collider and navigation
// mesh), the hub with the mode manager, battle-end checker, enemy army builder and sound table,
// the two faction registries with their order objects, the strategy camera with its controls
// (the scene's only ones), the battle screen (order buttons, banners, question menus,
// notification line) and the scenery around the field.

#include "engine/nav/NavSettings.h"

#include <cstdint>
#include <functional>

class FactionController;

namespace vx {
class Scene;
}

namespace content {

struct BattleSceneOptions {
    float mapSize = 240.0f;     // side of the square plain, world units [20, 4000]
    float hillHeight = 3.0f;    // largest rise of the rolling ground, world units
    bool levelCommandOffense = false;  // the level sends the enemy on the offensive at start
    bool scenery = true;        // false: the caller dresses the field itself (a campaign map)

    // ---- a map's own ground (the sandbox maps) ------------------------------------------------
    // World height of the ground at (x, z), 0 to hillHeight; null: the rolling plain.
    std::function<float(float x, float z)> ground;
    int terrainResolution = 65;     // height samples per side [17, 513]
    int terrainLayer = 0;           // object layer of the terrain (its collider)
    float walkableAbove = -2.0f;    // ground below this height is cut from the navigation mesh
    // The navigation mesh follows the ground as it is reshaped: a LocalNavMeshBuilder on the
    // object "NavigationSetup" takes over the mesh built as the scene loads.
    bool navFollowsGround = false;
};

// Builds the battle into `scene` (which should be empty).
void BuildBattleScene(vx::Scene& scene, const BattleSceneOptions& options);

// The two sides of a battle: "Ally" with the player's order object and "Enemy" with the enemy's,
// each the other's opponent.
struct BattleSides {
    FactionController* ally = nullptr;
    FactionController* enemy = nullptr;
};
BattleSides BuildBattleSides(vx::Scene& scene);

// The navigation mesh of every battle field, tuned once for the soldier's agent (radius 0.5,
// height 2.2) and for build speed on fields of a few hundred units: used by the battle scenes
// and by the benchmarks, so both walk on the same mesh.
vx::NavBuildSettings BattleNavSettings();

inline constexpr const char* kBattlePlainsScene = "Scene_Battle_Plains";

}  // namespace content
