// Once the battle is won or lost, under the victory or defeat banner, the order buttons (hidden
// with the battle screen) and the group drag order nobody: no soldier of either side changes
// its destination or its order, and neither side's order object changes.

#include "tests/game/screen/ScreenFixture.h"

#include "content/ui/BattleCanvas.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

#include <vector>

using Faction = GlobalEnums::Faction;
using Command = GlobalEnums::Command;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class BattleEndOrders : public ScreenFixture, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        vx::Input::State().Reset();
        ScreenFixture::TearDown();
    }

    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Hold(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }
    vx::Vec2 OnScreen(vx::Vec3 world) const {
        const vx::Vec3 p = modes->_RtsCamera->WorldToScreenPoint(world);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_TRUE(p.x > 0.0f && p.x < 1280.0f && p.y > 0.0f && p.y < 720.0f) << p.x << ", " << p.y;
        return {p.x, p.y};
    }
    vx::Vec2 OnScreen(const Soldier& s) const { return OnScreen(s.GetPosition() + vx::Vec3(0.0f, 1.4f, 0.0f)); }
    // Presses on a soldier and drags to a point of the ground; `release` lets go there.
    void DragFrom(const Soldier& s, vx::Vec3 ground, bool release = true) {
        const vx::Vec2 from = OnScreen(s), to = OnScreen(ground);
        Frame({vx::InputEvent::PointerDown(from)});
        for (int i = 1; i <= 5; ++i) Frame({vx::InputEvent::PointerMove(from + (to - from) * (float(i) / 5.0f))});
        if (release) Frame({vx::InputEvent::PointerUp(to)});
    }

    // What an order could change.
    struct Orders {
        std::vector<vx::Vec3> destinations;
        std::vector<bool> offense;
        std::vector<bool> groupCommand;
        std::vector<Command> combat;
        Command ownSide = Command::HoldPosition, otherSide = Command::HoldPosition;
    };
    Orders Snapshot() const {
        Orders o;
        for (FactionController* side : {hub->_Ally.Get(), hub->_Enemy.Get()})
            for (const vx::Ref<Soldier>& ref : side->_FactionSoldiers)
                if (Soldier* s = ref.Get()) {
                    o.destinations.push_back(s->GetDestination());
                    o.offense.push_back(s->_ComandOffense);
                    o.groupCommand.push_back(s->_GroupCommand);
                    o.combat.push_back(s->_SoldierCombat ? s->_SoldierCombat->_ActualCommand : Command::HoldPosition);
                }
        o.ownSide = hub->_Ally->GetBattleCommands()->_ActualCommand;
        o.otherSide = hub->_Enemy->GetBattleCommands()->_ActualCommand;
        return o;
    }
    void ExpectUnchanged(const Orders& before) const {
        const Orders now = Snapshot();
        ASSERT_EQ(now.destinations.size(), before.destinations.size());
        for (size_t i = 0; i < now.destinations.size(); ++i) {
            SCOPED_TRACE("soldier " + std::to_string(i));
            EXPECT_LT(vx::Distance(now.destinations[i], before.destinations[i]), 1e-3f);
            EXPECT_EQ(now.offense[i], before.offense[i]);
            EXPECT_EQ(now.groupCommand[i], before.groupCommand[i]);
            EXPECT_EQ(now.combat[i], before.combat[i]);
        }
        EXPECT_EQ(now.ownSide, before.ownSide);
        EXPECT_EQ(now.otherSide, before.otherSide);
    }
    void Kill(const std::vector<Soldier*>& soldiers) {
        for (Soldier* s : soldiers) s->TakeDamage(100000);
    }
};

TEST_P(BattleEndOrders, OrderButtonsAndGroupDragsOrderNobodyAfterTheEnd) {
    const bool victory = GetParam();
    vx::Camera::SetScreenSize(1280, 720);
    vx::Input::State().Reset();
    vx::Input::State().SetScreenSize(1280, 720);
    // Two lines 70 units apart: beyond sight, so nobody walks on their own.
    std::vector<Soldier*> allies, enemies;
    for (int i = 0; i < 3; ++i) {
        allies.push_back(Spawn("roman_legionary", Faction::Ally, {-30.0f, 0.0f, -2.0f + 2.0f * i}, 90.0f));
        enemies.push_back(Spawn("barbarian_tribesman", Faction::Enemy, {40.0f, 0.0f, -2.0f + 2.0f * i}, -90.0f));
    }
    Hold(0.1f);
    modes->StartBattle();
    Hold(0.3f);  // the groups' member offsets
    Soldier* own = allies[1];
    ASSERT_NE(own->_MyGroup, nullptr);

    // While the battle runs a drag sends the group: the drag reaches the soldiers and the ground.
    const vx::Vec3 firstPoint(-30.0f, 0.0f, 15.0f);
    DragFrom(*own, firstPoint);
    ASSERT_LT(vx::Distance(own->GetDestination(), firstPoint - own->_GroupMemberOffset), 1.0f);
    ASSERT_TRUE(own->_GroupCommand);
    Hold(0.2f);

    // The end comes while the player holds a group for a drag (a victory) or with the whole
    // army fallen (a defeat).
    const vx::Vec3 secondPoint(-20.0f, 0.0f, -15.0f);
    if (victory) {
        DragFrom(*own, secondPoint, false);
        ASSERT_EQ(hub->_Ally->_SelectedGroup, own->_MyGroup);
        Kill(enemies);
    } else {
        Kill(allies);
    }
    Hold(1.2f);
    ASSERT_TRUE(IsShown(victory ? content::kVictoryBanner : content::kDefeatBanner));
    const Orders before = Snapshot();
    ASSERT_FALSE(before.destinations.empty());

    if (victory) {
        // The held drag is let go on the ground, then a new one is tried.
        Frame({vx::InputEvent::PointerUp(OnScreen(secondPoint))});
        EXPECT_FALSE(hub->_Ally->_SelectedGroup);
        hub->_Ally->_LastHit = vx::ObjectRef();
        DragFrom(*own, secondPoint + vx::Vec3(0.0f, 0.0f, 5.0f), false);
        EXPECT_EQ(hub->_Ally->_LastHit.Get(), &own->GetGameObject()) << "the press did not reach the soldier";
        EXPECT_FALSE(hub->_Ally->_SelectedGroup);
        EXPECT_FALSE(hub->_MovingGroup) << "no group-move line after the end";
        Frame({vx::InputEvent::PointerUp(OnScreen(secondPoint + vx::Vec3(0.0f, 0.0f, 5.0f)))});
    }
    // The battle's end hides the order buttons with the battle screen; pressed all the same
    // (their listeners run), they order nobody.
    for (const char* button : {content::kAttackButton, content::kHoldButton, content::kFallBackButton}) {
        EXPECT_FALSE(IsShown(button)) << button;
        vx::GameObject* o = scene->FindIncludingInactive(button);
        ASSERT_NE(o, nullptr) << button;
        o->GetComponent<vx::Button>()->Press();
    }
    // Also when reached by name, as a script may bind them.
    BattleCommands* orders = hub->_Ally->GetBattleCommands();
    for (const char* op : {"SetCommandOffensiveUserEvent", "SetCommandHoldPosition", "SetCommandDefensiveUserEvent",
                           "ReactionToOffensive", "ReactionToDefensive"})
        EXPECT_TRUE(orders->CallOperation(op)) << op;
    ExpectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(BattleEnd, BattleEndOrders, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Victory" : "Defeat"; });

}  // namespace
