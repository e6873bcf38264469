// Soldiers on a rolling field stand on the ground: their feet neither float above the terrain
// nor sink into it while they walk across hills.

#include "tests/game/battle/BattleFixture.h"

#include "content/scenes/BattleScene.h"
#include "engine/nav/Nav.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Faction = GlobalEnums::Faction;

namespace {

struct RollingField : BattleFixture {
    RollingField() { hillHeight = 3.0f; }
};

TEST_F(RollingField, SoldiersWalkOnTheGroundNotAboveOrInIt) {
    SetMode(GlobalEnums::GameMode::Strategy);
    std::vector<vx::Ref<Soldier>> soldiers;
    for (int i = 0; i < 8; ++i) {
        soldiers.emplace_back(Spawn("roman_legionary", Faction::Ally, {-28.0f + 8.0f * float(i), 0, -30}, 0.0f));
        soldiers.emplace_back(Spawn("barbarian_tribesman", Faction::Enemy, {-28.0f + 8.0f * float(i), 0, 30}, 180.0f));
    }
    Run(0.5f);
    modes->StartBattle();
    if (BattleCommands* c = hub->_Enemy->_BattleCommands.Get()) c->SetEnemyOffense();
    if (BattleCommands* c = hub->_Ally->_BattleCommands.Get()) c->SetCommandOffensiveUserEvent();

    const vx::TerrainSystem* terrains = scene->GetSystem<vx::TerrainSystem>();
    ASSERT_NE(terrains, nullptr);
    // Per soldier: where it started, how far from there it got, the lowest and highest ground
    // it stood on.
    std::vector<vx::Vec3> start;
    for (const vx::Ref<Soldier>& ref : soldiers) start.push_back(ref.Get()->GetPosition());
    std::vector<float> walked(soldiers.size(), 0.0f), low(soldiers.size(), 1e9f), high(soldiers.size(), -1e9f);
    float worst = 0.0f;
    int samples = 0;
    for (int frame = 0; frame < 240; ++frame) {
        Run(1.0f / 60.0f);
        if (frame % 10 != 0) continue;
        for (size_t i = 0; i < soldiers.size(); ++i) {
            const Soldier* s = soldiers[i].Get();
            if (!s || !s->_IsAlive) continue;
            const vx::Vec3 p = s->GetPosition();
            const vx::Terrain* t = terrains->FindTerrainAt(p);
            ASSERT_NE(t, nullptr);
            const float ground = t->SampleHeight(p);
            worst = std::max(worst, std::fabs(p.y - ground));
            walked[i] = std::max(walked[i], std::hypot(p.x - start[i].x, p.z - start[i].z));
            low[i] = std::min(low[i], ground);
            high[i] = std::max(high[i], ground);
            ++samples;
        }
    }
    EXPECT_GT(samples, 100);
    // Every soldier walked toward the middle, and over the hills: the ground under it rose or fell.
    float climbed = 0.0f;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        EXPECT_GT(walked[i], 10.0f) << "soldier " << i;
        climbed = std::max(climbed, high[i] - low[i]);
    }
    EXPECT_GT(climbed, 1.0f);
    EXPECT_LT(worst, 0.1f);
}

// The battle field's mesh is built with the one set of battle settings the benchmarks use too.
TEST_F(RollingField, TheFieldsMeshUsesTheBattleNavigationSettings) {
    const vx::NavSystem* nav = scene->GetSystem<vx::NavSystem>();
    ASSERT_NE(nav, nullptr);
    const vx::NavBuildSettings& used = nav->GetBuildSettings();
    const vx::NavBuildSettings battle = content::BattleNavSettings();
    EXPECT_EQ(used.agentRadius, battle.agentRadius);
    EXPECT_EQ(used.agentHeight, battle.agentHeight);
    EXPECT_EQ(used.agentClimb, battle.agentClimb);
    EXPECT_EQ(used.cellSize, battle.cellSize);
    EXPECT_EQ(used.cellHeight, battle.cellHeight);
    EXPECT_EQ(used.tileSize, battle.tileSize);
    EXPECT_EQ(used.maxEdgeLength, battle.maxEdgeLength);
    EXPECT_NE(battle.cellSize, vx::NavBuildSettings{}.cellSize);  // tuned, not the engine's defaults
}

}  // namespace
