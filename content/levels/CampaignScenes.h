#pragma once
// The campaign's scenes: four battle maps (meadow, forest, hills, marsh), each hosting the
// levels whose records name it, and the lobby. A battle scene is the shared battle scene
// (terrain, hub, mode manager, both sides, the strategy camera with its controls, the battle
// screen with its order buttons, banners and question menus) plus the map's ground colours,
// scenery (the looks' templates in the map's own mix, the player's camp at -X), sun, stars and
// weather effects, the deployment panel, the scene flow with its fade panel, the level setup
// with one configuration per hosted level (it places the strategy camera and sets its pan
// limits), and - for the level being started - its placed enemy soldiers.

#include <string>
#include <vector>

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kLobbyScene = "Scene_Lobby";

// Registers the lobby and the campaign's battle scenes (idempotent). False, with `error`
// naming file, level and field, when the level data cannot be read.
bool RegisterCampaignScenes(std::string& error);

// Builds a campaign battle scene by name into `scene`; false for an unknown name.
bool BuildCampaignScene(vx::Scene& scene, const std::string& sceneName);
void BuildLobbyScene(vx::Scene& scene);

// The scene that hosts a level ("" when the level is unknown).
std::string SceneOfLevel(const std::string& level);
// The levels a scene hosts, in campaign order (none for a scene that is no campaign map).
std::vector<std::string> LevelsOfScene(const std::string& sceneName);

}  // namespace content

// Hands a campaign level over to the next battle scene as the level selection does: loads the
// stored progress, then sets _LevelToLoad, _ActualLevelPlayingIndex, _Faction (side "romans"
// 0, "barbarians" 1) and _SetArmy, and - when a scene is running - asks it to load the level's
// scene. `hostScene`, when given, receives that scene's name. False with a one-line error for
// an unknown level or side.
bool StartCampaignLevel(const std::string& level, const std::string& side, std::string& error,
                        std::string* hostScene = nullptr);
