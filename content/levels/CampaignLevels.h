#pragma once
// The campaign's levels: two chapters of 27 levels (numbers 1 to 54), one record per level,
// loaded from the data files under content/data/levels (chapter1.json, chapter2.json; each
// {"levels": [...]}). A record says which battle scene hosts the level and authors everything
// the level setup applies there: budget, camera markers, deployment grids and pan limits of
// both sides, next level and scene, weather, the level's command and the placed enemy
// soldiers (blocks of one unit type each), and whether the level opens with a cutscene.
//
// Loading checks every record and reports the first problem as
// "file:line: field "...": problem (level "LevelN")".

#include "engine/math/Math.h"
#include "engine/platform/Status.h"
#include "game/core/GlobalEnums.h"
#include "game/core/LevelConfiguration.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// What one side of a level is given: where its camera stands and its deployment grid.
// The camera's marker is this place, drawn back along the camera's view as far as the whole
// grid needs to show above the deployment panel on the screen played (CampaignScenes).
struct CampaignSide {
    vx::Vec3 cameraPosition{0.0f};  // world units; the preferred deployment view
    vx::Vec3 cameraEuler{0.0f};     // degrees
    vx::Vec2 gridOrigin{0.0f};      // world X, Z of slot [0][0] (the grid settles on the ground)
    int32_t rows = 3;               // along +X, towards the enemy [1, 12]
    int32_t columns = 6;            // along +Z [1, 24]
    float spacing = 2.5f;           // world units between slot centres (0, 10]
    float panMin = -500.0f;         // camera pan limits in world X
    float panMax = 500.0f;
};

// A block of placed enemy soldiers of one unit type, facing the player (-X).
struct EnemyBlock {
    GlobalEnums::Rank rank = GlobalEnums::Rank::Peasant;
    int32_t rows = 1;        // along +X (depth) [1, 20]
    int32_t columns = 1;     // along Z (width) [1, 40]
    vx::Vec2 at{0.0f};       // world X, Z of the block's front centre
    float spacing = 2.5f;    // world units
    int32_t Count() const { return rows * columns; }
};

struct CampaignLevel {
    std::string name;        // _NameOfLevel, "Level<number>"
    int32_t number = 0;      // 1..54
    std::string scene;       // the battle scene that hosts it
    int32_t budget = 0;      // base deployment budget, coins
    std::string nextLevel;   // empty after the last level
    std::string nextScene;
    LevelConfiguration::Daytime daytime = LevelConfiguration::Daytime::Afternoon;
    LevelConfiguration::Fog fog = LevelConfiguration::Fog::None;
    LevelConfiguration::Rain rain = LevelConfiguration::Rain::None;
    bool enemyOffense = false;   // the level command sends the enemy on the offensive
    bool cutscene = false;       // opens with a flight over the enemy, titled "cutscene.<number>.*"
    CampaignSide romans;
    CampaignSide barbarians;
    std::vector<EnemyBlock> enemy;

    int32_t Chapter() const { return number <= kLevelsPerChapter ? 1 : 2; }
    // Number within the chapter, 1..27.
    int32_t NumberInChapter() const { return (number - 1) % kLevelsPerChapter + 1; }
    int32_t EnemyCount() const;

    static constexpr int32_t kLevelsPerChapter = 27;
    static constexpr int32_t kLevelCount = 54;
};

class CampaignLevels {
public:
    // Reads the chapter files of dataDir. `scenes` are the battle scene names a record may
    // name as its host; "Scene_Menu" is also allowed as a next scene. On failure `out` is empty.
    static vx::Status Load(const std::string& dataDir, const std::vector<std::string>& scenes, CampaignLevels& out);
    // Parses one chapter document (fileName names it in messages) and appends its levels.
    vx::Status Parse(std::string_view text, const std::string& fileName, const std::vector<std::string>& scenes);
    // Checks the whole campaign: numbers 1..54 each once, next levels that exist.
    vx::Status Validate() const;

    // The game's levels from the built-in data folder, loaded on first use (a failure is
    // logged and gives no levels).
    static CampaignLevels& Default();
    static const vx::Status& DefaultStatus();

    const CampaignLevel* Find(std::string_view name) const;
    const std::vector<CampaignLevel>& Levels() const { return levels_; }
    // The levels a scene hosts, in number order.
    std::vector<const CampaignLevel*> HostedBy(std::string_view scene) const;

private:
    std::vector<CampaignLevel> levels_;
};

// The battle scenes of the campaign, in map order.
const std::vector<std::string>& CampaignSceneNames();

}  // namespace content
