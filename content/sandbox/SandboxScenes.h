#pragma once
// The sandbox maps, one scene each:
//   "Scene_Sandbox"       a river valley: meadows between wooded hills, a river down the middle
//                         with a shallow ford, muddy banks and reeds
//   "Scene_SandboxCoast"  a shore: dunes and pine woods falling to a sand beach, the sea on the
//                         right with a rocky islet
// Each is a battle scene (hub, mode manager in its sandbox mode, both registries, the strategy
// camera "RTS Camera", the battle screen) with its own terrain on the layer "Terrain", a water
// plane on the layer "Water", the sandbox controller with the catalogue, the selector, the
// weather manager, the sandbox screen and the scene flow.

#include <string>
#include <vector>

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kSandboxScene = "Scene_Sandbox";
inline constexpr const char* kSandboxCoastScene = "Scene_SandboxCoast";
inline constexpr int kTerrainLayer = 13;  // named "Terrain": the sandbox's ground

std::vector<std::string> SandboxSceneNames();

// Builds a sandbox map into `scene`; false for a name that is no sandbox map.
bool BuildSandboxScene(vx::Scene& scene, const std::string& sceneName);

// Registers the catalogue's templates and the sandbox maps (idempotent). False, with `error`,
// when the catalogue cannot be read.
bool RegisterSandboxScenes(std::string& error);

}  // namespace content
