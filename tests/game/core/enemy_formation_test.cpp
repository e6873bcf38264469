#include "BattleSceneFixture.h"

#include <cmath>

using Faction = GlobalEnums::Faction;
using Rank = GlobalEnums::Rank;

namespace {

class EnemyFormationTest : public gctest::BattleScene {
protected:
    // Two armies with distinct templates per rank, so the replacement is visible.
    void MakeArmies() {
        for (Army* a : {&british, &continental}) {
            const std::string side = a == &british ? "british" : "continental";
            a->_Name = side;
            for (int r = 0; r < GlobalEnums::kRankCount; ++r)
                a->_AllRanks.push_back(&gctest::MakeUnit(units, "gc_" + side + "_" + RankName(Rank(r)), Rank(r),
                                                         100 + 10 * r, 15 + r));
        }
        builder->_BritishArmy = &british;
        builder->_ContinentalArmy = &continental;
    }
    Army british, continental;
};

}  // namespace

// Products are formed in single precision and halves go to the even neighbour.
TEST(EnemyScaling, NearestIntegerOfTheSinglePrecisionProduct) {
    struct Case {
        float m;
        int32_t value, expected;
    };
    const Case cases[] = {
        {0.3f, 15, 4},    // 0.3f * 15 is 4.5 in single precision (4.5000002 in double) -> 4
        {0.3f, 100, 30},
        {0.5f, 5, 2},     // 2.5 -> 2
        {0.5f, 7, 4},     // 3.5 -> 4
        {0.45f, 10, 4},   // 4.5 -> 4
        {0.45f, 30, 14},  // 13.5 -> 14
        {1.0f, 123, 123},
        {0.85f, 7, 6},    // 5.95 -> 6
        {0.3f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildEnemyFormation::ScaleByMultiplier(c.m, c.value), c.expected) << c.m << " x " << c.value;
}

// Which army the enemy becomes: the one that is not the player's, the barbarian
// (continental) army when no army was chosen; in the sandbox by the sandbox side.
TEST_F(EnemyFormationTest, ChoiceOfTheEnemyArmy) {
    struct Case {
        bool sandbox;
        int choice;  // 0 none, 1 british, 2 continental (campaign); sandbox side (sandbox)
        bool continentalEnemy;
    };
    const Case cases[] = {{false, 0, true}, {false, 1, true}, {false, 2, false}, {true, 1, true}, {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sandbox ? "sandbox " : "campaign ") << c.choice);
        Build(c.sandbox);
        MakeArmies();
        if (c.sandbox) SavedValues::_FactionSandbox = c.choice;
        else SavedValues::_SetArmy = c.choice == 0 ? nullptr : c.choice == 1 ? &british : &continental;
        Run(0.1f);
        EXPECT_EQ(builder->_EnemyArmy, c.continentalEnemy ? &continental : &british);
        EXPECT_EQ(builder->_AllyArmy, c.continentalEnemy ? &british : &continental);
    }
}

// Three placed pikemen and two archers become three pikemen and two archers of the enemy
// army at the same spots and facings, scaled by the multiplier (0.3: health 100 -> 30,
// damage 15 -> 4); the enemy list counts five again once they have registered.
TEST_F(EnemyFormationTest, PlacedEnemiesAreReplacedAndScaled) {
    Build();
    MakeArmies();
    Ranks& placedPike = gctest::MakeUnit(units, "gc_placed_pike", Rank::Pikeman, 500, 90);
    Ranks& placedArcher = gctest::MakeUnit(units, "gc_placed_archer", Rank::Archer, 500, 90);
    Ranks& targetPike = *continental._AllRanks[size_t(Rank::Pikeman)];
    targetPike._Health = 100;
    targetPike._Damage = 15;
    SavedValues::_DifficultyMultiplier = 0.3f;
    struct Spot {
        vx::Vec3 p;
        float yaw;
        const Ranks* rank;
    };
    const Spot spots[] = {{{10, 0, 0}, 270, &placedPike}, {{12, 0, 0}, 260, &placedPike}, {{14, 0, 3}, 250, &placedPike},
                          {{20, 0, -4}, 180, &placedArcher}, {{22, 0, 4}, 90, &placedArcher}};
    for (const Spot& s : spots) Place(*s.rank, Faction::Enemy, s.p, s.yaw);

    // Also an own soldier, who is not touched.
    Soldier* own = Place(placedPike, Faction::Ally, {-10, 0, 0});
    Run(0.2f);

    ASSERT_EQ(enemy->_FactionSoldiers.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Soldier* s = enemy->_FactionSoldiers[i].Get();
        ASSERT_NE(s, nullptr);
        const Ranks* expected = continental._AllRanks[size_t(spots[i].rank->_Rank)];
        EXPECT_EQ(s->_Rank, expected);  // made from the enemy army's record (and its template)
        EXPECT_EQ(s->_Faction, Faction::Enemy);
        EXPECT_EQ(s->_FactionController.Get(), enemy);
        EXPECT_NEAR(vx::Distance(s->GetTransform().GetPosition(), spots[i].p), 0.0f, 1e-4f);
        EXPECT_NEAR(vx::Angle(s->GetTransform().GetRotation(), vx::Euler(0, spots[i].yaw, 0)), 0.0f, 0.01f);
        const int32_t health = BuildEnemyFormation::ScaleByMultiplier(0.3f, expected->_Health);
        EXPECT_EQ(s->_Health, health);
        EXPECT_EQ(s->_MaxHealth, health);
        EXPECT_EQ(s->_Damage, BuildEnemyFormation::ScaleByMultiplier(0.3f, expected->_Damage));
    }
    EXPECT_EQ(enemy->_FactionSoldiers[0]->_Health, 30);
    EXPECT_EQ(enemy->_FactionSoldiers[0]->_Damage, 4);
    ASSERT_EQ(ally->_FactionSoldiers.size(), 1u);
    EXPECT_EQ(ally->_FactionSoldiers[0].Get(), own);
    EXPECT_EQ(own->_Health, 100);
}

// At multiplier 1 the enemy gets the unit type's own values: the player's unit-level
// bonuses never apply to enemies.
TEST_F(EnemyFormationTest, MultiplierOneKeepsTheTypeValues) {
    Build();
    MakeArmies();
    SavedValues::_UsUnitLevels.fill(5);
    SavedValues::_UkUnitLevels.fill(5);
    const Ranks& t = *continental._AllRanks[size_t(Rank::Knight)];
    Soldier* s = builder->createEnemySoldier(t, {1, 0, 1}, vx::IdentityQuat());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_Health, t._Health);
    EXPECT_EQ(s->_Damage, t._Damage);
    EXPECT_EQ(s->_MaxHealth, t._Health);
}

// A placed enemy whose rank the enemy army has no unit type for keeps its place and values,
// and no enemy is replaced when the scene names no armies.
TEST_F(EnemyFormationTest, UnknownRanksAndMissingArmiesKeepThePlacedSoldiers) {
    Build();
    MakeArmies();
    continental._AllRanks.resize(3);  // peasants, pikemen and archers only
    Ranks& placedKing = gctest::MakeUnit(units, "gc_placed_king", Rank::King, 500, 90);
    Ranks& placedPeasant = gctest::MakeUnit(units, "gc_placed_peasant", Rank::Peasant, 500, 90);
    Place(placedKing, Faction::Enemy, {5, 0, 5});
    Place(placedPeasant, Faction::Enemy, {7, 0, 5});
    Run(0.2f);
    ASSERT_EQ(enemy->_FactionSoldiers.size(), 2u);
    EXPECT_EQ(enemy->_FactionSoldiers[0]->GetGameObject().GetName(), "gc_placed_king");
    EXPECT_EQ(enemy->_FactionSoldiers[0]->_Health, 100);  // the template's own value, untouched
    EXPECT_EQ(enemy->_FactionSoldiers[1]->_Rank, continental._AllRanks[size_t(Rank::Peasant)]);

    Build();  // a fresh scene without army records
    Place(placedPeasant, Faction::Enemy, {7, 0, 5});
    Run(0.2f);
    ASSERT_EQ(enemy->_FactionSoldiers.size(), 1u);
    EXPECT_EQ(enemy->_FactionSoldiers[0]->GetGameObject().GetName(), "gc_placed_peasant");
}
