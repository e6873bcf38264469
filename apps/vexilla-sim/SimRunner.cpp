/*
 * Plays one scenario as a battle and fills a SimResult, which FormatResult turns into text or
 * JSON. RunBattle resolves the army and unit names first, so a wrong name fails before a temporary
 * directory or a scene exists. It then sets the state shared by the whole process (data root,
 * SavedValues, random seed) and only after that builds the scene. Soldiers are placed once the
 * scene has run its first frames, and one loop then starts the battle, hands out timed orders and
 * steps frames. The counts are read while the scene is still alive.
 */
#include "apps/vexilla-sim/SimRunner.h"

#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildEnemyFormation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sim {
namespace {

// A temporary, empty data directory for one run; removed again afterwards.
class TempDataDir {
public:
    TempDataDir() {
        // The error_code overload reports a missing temporary directory through ec instead of
        // throwing, and /tmp then takes its place.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "vexilla-sim-XXXXXX").string();
        // mkdtemp replaces the six X characters inside pattern itself, so the buffer must be
        // writable. On failure it returns null and path_ stays empty, which RunBattle tests before
        // using the directory.
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDataDir() {
        if (path_.empty()) return;
        // Taking an error_code keeps a failed removal from throwing out of the destructor; the
        // error is dropped.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A scenario block together with the unit type its name resolved to. Both pointers are borrowed,
// from the army's _AllRanks and from scenario.soldiers, so the scenario must outlive the run.
struct PlacedBlock {
    const Ranks* rank = nullptr;
    const SoldierBlock* block = nullptr;
};


}  // namespace

bool RunBattle(const Scenario& scenario, uint64_t seed, SimResult& out, std::string& error) {
    const auto wallStart = std::chrono::steady_clock::now();
    // Cleared before anything can fail, so a false return leaves the default values and no counts
    // of an earlier run.
    out = SimResult{};
    vx::Log::SetQuiet(true);
    if (!content::RegisterContent(error)) return false;

    // Armies and unit types.
    ArmyData& armies = ArmyData::Default();
    Army* allyArmy = armies.FindArmy(scenario.allyArmy);
    if (!allyArmy) {
        const std::string where = scenario.allyArmyWhere.empty() ? std::string("scenario") : scenario.allyArmyWhere;
        error = where + ": field \"ally_army\": unknown army \"" + scenario.allyArmy + "\" (expected \"" +
                ArmyData::kRomans + "\" or \"" + ArmyData::kBarbarians + "\")";
        return false;
    }
    const bool allyRomans = scenario.allyArmy == ArmyData::kRomans;
    // The enemy gets the army the allies did not take, so only the ally army is looked up by the
    // scenario's name.
    Army* enemyArmy = armies.FindArmy(allyRomans ? ArmyData::kBarbarians : ArmyData::kRomans);
    if (!enemyArmy) {
        error = "content: the opposing army is missing";
        return false;
    }
    std::vector<PlacedBlock> blocks;
    for (size_t i = 0; i < scenario.soldiers.size(); ++i) {
        const SoldierBlock& b = scenario.soldiers[i];
        const std::string where = (b.unitWhere.empty() ? std::string("scenario") : b.unitWhere) + ": field \"unit\"";
        GlobalEnums::Rank rank;
        if (!RankFromName(b.unit.c_str(), rank)) {
            error = where + ": unknown unit \"" + b.unit + "\"";
            return false;
        }
        Army* army = b.side == Side::Ally ? allyArmy : enemyArmy;
        // The rank doubles as an index into _AllRanks. A name can be a valid unit and still be
        // missing from this army, either past the end of its list or as a null slot, and both get
        // the same message.
        const size_t r = static_cast<size_t>(rank);
        if (r >= army->_AllRanks.size() || !army->_AllRanks[r]) {
            error = where + ": the " + army->_Name + " army has no " + b.unit;
            return false;
        }
        blocks.push_back({army->_AllRanks[r], &b});
    }

    // A fresh data directory and the values a finished tutorial leaves.
    TempDataDir dataDir;
    if (dataDir.Path().empty()) {
        error = "cannot create a temporary data directory";
        return false;
    }
    vx::DataDirectory::SetCurrentRoot(dataDir.Path());
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_DifficultyMultiplier = scenario.difficultyMultiplier;
    SavedValues::_SetArmy = allyArmy;
    // 0 is the Romans and 1 the barbarians, the coding that --side uses in GameHooks.cpp too.
    SavedValues::_Faction = allyRomans ? 0 : 1;
    // Seeded before the scene is built, so random draws made during the build and the placing
    // already follow from this seed.
    vx::Random::Seed(seed);

    {
        // The inner block ends the scene's life before the data root is switched back and before
        // dataDir deletes the folder.
        vx::Scene scene(content::kBattlePlainsScene);
        scene.MakeCurrent();
        content::BattleSceneOptions options;
        options.mapSize = scenario.mapSize;
        content::BuildBattleScene(scene, options);
        scene.GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        // Nobody listens: sounds still start, advance and end, but no samples are summed.
        vx::AudioMixer::Main().SetMixSamples(false);

        GameController* hub = GameController::_I.Get();
        ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
        BuildEnemyFormation* builder = hub ? hub->_BuildEnemyFormation.Get() : nullptr;
        WinLossChecker* checker = hub ? hub->GetComponent<WinLossChecker>() : nullptr;
        // Without a hub the three pointers are null as well, so the test stops at modes and never
        // reaches hub->_Ally.
        if (!modes || !builder || !checker || !hub->_Ally || !hub->_Enemy) {
            error = "content: the battle scene is missing its controllers";
            return false;
        }

        // The scene's controllers start in its first frames (the enemy army builder replaces
        // placed enemies at 0.06 s): the soldiers come once that is done, at 0.1 s.
        int64_t frames = 0;
        // The 1e-6 absorbs rounding. Six steps of 1/60 s make 0.1 s, and a sum that lands a hair
        // below it would otherwise cost a seventh frame. These frames count towards out.frames.
        while (scene.GetTime().time < 0.1 - 1e-6) {
            scene.Step(kFrameSeconds);
            ++frames;
        }

        // The soldiers, alternately from the two sides, so that neither side's target searches
        // all run before the other's: the pairing search favours whoever searches later.
        struct Placement {
            const PlacedBlock* block;
            int row, col;
        };
        std::vector<Placement> own, theirs;
        // Unrolls each block row by row: 2 rows of 3 columns give (0,0), (0,1), (0,2), (1,0),
        // (1,1), (1,2). Placement keeps the address of p, so blocks must not grow after this
        // point.
        for (const PlacedBlock& p : blocks)
            for (int row = 0; row < p.block->rows; ++row)
                for (int col = 0; col < p.block->columns; ++col)
                    (p.block->side == Side::Ally ? own : theirs).push_back({&p, row, col});
        // The ground under each soldier from the scene's terrain list (not a search of the scene).
        const vx::TerrainSystem* terrains = scene.GetSystem<vx::TerrainSystem>();
        // Creates one soldier on the ground at its place in the block, at height 0 if there is no
        // terrain system. A soldier that could not be created is left out of the start counts.
        auto create = [&](const Placement& pl) {
            const SoldierBlock& b = *pl.block->block;
            const vx::Quat rot = vx::Euler(0.0f, b.yaw, 0.0f);
            float x, z;
            BlockSoldierPosition(b, pl.row, pl.col, x, z);
            const vx::Vec3 pos(x, terrains ? terrains->GroundHeightAt(vx::Vec3(x, 0.0f, z), 0.0f) : 0.0f, z);
            if (b.side == Side::Ally) {
                // The column is passed before the row here, the reverse of BlockSoldierPosition.
                // The rotation is set afterwards, while the enemy call takes it as an argument.
                if (Soldier* s = modes->CreateSoldierAt(*pl.block->rank, pos, pl.col, pl.row, nullptr)) {
                    s->GetTransform().SetRotation(rot);
                    ++out.allyStart;
                }
            } else if (builder->createEnemySoldier(*pl.block->rank, pos, rot)) {
                ++out.enemyStart;
            }
        };
        // Runs to the longer list, so with 3 allies and 1 enemy the order is ally, enemy, ally,
        // ally.
        for (size_t i = 0; i < std::max(own.size(), theirs.size()); ++i) {
            if (i < own.size()) create(own[i]);
            if (i < theirs.size()) create(theirs[i]);
        }
        auto secondsSince = [](std::chrono::steady_clock::time_point t0) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        out.placeSeconds = secondsSince(wallStart);

        // Frames until the battle ends or the time runs out.
        bool started = false;
        size_t nextOrder = 0;
        const double limit = scenario.maxSeconds;
        while (true) {
            // Taken before StartBattle and the orders, so the frame timings below include their
            // cost.
            const auto frameStart = std::chrono::steady_clock::now();
            const double now = scene.GetTime().time;
            bool starting = false;
            if (!started && now >= 0.5) {
                modes->StartBattle();
                started = starting = true;
            }
            // Stops at the first order that is not yet due, so the orders must be sorted by time.
            // With orders at 1.0, 1.0 and 2.0 s, the first two go out together, in list order, on
            // the first frame at or past 1.0 s.
            while (nextOrder < scenario.orders.size() && scenario.orders[nextOrder].at <= now) {
                // The index moves on whatever happens next: an order for a side without
                // BattleCommands is dropped, not tried again.
                const TimedOrder& o = scenario.orders[nextOrder++];
                BattleCommands* own = hub->_Ally->_BattleCommands.Get();
                BattleCommands* theirs = hub->_Enemy->_BattleCommands.Get();
                if (o.side == Side::Ally && own) {
                    if (o.order == OrderKind::Attack) own->SetCommandOffensiveUserEvent();
                    else if (o.order == OrderKind::Hold) own->SetCommandHoldPosition();
                    else if (o.order == OrderKind::FallBack) own->SetCommandDefensiveUserEvent();
                } else if (o.side == Side::Enemy && theirs) {
                    // For the enemy only Hold is told apart; any other kind of order leads to
                    // SetEnemyOffense.
                    if (o.order == OrderKind::Hold) theirs->SetCommandHoldPosition();
                    else theirs->SetEnemyOffense();
                }
            }
            // Tested after the orders and before the step, so no frame is stepped once the battle
            // is over or the limit is reached.
            if (checker->_GameEnded || now >= limit) break;
            scene.Step(kFrameSeconds);
            // 0.0 means not measured yet, so only the first pass through the loop fills it.
            if (out.firstFrameSeconds == 0.0) out.firstFrameSeconds = secondsSince(frameStart);
            if (starting) out.startFrameSeconds = secondsSince(frameStart);
            ++frames;
        }

        out.seconds = scene.GetTime().time;
        out.frames = frames;
        out.allyAlive = static_cast<int>(hub->_Ally->_FactionSoldiers.size());
        out.enemyAlive = static_cast<int>(hub->_Enemy->_FactionSoldiers.size());
        // Without a decided battle the winner keeps its default "none". If both sides are down to
        // 0 soldiers, the ally is named.
        if (checker->_GameEnded) out.winner = out.enemyAlive == 0 ? "ally" : "enemy";
    }
    // Switched back before the return, where dataDir removes the folder that was the root until
    // now.
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return true;
}

// Both forms end with a newline. The winner goes into the JSON unescaped, which suits the fixed
// words RunBattle sets; free text there would need escaping and could be cut off by the 512-byte
// buffer.
std::string FormatResult(const SimResult& r, bool json) {
    char buf[512];
    if (json) {
        std::snprintf(buf, sizeof buf,
                      "{\"winner\":\"%s\",\"seconds\":%.3f,\"frames\":%lld,\"ally_start\":%d,\"enemy_start\":%d,"
                      "\"ally_alive\":%d,\"enemy_alive\":%d,\"wall_seconds\":%.3f}\n",
                      r.winner.c_str(), r.seconds, static_cast<long long>(r.frames), r.allyStart, r.enemyStart,
                      r.allyAlive, r.enemyAlive, r.wallSeconds);
    } else {
        std::snprintf(buf, sizeof buf,
                      "winner: %s\nseconds: %.3f\nframes: %lld\nally_start: %d\nenemy_start: %d\nally_alive: %d\n"
                      "enemy_alive: %d\nwall_seconds: %.3f\n",
                      r.winner.c_str(), r.seconds, static_cast<long long>(r.frames), r.allyStart, r.enemyStart,
                      r.allyAlive, r.enemyAlive, r.wallSeconds);
    }
    return buf;
}

}  // namespace sim
