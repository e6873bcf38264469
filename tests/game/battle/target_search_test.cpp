// The twice-a-second target search: the first pass pairs free enemies off into duels, the
// second takes the nearest engaged enemy without pairing, and the modes that stop the search.

#include "tests/game/battle/BattleFixture.h"

#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

class TargetSearch : public BattleFixture {
protected:
    // Makes soldiers, lets them register, then clears what the periodic search may have set.
    void Settle() {
        Run(0.05f);
        for (FactionController* side : {hub->_Ally.Get(), hub->_Enemy.Get()})
            for (auto& ref : side->_FactionSoldiers) {
                ref->_InFight = false;
                ref->_NearestEnemySoldier = nullptr;
            }
    }
};

TEST_F(TargetSearch, FirstPassPairsEveryNearerFreeEnemyAndSecondPassDoesNotPair) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* far = Spawn("barbarian_tribesman", Faction::Enemy, {10, 0, 0});
    Soldier* near = Spawn("barbarian_tribesman", Faction::Enemy, {5, 0, 0});
    Soldier* b = Spawn("roman_legionary", Faction::Ally, {0, 0, 2});
    Settle();
    ASSERT_EQ(hub->_Enemy->_FactionSoldiers.size(), 2u);

    a->FindNearestEnemy();
    // Scanned in list order: the far one first (best so far), then the nearer one; both paired.
    EXPECT_EQ(a->_NearestEnemySoldier.Get(), near);
    EXPECT_NEAR(a->_NearestEnemyDistance, 5.0f, 0.2f);
    EXPECT_TRUE(a->_InFight);
    EXPECT_EQ(far->_NearestEnemySoldier.Get(), a);
    EXPECT_EQ(near->_NearestEnemySoldier.Get(), a);
    EXPECT_NEAR(far->_NearestEnemyDistance, 10.0f, 0.2f);
    EXPECT_TRUE(far->_InFight);
    EXPECT_TRUE(near->_InFight);

    // Every enemy is engaged now: the second pass picks the nearest one and leaves it paired
    // with its first partner.
    b->FindNearestEnemy();
    EXPECT_EQ(b->_NearestEnemySoldier.Get(), near);
    EXPECT_TRUE(b->_InFight);
    EXPECT_EQ(near->_NearestEnemySoldier.Get(), a);
}

TEST_F(TargetSearch, AFartherEnemyAfterTheNearestStaysFree) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* near = Spawn("barbarian_tribesman", Faction::Enemy, {5, 0, 0});
    Soldier* far = Spawn("barbarian_tribesman", Faction::Enemy, {10, 0, 0});
    Settle();
    a->FindNearestEnemy();
    EXPECT_EQ(a->_NearestEnemySoldier.Get(), near);
    EXPECT_TRUE(near->_InFight);
    EXPECT_FALSE(far->_InFight);
    EXPECT_FALSE(far->_NearestEnemySoldier);
}

TEST_F(TargetSearch, EnemiesOutOfRangeAreNotTargeted) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* e = Spawn("barbarian_tribesman", Faction::Enemy, {30, 0, 0});
    Settle();
    a->_Range = 20.0f;
    a->_InFight = true;
    a->FindNearestEnemy();
    EXPECT_FALSE(a->_NearestEnemySoldier);
    EXPECT_FALSE(a->_InFight);
    EXPECT_FALSE(e->_InFight);
    // In range once the sight grows (the enemy's offensive does this for enemies).
    a->_Range = 1000.0f;
    a->FindNearestEnemy();
    EXPECT_EQ(a->_NearestEnemySoldier.Get(), e);
}

TEST_F(TargetSearch, BuildingClearsTheTargetAndSandboxKeepsIt) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* e = Spawn("barbarian_tribesman", Faction::Enemy, {5, 0, 0});
    Settle();
    a->FindNearestEnemy();
    ASSERT_EQ(a->_NearestEnemySoldier.Get(), e);

    SetMode(GameMode::Sandbox);
    a->FindNearestEnemy();
    EXPECT_EQ(a->_NearestEnemySoldier.Get(), e);

    SetMode(GameMode::Building);
    a->FindNearestEnemy();
    EXPECT_FALSE(a->_NearestEnemySoldier);
    EXPECT_EQ(a->_NearestEnemyDistance, std::numeric_limits<float>::infinity());
}

TEST_F(TargetSearch, TheSearchRunsTwiceASecondOnItsOwn) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* e = Spawn("barbarian_tribesman", Faction::Enemy, {40, 0, 0});
    Run(0.3f);
    EXPECT_FALSE(a->_NearestEnemySoldier);  // first search 0.5 s after the first frame
    Run(0.3f);
    EXPECT_EQ(a->_NearestEnemySoldier.Get(), e);
}

}  // namespace
