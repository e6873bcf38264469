#pragma once
// Plays one campaign level headless as a plain player would: the grid filled with one unit type
// as far as the level's money goes, the battle started and the attack ordered (again every ten
// seconds while the battle goes on). Used to tune the campaign (bench/campaign_sweep) and to
// check in tests that the first levels can be won.

#include "game/core/GlobalEnums.h"

#include <cstdint>
#include <string>

namespace content {

struct CampaignTrial {
    std::string level = "Level1";
    std::string side = "romans";         // "romans" or "barbarians"
    int32_t difficulty = 0;              // the difficulty option, 0..2 (the budget)
    float multiplier = 1.0f;             // the adaptive difficulty multiplier
    GlobalEnums::Rank unit = GlobalEnums::Rank::Peasant;  // the one type bought
    double maxSeconds = 240.0;           // a battle still going then counts as not won
    uint64_t seed = 1;
};

struct CampaignTrialResult {
    std::string unitName;      // the bought type's record name
    int32_t budget = 0;        // money at the start of the deployment
    int32_t bought = 0;        // soldiers placed
    int32_t enemyCount = 0;    // enemy soldiers at the start of the battle
    int64_t enemyHealth = 0;   // their total health and damage per hit, as scaled
    int64_t enemyDamage = 0;
    int64_t ownHealth = 0;     // the same for the bought army
    int64_t ownDamage = 0;
    std::string winner;        // "ally", "enemy" or "" (time ran out)
    double seconds = 0.0;      // battle time at the end
    int32_t allyAlive = 0;
    int32_t enemyAlive = 0;
};

// Runs the trial in a scene of its own. Touches the stored values (SavedValues and the in-memory
// preference store) as a real run would; callers that care reset them. False with an error for
// an unknown level or side, or a unit type the side's army lacks.
bool RunCampaignTrial(const CampaignTrial& trial, CampaignTrialResult& out, std::string& error);

}  // namespace content
