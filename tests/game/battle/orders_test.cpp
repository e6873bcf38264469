// Side-wide orders and group drags: attack, hold, fall back, the enemy's offensive, the level
// command, and the release of a dragged group on a point of the field.

#include "tests/game/battle/BattleFixture.h"

#include "content/templates/SoldierTemplates.h"
#include "engine/input/Input.h"
#include "engine/nav/Nav.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;
using Command = GlobalEnums::Command;

namespace {

using Orders = BattleFixture;

vx::Vec3 Destination(Soldier* s) { return s->_Agent->GetDestination(); }

TEST_F(Orders, AttackHoldAndFallBack) {
    SetMode(GameMode::Strategy);
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {-30, 0, 0}, 90.0f);
    Soldier* b = Spawn("roman_legionary", Faction::Ally, {-30, 0, 4}, 90.0f);
    Soldier* e = Spawn("barbarian_tribesman", Faction::Enemy, {30, 0, 0}, -90.0f);
    // Once they stand: up to 0.2 s after it is made a soldier's agent is put back onto the mesh,
    // which drops its path, and an order given before that waits for the soldier's next re-plan.
    Run(0.25f);
    BattleCommands* own = hub->_Ally->GetBattleCommands();
    ASSERT_NE(own, nullptr);

    own->SetCommandOffensiveUserEvent();
    for (Soldier* s : {a, b}) {
        EXPECT_TRUE(s->_ComandOffense);
        EXPECT_LT(vx::Distance(Destination(s), e->GetPosition()), 0.5f);
    }
    EXPECT_EQ(own->_ActualCommand, Command::HoldPosition);  // the attack button leaves it
    Run(1.0f);
    // On the way at once: each has walked most of what a second at its speed covers.
    for (Soldier* s : {a, b}) EXPECT_GT(s->GetPosition().x, -30.0f + 0.8f * s->_Agent->GetSpeed());

    own->SetCommandDefensiveUserEvent();
    EXPECT_EQ(own->_ActualCommand, Command::Defense);
    EXPECT_FALSE(a->_ComandOffense);
    EXPECT_LT(vx::Distance(Destination(a), a->_UnitStartPosition), 0.5f);

    own->SetCommandHoldPosition();
    EXPECT_EQ(own->_ActualCommand, Command::HoldPosition);
    EXPECT_EQ(hub->_Enemy->GetBattleCommands()->_ActualCommand, Command::HoldPosition);
    EXPECT_LT(vx::Distance(Destination(a), a->GetPosition()), 0.5f);
    EXPECT_LT(vx::Distance(Destination(e), e->GetPosition()), 0.5f);
}

TEST_F(Orders, TheEnemyOffensiveWidensSightAndTheLevelCommandGivesIt) {
    SetMode(GameMode::Strategy);
    Soldier* e1 = Spawn("barbarian_tribesman", Faction::Enemy, {30, 0, 0});
    Soldier* ally = Spawn("roman_legionary", Faction::Ally, {-30, 0, 0});
    Run(0.05f);
    hub->_Enemy->GetBattleCommands()->SetEnemyOffense();
    EXPECT_FLOAT_EQ(e1->_Range, 1000.0f);
    EXPECT_FLOAT_EQ(ally->_Range, 60.0f);

    vx::GameObject* o = scene->CreateObject("LevelCommand");
    auto* lc = o->AddComponent<LevelCommand>();
    lc->_Command = LevelCommand::Command::Offense;
    Soldier* e2 = Spawn("barbarian_tribesman", Faction::Enemy, {35, 0, 0});
    Run(0.3f);
    EXPECT_FLOAT_EQ(e2->_Range, 60.0f);
    Run(0.4f);
    EXPECT_FLOAT_EQ(e2->_Range, 1000.0f);
}

TEST_F(Orders, InFightSoldiersOfAnAttackingSidePush) {
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Run(0.05f);
    a->_SoldierCombat->UpdateCommand(Command::InFight);
    BattleCommands* own = hub->_Ally->GetBattleCommands();
    own->SetCommandInFight();
    EXPECT_EQ(a->_SoldierCombat->_ActualCommand, Command::InFight);
    own->_ActualCommand = Command::Offense;
    own->UpdateCommands();
    EXPECT_EQ(a->_SoldierCombat->_ActualCommand, Command::Push);
}

TEST_F(Orders, ADraggedGroupKeepsItsShapeAndNearReleasesGiveNoOrder) {
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {-10, 0, -2});
    Soldier* b = Spawn("roman_legionary", Faction::Ally, {-10, 0, 2});
    Run(0.05f);
    FactionController* ally = hub->_Ally.Get();
    ally->CreateArmyGroups();
    Run(0.2f);
    SetMode(GameMode::Strategy);
    ASSERT_EQ(a->_MyGroup, b->_MyGroup);

    // Press on a soldier: the group is selected and its selection shown.
    a->OnPointerDown(vx::PointerEvent{});
    ASSERT_EQ(ally->_SelectedGroup, a->_MyGroup);
    EXPECT_TRUE(b->_SelectionParticle->IsActiveSelf());
    EXPECT_TRUE(hub->_MovingGroup);

    // Released on the other soldier, 4 units from where the press was: no order, no marker.
    const vx::Vec3 before = Destination(b);
    ally->ReleaseSelectedGroupAt(&b->GetGameObject(), b->GetPosition());
    EXPECT_EQ(Destination(b), before);
    EXPECT_EQ(CountObjects(content::kMarkerTemplate), 0);

    // Released on the ground (whose origin is far away): the group walks there in shape.
    vx::GameObject* ground = scene->Find("Terrain");
    ASSERT_NE(ground, nullptr);
    const vx::Vec3 target(20.0f, 0.0f, 10.0f);
    ally->ReleaseSelectedGroupAt(ground, target);
    EXPECT_LT(vx::Distance(Destination(a), target - a->_GroupMemberOffset), 0.6f);
    EXPECT_LT(vx::Distance(Destination(b), target - b->_GroupMemberOffset), 0.6f);
    EXPECT_TRUE(a->_GroupCommand);
    EXPECT_EQ(CountObjects(content::kMarkerTemplate), 1);
    Run(3.2f);
    EXPECT_FALSE(a->_GroupCommand);  // cleared 3 s after the order
}

// The drag of a group, through the pointer: while the pointer moves the line runs from the
// group's centre to the ground under the pointer; the release sends the group to that point,
// in shape, and hides the line - one owner, one ray, in one frame.
TEST_F(Orders, ReleasingADragSendsTheGroupUnderThePointerAndHidesTheLine) {
    struct InputReset {
        ~InputReset() { vx::Input::State().Reset(); }
    } inputReset;
    auto frame = [&](std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
    };
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {-10, 0, -2});
    Soldier* b = Spawn("roman_legionary", Faction::Ally, {-10, 0, 2});
    Run(0.05f);
    for (Soldier* s : {a, b}) s->MakeSoldierClickable(true);  // as the battle's start does
    hub->_Ally->CreateArmyGroups();
    Run(0.2f);
    SetMode(GameMode::Strategy);
    ASSERT_EQ(a->_MyGroup, b->_MyGroup);
    vx::Camera::SetScreenSize(1280, 720);
    const vx::Camera* camera = modes->_RtsCamera.Get();
    vx::LineRenderer* line = hub->_LineRenderer.Get();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(line, nullptr);

    const vx::Vec3 target(15.0f, 0.0f, 6.0f);  // flat ground, far from the press
    const vx::Vec3 onScreen = camera->WorldToScreenPoint(target);
    ASSERT_GT(onScreen.z, 0.0f) << "the target is behind the camera";
    const vx::Vec2 pointer(onScreen.x, onScreen.y);

    // The press on a soldier, as the pointer gives it.
    const vx::Vec3 soldierOnScreen = camera->WorldToScreenPoint(a->GetPosition() + vx::Vec3(0.0f, 1.4f, 0.0f));
    const vx::Vec2 press(soldierOnScreen.x, soldierOnScreen.y);
    frame({vx::InputEvent::PointerMove(press), vx::InputEvent::PointerDown(press)});
    ASSERT_TRUE(hub->_MovingGroup) << "the press did not reach the soldier";
    EXPECT_TRUE(line->visible);
    frame({vx::InputEvent::PointerMove(pointer)});
    EXPECT_LT(vx::Distance(line->end, target + vx::Vec3(0.0f, 2.0f, 0.0f)), 0.3f);
    EXPECT_TRUE(line->visible);

    frame({vx::InputEvent::PointerUp(pointer)});
    EXPECT_FALSE(hub->_MovingGroup);
    EXPECT_FALSE(line->visible);
    EXPECT_EQ(hub->_Ally->_SelectedGroup, nullptr);
    for (Soldier* s : {a, b}) {
        EXPECT_LT(vx::Distance(Destination(s), target - s->_GroupMemberOffset), 0.6f);
        EXPECT_TRUE(s->_GroupCommand);
    }
    EXPECT_EQ(CountObjects(content::kMarkerTemplate), 1);

    // The release is handled once: the next frames give no second order, and the line stays hidden.
    frame();
    EXPECT_EQ(CountObjects(content::kMarkerTemplate), 1);
    EXPECT_FALSE(line->visible);
}

TEST_F(Orders, SelectingAGroupDropsDeadMembersFromItsFront) {
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* b = Spawn("roman_legionary", Faction::Ally, {3, 0, 0});
    Run(0.05f);
    hub->_Ally->CreateArmyGroups();
    auto group = a->_MyGroup;
    ASSERT_EQ(group->_Members.size(), 2u);
    scene->Destroy(&a->GetGameObject());
    Run(0.05f);
    hub->_Ally->SelectGroupVisual(group, true);
    ASSERT_EQ(group->_Members.size(), 1u);
    EXPECT_EQ(group->_Members.front().Get(), b);
}

TEST_F(Orders, OnlyAQuickSecondPressOnAnOwnSoldierInTheBattleTakesItOver) {
    Soldier* own = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Soldier* foe = Spawn("barbarian_tribesman", Faction::Enemy, {40, 0, 0});
    Run(0.05f);
    SetMode(GameMode::Strategy);
    struct Case {
        const char* name;
        Soldier* soldier;
        GameMode mode;
        float gap;  // seconds between the presses
        bool takesOver;
    };
    const Case cases[] = {
        {"quick double press", own, GameMode::Strategy, 0.2f, true},
        {"presses 0.45 s apart", own, GameMode::Strategy, 0.45f, false},
        {"enemy soldier", foe, GameMode::Strategy, 0.2f, false},
        {"during deployment", own, GameMode::Building, 0.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMode(c.mode);
        c.soldier->CancelInvoke("ChangeIntoSoldier");
        c.soldier->_Clicked = false;
        c.soldier->_ClickTimer = 0.0f;
        c.soldier->OnPointerDown(vx::PointerEvent{});
        EXPECT_TRUE(c.soldier->_Clicked);
        Run(c.gap);
        c.soldier->OnPointerDown(vx::PointerEvent{});
        EXPECT_EQ(c.soldier->IsInvoking("ChangeIntoSoldier"), c.takesOver);
        c.soldier->CancelInvoke("ChangeIntoSoldier");
        Run(0.5f);
        EXPECT_FALSE(c.soldier->_Clicked);  // the press expires after 0.4 s
    }
}

}  // namespace
