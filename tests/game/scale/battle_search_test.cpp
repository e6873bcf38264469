// The battle with the indexed target search against the same battle scanning whole lists: from
// the same start and seed, every soldier must hold the same target at the same distance, with
// the same fight flag and position, on every frame.

#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Faction = GlobalEnums::Faction;

struct Placement {
    std::string unit;
    Faction side;
    vx::Vec3 position;
    float yaw;
};

// What every soldier is doing, frame by frame, one text line per frame.
using Trace = std::vector<std::string>;

struct BattleStats {
    int framesWithTargets = 0;
    int deaths = 0;
};

Trace RunBattle(const std::vector<Placement>& placements, bool indexed, int frames, BattleStats& stats) {
    FactionController::SetIndexedSearch(indexed);
    std::string error;
    EXPECT_TRUE(content::RegisterContent(error)) << error;
    vx::Log::SetQuiet(true);
    vx::Random::Seed(11);
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-scale-test-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    vx::DataDirectory::SetCurrentRoot(pattern);
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_DifficultyMultiplier = 1.0f;

    Trace trace;
    {
        vx::Scene scene("Scene_Battle_Scale_Test");
        scene.MakeCurrent();
        content::BattleSceneOptions options;
        options.mapSize = 130.0f;
        options.hillHeight = 0.0f;
        content::BuildBattleScene(scene, options);
        scene.GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        GameController* hub = GameController::_I.Get();
        EXPECT_NE(hub, nullptr);
        if (!hub) return trace;
        for (int i = 0; i < 6; ++i) scene.Step(1.0f / 60.0f);  // past the enemy army builder's step

        std::vector<vx::Ref<Soldier>> soldiers;
        for (const Placement& p : placements) {
            const Ranks* unit = ArmyData::Default().FindUnit(p.unit);
            EXPECT_NE(unit, nullptr) << p.unit;
            if (!unit) continue;
            vx::GameObject* o = vx::Instantiate(scene, unit->_TemplateSoldiersRank, p.position, vx::Euler(0, p.yaw, 0));
            Soldier* s = o ? o->GetComponent<Soldier>() : nullptr;
            if (!s) continue;
            s->_Rank = unit;
            s->_Faction = p.side;
            s->_Health = unit->_Health;
            s->_Damage = unit->_Damage;
            soldiers.emplace_back(s);
        }
        auto indexOf = [&](const Soldier* s) {
            for (size_t i = 0; i < soldiers.size(); ++i)
                if (soldiers[i].Get() == s) return static_cast<int>(i);
            return -1;
        };
        for (int f = 0; f < frames; ++f) {
            if (f == 20) hub->_ModeManager->StartBattle();
            if (f == 40)
                if (BattleCommands* c = hub->_Enemy->_BattleCommands.Get()) c->SetEnemyOffense();
            scene.Step(1.0f / 60.0f);
            std::ostringstream line;
            line.precision(9);
            int withTarget = 0, dead = 0;
            for (const vx::Ref<Soldier>& ref : soldiers) {
                const Soldier* s = ref.Get();
                if (!s || !s->_IsAlive) {
                    line << "x;";
                    ++dead;
                    continue;
                }
                const vx::Vec3 p = s->GetPosition();
                const int target = indexOf(s->_NearestEnemySoldier.Get());
                withTarget += target >= 0;
                line << target << ',' << s->_NearestEnemyDistance << ',' << static_cast<bool>(s->_InFight) << ','
                     << p.x << ',' << p.z << ';';
            }
            stats.framesWithTargets += withTarget > 0;
            stats.deaths = dead;
            trace.push_back(line.str());
        }
    }
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    FactionController::SetIndexedSearch(true);
    return trace;
}

void ExpectSameBattle(const std::vector<Placement>& placements, int frames, bool expectDeaths = true) {
    BattleStats scan, index;
    const Trace a = RunBattle(placements, false, frames, scan);
    const Trace b = RunBattle(placements, true, frames, index);
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f) ASSERT_EQ(a[f], b[f]) << "first difference on frame " << f;
    // The battle must have been a real one: targets found, soldiers fallen.
    EXPECT_GT(index.framesWithTargets, frames / 2);
    if (expectDeaths) {
        EXPECT_GT(index.deaths, 0);
    }
}

TEST(BattleSearch, ArmiesInFormationFightTheSameBattleWithTheIndex) {
    std::vector<Placement> p;
    for (int side = 0; side < 2; ++side) {
        const bool ally = side == 0;
        const float dir = ally ? -1.0f : 1.0f;
        for (int rank = 0; rank < 4; ++rank)
            for (int col = 0; col < 10; ++col) {
                const bool archer = rank == 3;
                const std::string unit = ally ? (archer ? "roman_sagittarius" : "roman_legionary")
                                              : (archer ? "barbarian_hunter" : "barbarian_tribesman");
                p.push_back({unit, ally ? Faction::Ally : Faction::Enemy,
                             vx::Vec3(dir * (8.0f + rank * 2.0f), 0.0f, (col - 4.5f) * 2.0f), ally ? 90.0f : -90.0f});
            }
    }
    ExpectSameBattle(p, 420);
}

TEST(BattleSearch, ScatteredSoldiersFightTheSameBattleWithTheIndex) {
    std::mt19937 rng(5);
    // Wide enough that some soldiers see nobody within their own sight while the enemy, sent on
    // the offensive, sees everyone: they are paired, then drop out of the fight in their own search.
    std::uniform_real_distribution<float> u(-55.0f, 55.0f);
    std::bernoulli_distribution archer(0.3);
    std::vector<Placement> p;
    for (int i = 0; i < 70; ++i) {
        const bool ally = i % 2 == 0;
        const bool bow = archer(rng);
        const std::string unit = ally ? (bow ? "roman_sagittarius" : "roman_legionary")
                                      : (bow ? "barbarian_hunter" : "barbarian_tribesman");
        p.push_back({unit, ally ? Faction::Ally : Faction::Enemy, vx::Vec3(u(rng), 0.0f, u(rng)), 0.0f});
    }
    ExpectSameBattle(p, 420);
}

TEST(BattleSearch, SoldiersPairedAndFreedWithinOneFrameAreChosenAgain) {
    // The enemy, on the offensive, sees the player's soldiers from afar and pairs them; they see
    // nobody within their own sight and drop out of the fight in their own search, on the same
    // frame, before the next enemy searches: that one must find them free again.
    std::vector<Placement> p;
    for (int i = 0; i < 24; ++i) {
        const float z = (i % 12 - 5.5f) * 2.0f;
        p.push_back({"roman_legionary", Faction::Ally, vx::Vec3(-40.0f - (i / 12) * 2.0f, 0.0f, z), 90.0f});
        p.push_back({"barbarian_hunter", Faction::Enemy, vx::Vec3(40.0f + (i / 12) * 2.0f, 0.0f, z), -90.0f});
    }
    ExpectSameBattle(p, 240, false);
}

}  // namespace
