/*
 * Plays one campaign level from start to finish in a private scene and reports the outcome in
 * numbers. Control runs in a fixed order: stored values are reset and set for the level, the scene
 * is loaded and stepped until the deployment is ready, soldiers are bought, and the battle is
 * stepped until it is decided or time runs out. Settings reach the scene through the static
 * SavedValues, so they are written before the load. The later phases work on the controllers found
 * through the hub and advance only when the scene is stepped.
 */
#include "content/levels/CampaignTrial.h"

#include "content/Content.h"
#include "content/levels/CampaignScenes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/MoneyManager.h"

#include <algorithm>
#include <vector>

namespace content {
namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDeploymentDone = 0.3;  // the budget is set 0.2 s after the start
constexpr double kAttackAfter = 0.5;     // seconds after the start of the battle
constexpr double kAttackAgain = 10.0;    // a player presses Attack again while the battle goes on

// Adds up one side's current totals, skipping references whose soldier is gone. Both outputs are
// zeroed first, so an empty side gives 0 and 0.
void Sum(const FactionController& side, int64_t& health, int64_t& damage) {
    health = damage = 0;
    for (const vx::Ref<Soldier>& r : side._FactionSoldiers)
        if (const Soldier* s = r.Get()) {
            health += s->_Health;
            damage += s->_Damage;
        }
}
}  // namespace

bool RunCampaignTrial(const CampaignTrial& trial, CampaignTrialResult& out, std::string& error) {
    out = CampaignTrialResult{};
    if (!RegisterContent(error)) return false;
    SavedValues::ResetToInitialValues();
    std::string sceneName;
    if (!StartCampaignLevel(trial.level, trial.side, error, &sceneName)) return false;
    const Army* army = SavedValues::_SetArmy;
    const auto r = static_cast<size_t>(trial.unit);
    // A negative rank becomes a huge size_t in the cast above, so the one range check rejects it
    // too.
    if (army == nullptr || r >= army->_AllRanks.size() || army->_AllRanks[r] == nullptr) {
        error = "the " + trial.side + " army has no unit of rank " + std::to_string(r);
        return false;
    }
    const Ranks& unit = *army->_AllRanks[r];
    out.unitName = unit._Name;
    // These overrides come after StartCampaignLevel, which loads the stored progress and could
    // otherwise replace them.
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_Difficulty = trial.difficulty;
    SavedValues::_DifficultyMultiplier = trial.multiplier;
    vx::Random::Seed(trial.seed);

    vx::Scene scene("Boot");
    if (!scene.LoadNow(sceneName)) {
        error = "could not load scene '" + sceneName + "'";
        return false;
    }
    scene.GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
    vx::AudioMixer::Main().SetMixSamples(false);
    while (scene.GetTime().time < kDeploymentDone) scene.Step(kFrame);

    GameController* hub = GameController::_I.Get();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    BuildingController* deployment = BuildingController::Instance.Get();
    MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr;
    WinLossChecker* checker = hub ? hub->GetComponent<WinLossChecker>() : nullptr;
    if (!modes || !deployment || !money || !checker || !hub->_Ally || !hub->_Enemy) {
        error = "the level scene is missing its controllers";
        return false;
    }

    // The grid front to back, as a player taps it: every slot the money pays for.
    out.budget = money->GetMoney();
    // The slots are filled from this selection, which points into the army's own rank list, so no
    // copy has to be kept alive.
    deployment->_ActivRank = &unit;
    deployment->_ActivSlot = true;
    std::vector<BuildSlot*> slots = scene.FindObjectsOfType<BuildSlot>();
    // Higher _Row values come first, then lower _Column values: row 2 column 0, row 2 column 1,
    // row 1 column 0.
    std::sort(slots.begin(), slots.end(), [](const BuildSlot* a, const BuildSlot* b) {
        return a->_Row != b->_Row ? a->_Row > b->_Row : a->_Column < b->_Column;
    });
    for (BuildSlot* slot : slots) {
        // Money is read again before each purchase; with 100 left and a price of 30 deducted each
        // time, buying stops at 10 after three soldiers.
        if (money->GetMoney() < unit._RecruitmentPrice) break;
        slot->CreateSoldier();
    }
    // The new soldiers start in the next frame and register 0.02 s later.
    for (int i = 0; i < 4; ++i) scene.Step(kFrame);
    // Counts registered soldiers rather than slots used, which is why the four steps, about 0.067
    // s, come first.
    out.bought = static_cast<int32_t>(hub->_Ally->_FactionSoldiers.size());
    out.enemyCount = static_cast<int32_t>(hub->_Enemy->_FactionSoldiers.size());
    Sum(*hub->_Enemy, out.enemyHealth, out.enemyDamage);
    Sum(*hub->_Ally, out.ownHealth, out.ownDamage);

    modes->StartBattle();
    const double start = scene.GetTime().time;
    // Measured from the start of the battle: orders fall due at 0.5, 10.5, 20.5 seconds and so on.
    double nextOrder = kAttackAfter;
    while (!checker->_GameEnded && scene.GetTime().time - start < trial.maxSeconds) {
        // Soldiers that reached the spot they were sent to and see no enemy stand still; like a
        // player, the trial sends them again now and then.
        if (scene.GetTime().time - start >= nextOrder) {
            if (BattleCommands* c = hub->_Ally->_BattleCommands.Get()) c->SetCommandOffensiveUserEvent();
            nextOrder += kAttackAgain;
        }
        scene.Step(kFrame);
    }
    out.seconds = scene.GetTime().time - start;
    out.allyAlive = static_cast<int32_t>(hub->_Ally->_FactionSoldiers.size());
    out.enemyAlive = static_cast<int32_t>(hub->_Enemy->_FactionSoldiers.size());
    // On a timeout the winner stays empty, whatever the survivor counts.
    if (checker->_GameEnded) out.winner = out.enemyAlive == 0 ? "ally" : "enemy";
    return true;
}

}  // namespace content
