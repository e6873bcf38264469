// Editing what stands in the sandbox, with the pointer: the toolbar's modes and marks, moving,
// turning, scaling, raising and copying soldiers and scenery, deleting, and taking it all back
// with the undo.
#include "tests/game/sandbox/SandboxFixture.h"

#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"
#include "game/battle/ModeManager.h"
#include "engine/ui/Graphic.h"

#include <cmath>

namespace {

using Sandbox = SandboxFixture;
using Faction = GlobalEnums::Faction;
using EditMode = GlobalEnums::EditMode;

const char* const kLegionary = "SandboxItemButton_Soldier_Roman_Legionary";
const char* const kTribesman = "SandboxItemButton_Soldier_Barbarian_Tribesman";
constexpr float kRow = 10.0f;  // dry meadow on both sides of the river at x -32 and 30, mid-screen

float Yaw(const vx::Transform& t) {
    const vx::Vec3 f = t.GetForward();
    return vx::WrapAngle360(std::atan2(f.x, f.z) * vx::kRad2Deg);
}

class Editing : public SandboxFixture {
protected:
    // A placed scenery object of the nature panel at a ground point.
    Item* PlaceNature(const std::string& templateName, float x, float z) {
        Click("OpenSubmenuButton0");
        DragFrom("SandboxItemButton_" + templateName, Screen(x, z));
        std::vector<Item*> items = Placed<Item>();
        return items.empty() ? nullptr : items.back();
    }
    Soldier* PlaceLegionary(float x, float z) {
        Click("OpenAllyFactionButton");
        DragFrom(kLegionary, Screen(x, z));
        std::vector<Soldier*> soldiers = Placed<Soldier>();
        return soldiers.empty() ? nullptr : soldiers.back();
    }
    void Mode(const char* button) {
        if (!sandbox->_EditModeButtons->IsActiveSelf()) Click("EditModeButton");
        Click(button);
    }
    // Where a player presses a placed object: a little above its foot.
    vx::Vec2 On(const vx::GameObject& o, float lift = 0.8f) {
        return Screen(o.GetTransform().GetPosition() + vx::Vec3(0.0f, lift, 0.0f));
    }
};

TEST_F(Editing, TheToolbarShowsItsModesAndTheDeleteModeClosesTheEditRow) {
    Open("Scene_Sandbox");
    ASSERT_EQ(sandbox->_HighlightImages.size(), 7u);
    auto shown = [&](size_t k) { return sandbox->_HighlightImages[k]->IsActiveSelf(); };
    Click("EditModeButton");
    EXPECT_TRUE(sandbox->_EditModeButtons->IsActiveSelf());
    EXPECT_TRUE(shown(1));
    Click("SetEditModeButtonScale");
    EXPECT_EQ(sandbox->_ActualEditMode, EditMode::Scale);
    for (size_t k = 2; k <= 6; ++k) EXPECT_EQ(shown(k), k == 4) << k;

    // The delete toggle closes the row and puts the mode back to None.
    Click("DeleteSandboxItemButton");
    EXPECT_FALSE(sandbox->_ActivBuild);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(sandbox->_EditModeButtons->IsActiveSelf());
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(sandbox->_ActualEditMode, EditMode::None);
    for (size_t k = 2; k <= 6; ++k) EXPECT_FALSE(shown(k)) << k;

    // Opening the row from the delete mode goes back to building, with one click.
    auto clicks = [&] {
        int n = 0;
        for (vx::GameObject* o : scene->GetAllObjects()) n += !o->IsBeingDestroyed() && o->GetName() == "Sound_Click";
        return n;
    };
    const int before = clicks();
    hub->_AudioManager->_Click = vx::Template("Sound_Click");
    sandbox->EditMode();
    EXPECT_TRUE(sandbox->_ActivBuild);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(clicks(), before + 1);
}

TEST_F(Editing, MoveCarriesASoldierToTheReleaseAndItFacesItsSideAgain) {
    Open("Scene_Sandbox");
    Soldier* s = PlaceLegionary(-32.0f, kRow);
    ASSERT_NE(s, nullptr);
    s->GetTransform().SetRotation(vx::Euler(0.0f, 10.0f, 0.0f));  // turned away meanwhile
    const vx::Vec3 from = s->GetPosition();
    Mode("SetEditModeButtonMove");
    // The soldier keeps the grab offset: it moves as far as the ground under the pointer does
    // (give or take the few pixels before a press becomes a drag).
    const vx::Vec2 press = On(s->GetGameObject()), release = Screen(-40.0f, kRow - 6.0f);
    const vx::Vec3 shift = GroundUnder(release) - GroundUnder(press);
    Drag(press, release, 30);
    std::vector<Soldier*> soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 1u);
    const vx::Vec3 to = soldiers[0]->GetPosition();
    EXPECT_NEAR(to.x, from.x + shift.x, 1.2f);
    EXPECT_NEAR(to.z, from.z + shift.z, 1.2f);
    EXPECT_NEAR(to.y, GroundHeight(to.x, to.z), 0.1f);
    EXPECT_GT(vx::Distance(from, to), 5.0f);
    EXPECT_NEAR(Yaw(soldiers[0]->GetTransform()), 90.0f, 0.5f);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 1);
    EXPECT_EQ(sandbox->_ActualEditMode, EditMode::Move);  // the mode stays for the next one
    EXPECT_TRUE(hub->_CameraControls->_Control);

    // The undo puts it back where it stood.
    Click("UndoButton");
    Run(0.1f);
    soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 1u);
    EXPECT_LT(vx::Distance(soldiers[0]->GetPosition(), from), 1e-3f);
}

// Rotate turns by the pointer's horizontal movement: right turns it one way, left the other.
TEST_F(Editing, RotateScaleAndRaiseFollowThePointerAndTheUndoTakesThemBack) {
    Open("Scene_Sandbox");
    Item* rock = PlaceNature("Sandbox_Rock", -34.0f, kRow);
    ASSERT_NE(rock, nullptr);
    vx::Transform& t = rock->GetTransform();
    const vx::Quat start = t.GetRotation();
    const vx::Vec3 startPos = t.GetPosition();

    Mode("SetEditModeButtonRotate");
    const vx::Vec2 at = On(rock->GetGameObject(), 0.4f);
    Drag(at, at + vx::Vec2(30.0f, 0.0f), 10);
    // 30 pixels are 3 units of "Mouse X": -(3 x 600 x pi / 180) degrees about the own up axis.
    const float expected = -(3.0f * 600.0f * vx::kPi / 180.0f);
    EXPECT_NEAR(vx::Angle(t.GetRotation(), start), std::fabs(expected), 0.5f);
    EXPECT_NEAR(vx::DeltaAngle(Yaw(t), vx::WrapAngle360(vx::ToEuler(start).y + expected)), 0.0f, 0.5f);
    EXPECT_LT(vx::Distance(t.GetPosition(), startPos), 1e-4f);

    Mode("SetEditModeButtonScale");
    Drag(at, at - vx::Vec2(40.0f, 0.0f), 10);  // left grows
    const float grown = t.GetLocalScale().x;
    EXPECT_GT(grown, 1.0f);
    EXPECT_LE(grown, rock->_MaxScaleFactor + 0.1f);
    Drag(at, at + vx::Vec2(400.0f, 0.0f), 40);  // far right shrinks to the limit and no further
    Run(0.05f);
    EXPECT_NEAR(t.GetLocalScale().x, rock->_MinScaleFactor, 0.101f);
    EXPECT_GE(t.GetLocalScale().x, rock->_MinScaleFactor - 0.1f);
    Run(0.05f);
    EXPECT_GE(t.GetLocalScale().x, rock->_MinScaleFactor);  // held at the limit once checked

    Mode("SetEditModeButtonUpDown");
    const float y0 = t.GetPosition().y;
    Drag(On(rock->GetGameObject(), 0.2f), On(rock->GetGameObject(), 0.2f) + vx::Vec2(0.0f, 60.0f), 12);
    // 60 pixels up are 6 units of "Mouse Y", each raising 25 x 1/60 units.
    EXPECT_NEAR(t.GetPosition().y - y0, 6.0f * 25.0f / 60.0f, 0.05f);

    // Four undos: raise, two scalings, turn - back to the placed rock.
    for (int i = 0; i < 4; ++i) {
        sandbox->Undo();
        Run(0.05f);
    }
    EXPECT_LT(vx::Distance(t.GetPosition(), startPos), 1e-4f);
    EXPECT_NEAR(t.GetLocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(vx::Angle(t.GetRotation(), start), 0.0f, 0.05f);
}

TEST_F(Editing, ThePalisadeKeepsItsSizeInTheScaleMode) {
    Open("Scene_Sandbox");
    Click("OpenSubmenuButton3");
    DragFrom("SandboxItemButton_Sandbox_Palisade", Screen(-36.0f, kRow));
    std::vector<Item*> items = Placed<Item>();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->_NonScaleObject);
    Mode("SetEditModeButtonScale");
    const vx::Vec2 at = On(items[0]->GetGameObject(), 1.0f);
    Drag(at, at - vx::Vec2(60.0f, 0.0f), 10);
    EXPECT_EQ(items[0]->GetTransform().GetLocalScale(), vx::Vec3(1.0f));
}

// A copy is a new object where the drag is released; the original stays. A copied enemy
// makes the side of what is placed next the enemy's, until a faction panel is opened again.
TEST_F(Editing, CopyMakesANewOneAndCarriesTheSide) {
    Open("Scene_Sandbox");
    Click("OpenEnemyFactionButton");
    DragFrom(kTribesman, Screen(30.0f, kRow));
    ASSERT_EQ(Placed<Soldier>().size(), 1u);
    Soldier* original = Placed<Soldier>()[0];
    const vx::Vec3 at = original->GetPosition();
    Mode("SetEditModeButtonCopy");
    const vx::Vec2 press = On(original->GetGameObject()), release = Screen(vx::Vec3(38.0f, GroundHeight(38.0f, kRow) + 0.8f, kRow));
    const vx::Vec3 shift = GroundUnder(release) - GroundUnder(press);
    Drag(press, release, 30);
    std::vector<Soldier*> soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 2u);
    EXPECT_LT(vx::Distance(soldiers[0]->GetPosition(), at), 1e-4f);
    EXPECT_NEAR(soldiers[1]->GetPosition().x, at.x + shift.x, 1.2f);
    EXPECT_GT(soldiers[1]->GetPosition().x, at.x + 4.0f);
    EXPECT_EQ(soldiers[1]->_Faction, Faction::Enemy);
    EXPECT_NEAR(Yaw(soldiers[1]->GetTransform()), 270.0f, 0.5f);
    EXPECT_EQ(sandbox->_ActualFaction, Faction::Enemy);

    // A waypoint's copy keeps the greeting of the one it was copied from.
    Click("OpenSubmenuButton4");
    DragFrom("SandboxItemButton_Sandbox_Rallypoint", Screen(-36.0f, kRow));
    std::vector<Item*> flags = Placed<Item>();
    ASSERT_EQ(flags.size(), 1u);
    ASSERT_TRUE(flags[0]->_IsWaypoint);
    flags[0]->_CheckpointText = "Meet at the old oak";
    Mode("SetEditModeButtonCopy");
    Drag(On(flags[0]->GetGameObject(), 1.5f), Screen(vx::Vec3(-42.0f, GroundHeight(-42.0f, kRow) + 1.5f, kRow)), 12);
    flags = Placed<Item>();
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[1]->_CheckpointText, "Meet at the old oak");
}

TEST_F(Editing, TheDeleteModeRemovesWhatIsPressedAndTheUndoBringsItBack) {
    Open("Scene_Sandbox");
    Soldier* s = PlaceLegionary(-32.0f, kRow);
    Item* tree = PlaceNature("Sandbox_Oak", -44.0f, kRow);
    ASSERT_TRUE(s && tree);
    const vx::Vec3 soldierAt = s->GetPosition(), treeAt = tree->GetTransform().GetPosition();
    Click("DeleteSandboxItemButton");
    Tap(On(s->GetGameObject()));
    Tap(On(tree->GetGameObject(), 2.0f));
    Run(0.1f);
    EXPECT_TRUE(Placed<Soldier>().empty());
    EXPECT_TRUE(Placed<Item>().empty());
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 0);
    EXPECT_EQ(sandbox->ItemCount(), 0);
    EXPECT_EQ(sandbox->TotalCost(), 0);

    // Ctrl+Z, twice: the tree, then the soldier.
    for (int i = 0; i < 2; ++i) {
        Frame({vx::InputEvent::KeyDown(vx::Key::LeftControl)});
        Frame({vx::InputEvent::KeyDown(vx::Key::Z)});
        Frame({vx::InputEvent::KeyUp(vx::Key::Z), vx::InputEvent::KeyUp(vx::Key::LeftControl)});
    }
    Run(0.1f);
    ASSERT_EQ(Placed<Item>().size(), 1u);
    ASSERT_EQ(Placed<Soldier>().size(), 1u);
    EXPECT_LT(vx::Distance(Placed<Item>()[0]->GetTransform().GetPosition(), treeAt), 1e-4f);
    EXPECT_LT(vx::Distance(Placed<Soldier>()[0]->GetPosition(), soldierAt), 1e-4f);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 1);
    EXPECT_EQ(sandbox->ItemCount(), 1);
}

// The scale limits: exactly 1.5 is no limit; above it, one check brings it back and lets it
// only shrink in that frame.
TEST_F(Editing, TheScaleLimitsHoldFromTheFirstCheck) {
    Open("Scene_Sandbox");
    Item* rock = PlaceNature("Sandbox_Rock", -34.0f, kRow);
    ASSERT_NE(rock, nullptr);
    sandbox->SetEditMode(EditMode::Scale);
    rock->GetTransform().SetLocalScale(vx::Vec3(1.5f));
    Frame();
    EXPECT_FALSE(rock->_UpLimit);
    EXPECT_EQ(rock->GetTransform().GetLocalScale().x, 1.5f);
    rock->GetTransform().SetLocalScale(vx::Vec3(2.5f));
    Frame();
    EXPECT_TRUE(rock->_UpLimit);
    EXPECT_EQ(rock->GetTransform().GetLocalScale(), vx::Vec3(1.5f));
    rock->GetTransform().SetLocalScale(vx::Vec3(0.2f));
    Frame();
    EXPECT_TRUE(rock->_DownLimit);
    EXPECT_EQ(rock->GetTransform().GetLocalScale(), vx::Vec3(0.5f));
}

}  // namespace

namespace {

// A waypoint greets the player's soldiers that reach it in the battle: the notification shows
// its text and the waypoint goes. An enemy reaching one leaves it; a soldier put on one while
// building is no arrival.
TEST_F(Editing, AWaypointGreetsThePlayersSoldiersThatReachItInTheBattle) {
    Open("Scene_Sandbox");
    vx::GameObject* ours = PlaceFrom("OpenSubmenuButton4", "Sandbox_Rallypoint", -30.0f, kRow);
    vx::GameObject* theirs = PlaceFrom("OpenSubmenuButton4", "Sandbox_Holdhere", 32.0f, kRow + 6.0f);
    ASSERT_TRUE(ours && theirs);
    ours->GetComponent<Item>()->_CheckpointText = "The ford is ours";
    vx::GameObject* man = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -40.0f, kRow);
    vx::GameObject* foe = PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 40.0f, kRow + 6.0f);
    ASSERT_TRUE(man && foe);
    // Put on the waypoint while building: nothing.
    man->GetTransform().SetPosition(ours->GetTransform().GetPosition());
    Run(0.3f);
    EXPECT_TRUE(ours->IsActiveSelf());
    man->GetTransform().SetPosition(vx::Vec3(-40.0f, GroundHeight(-40.0f, kRow), kRow));
    Run(0.3f);

    Click("StartBattleButton");
    ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
    hub->_NotificationText->text = "";
    foe->GetTransform().SetPosition(theirs->GetTransform().GetPosition());
    Run(0.2f);
    EXPECT_TRUE(theirs->IsActiveSelf());
    EXPECT_EQ(hub->_NotificationText->text, "");
    man->GetTransform().SetPosition(ours->GetTransform().GetPosition());
    Run(0.2f);
    EXPECT_FALSE(ours->IsActiveSelf());
    EXPECT_EQ(hub->_NotificationText->text, "The ford is ours");
}

}  // namespace
namespace {

// A press on a soldier in an edit mode holds the camera for the edit; when it drags nothing,
// the release gives the camera back.
TEST_F(Editing, APressThatDragsNothingGivesTheCameraBack) {
    Open("Scene_Sandbox");
    Soldier* s = PlaceLegionary(-32.0f, kRow);
    ASSERT_NE(s, nullptr);
    Mode("SetEditModeButtonRotate");
    const vx::Vec2 at = On(s->GetGameObject());
    Frame({vx::InputEvent::PointerMove(at), vx::InputEvent::PointerDown(at)});
    EXPECT_FALSE(hub->_CameraControls->_Control);  // the press reached the soldier
    Frame({vx::InputEvent::PointerUp(at)});
    Frame();
    EXPECT_TRUE(hub->_CameraControls->_Control);
}

}  // namespace
