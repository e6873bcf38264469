// Group formation: soldiers linked by steps of at most 6 units form one group, each member's
// offset points at its group's centre, and a soldier deployed next to grouped ones later stays
// without a group.

#include "tests/game/battle/BattleFixture.h"

#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"

#include <cmath>

using Faction = GlobalEnums::Faction;

namespace {

using Groups = BattleFixture;

TEST_F(Groups, ChainsLinkedBySixUnitStepsFormOneGroupEach) {
    // x positions: a chain 0 - 5.5 - 11 - 16.5 (steps under 6), then a gap of 7.5, then a pair
    // 5.5 apart, and a loner 8 further on.
    const float xs[] = {0.0f, 5.5f, 11.0f, 16.5f, 24.0f, 29.5f, 37.5f};
    std::vector<Soldier*> s;
    for (float x : xs) s.push_back(Spawn("roman_legionary", Faction::Ally, {x - 20.0f, 0, 0}));
    Run(0.05f);
    FactionController* ally = hub->_Ally.Get();
    ASSERT_EQ(ally->_FactionSoldiers.size(), 7u);

    ally->CreateArmyGroups();
    ASSERT_EQ(ally->_Groups.size(), 3u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(s[i]->_MyGroup, s[0]->_MyGroup);
    EXPECT_EQ(s[5]->_MyGroup, s[4]->_MyGroup);
    EXPECT_NE(s[4]->_MyGroup, s[0]->_MyGroup);
    EXPECT_NE(s[6]->_MyGroup, s[4]->_MyGroup);
    EXPECT_EQ(ally->_Groups[0]->_Members.size(), 4u);
    EXPECT_EQ(ally->_Groups[1]->_Members.size(), 2u);
    EXPECT_EQ(ally->_Groups[2]->_Members.size(), 1u);
    for (Soldier* x : s) {
        EXPECT_TRUE(x->_HaveGroup);
        EXPECT_TRUE(x->_GroupFinded);
    }

    // Offsets come 0.15 s later: centre minus own position.
    EXPECT_EQ(s[0]->_GroupMemberOffset, vx::Vec3(0.0f));
    Run(0.2f);
    const float centre = (0.0f + 5.5f + 11.0f + 16.5f) / 4.0f - 20.0f;
    EXPECT_NEAR(s[0]->_GroupMemberOffset.x, centre - s[0]->GetPosition().x, 1e-3f);
    EXPECT_NEAR(s[0]->GetPosition().x + s[0]->_GroupMemberOffset.x, centre, 0.05f);
    EXPECT_NEAR(s[3]->GetPosition().x + s[3]->_GroupMemberOffset.x, centre, 0.05f);
    EXPECT_NEAR(s[6]->_GroupMemberOffset.x, 0.0f, 1e-4f);
}

TEST_F(Groups, TheArmysOffsetsEqualEachSoldiersOwnForEveryGroup) {
    // Three groups (a chain of three, a pair, a loner); the army finds each group's centre once,
    // which must give every member exactly what its own count gives.
    const float xs[] = {0.0f, 5.0f, 10.0f, 20.0f, 25.5f, 40.0f};
    std::vector<Soldier*> s;
    for (float x : xs) s.push_back(Spawn("roman_legionary", Faction::Ally, {x - 20.0f, 0, 0}));
    Run(0.05f);
    FactionController* ally = hub->_Ally.Get();
    ally->CreateArmyGroups();
    ASSERT_EQ(ally->_Groups.size(), 3u);
    Run(0.1f);
    for (Soldier* x : s) x->_GroupMemberOffset = vx::Vec3(99.0f);
    ally->CreateGroupMemberOffsets();
    std::vector<vx::Vec3> byArmy;
    for (Soldier* x : s) byArmy.push_back(x->_GroupMemberOffset);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i]->_GroupMemberOffset = vx::Vec3(99.0f);
        s[i]->CountGroupMemberOffset();
        EXPECT_EQ(byArmy[i], s[i]->_GroupMemberOffset) << "soldier " << i;
    }
    EXPECT_NEAR(s[0]->GetPosition().x + byArmy[0].x, s[1]->GetPosition().x + byArmy[1].x, 1e-4f);
    EXPECT_NEAR(s[3]->GetPosition().x + byArmy[3].x, s[4]->GetPosition().x + byArmy[4].x, 1e-4f);
    EXPECT_GT(std::fabs(byArmy[0].x + s[0]->GetPosition().x - byArmy[3].x - s[3]->GetPosition().x), 5.0f);
    EXPECT_EQ(byArmy[5], vx::Vec3(0.0f));
}

TEST_F(Groups, ASoldierBesideAGroupedOneStaysWithoutAGroup) {
    Soldier* first = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Run(0.05f);
    FactionController* ally = hub->_Ally.Get();
    ally->CreateArmyGroups();
    ASSERT_TRUE(first->_MyGroup);

    Soldier* late = Spawn("roman_legionary", Faction::Ally, {3, 0, 0});
    Soldier* alone = Spawn("roman_legionary", Faction::Ally, {30, 0, 0});
    Run(0.05f);
    ally->CreateArmyGroups();
    EXPECT_FALSE(late->_MyGroup);
    EXPECT_FALSE(late->_HaveGroup);
    EXPECT_TRUE(late->_GroupFinded);
    EXPECT_TRUE(alone->_MyGroup);
    EXPECT_NE(alone->_MyGroup, first->_MyGroup);
    EXPECT_EQ(first->_MyGroup->_Members.size(), 1u);
}

TEST_F(Groups, JoinGroupOnlyFillsGroupsOfThisRegistry) {
    Soldier* s = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Run(0.05f);
    auto foreign = std::make_shared<Group>();
    hub->_Ally->JoinGroup(foreign, s);
    EXPECT_TRUE(foreign->_Members.empty());
    auto own = hub->_Ally->CreateGroup();
    hub->_Ally->JoinGroup(own, s);
    EXPECT_EQ(own->_Members.size(), 1u);
}

TEST_F(Groups, ALongChainDoesNotExhaustTheStack) {
    // 400 soldiers in one line, 2 units apart: one group, visited without deep recursion.
    std::vector<Soldier*> s;
    for (int i = 0; i < 400; ++i)
        s.push_back(Spawn("roman_legionary", Faction::Ally, {-40.0f + 0.2f * i, 0, -40.0f + 0.2f * i}));
    Run(0.05f);
    hub->_Ally->CreateArmyGroups();
    EXPECT_EQ(hub->_Ally->_Groups.size(), 1u);
    EXPECT_EQ(hub->_Ally->_Groups[0]->_Members.size(), 400u);
}

}  // namespace
