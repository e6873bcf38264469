#include "BattleSceneFixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchControls.h"
#include "game/cameras/CameraControls.h"

#include <tuple>

using GameMode = GlobalEnums::GameMode;
using Faction = GlobalEnums::Faction;
using Rank = GlobalEnums::Rank;

namespace {

class ModeManagerTest : public gctest::BattleScene {};

struct BonusCase {
    int32_t faction;     // SavedValues::_Faction: 1 reads the Us levels, 0 the Uk levels
    int32_t usLevel;
    int32_t ukLevel;
    int32_t baseHealth;
    int32_t baseDamage;
    int32_t health;      // expected
    int32_t damage;
};

}  // namespace

// Deployed soldiers get 10 health and 5 damage per unit level above 1, from the levels of the
// side being played; a unit type without damage of its own gets no damage bonus.
TEST_F(ModeManagerTest, CreateSoldierAddsTheUnitLevelBonusesOfThePlayedSide) {
    const BonusCase cases[] = {
        {1, 1, 5, 100, 20, 100, 20},  // level 1: no bonus
        {1, 3, 1, 100, 20, 120, 30},  // Us side at level 3
        {0, 3, 4, 100, 20, 130, 35},  // Uk side at level 4 (the Us level is ignored)
        {1, 6, 1, 80, 0, 130, 0},     // no damage of its own: health bonus only
    };
    Build();
    Run(0.05f);
    for (const BonusCase& c : cases) {
        SavedValues::_Faction = c.faction;
        SavedValues::_UsUnitLevels[static_cast<size_t>(Rank::Archer)] = c.usLevel;
        SavedValues::_UkUnitLevels[static_cast<size_t>(Rank::Archer)] = c.ukLevel;
        Ranks& unit = gctest::MakeUnit(units, "gc_bonus_" + std::to_string(units.size()), Rank::Archer, c.baseHealth,
                                       c.baseDamage);
        vx::GameObject* slot = scene->CreateObject("Slot");
        slot->GetTransform().SetPosition({4.0f, 0.0f, -2.0f});
        Soldier* s = modes->CreateSoldier(unit, &slot->GetTransform(), 3, 7, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->_Health, c.health);
        EXPECT_EQ(s->_MaxHealth, c.health);
        EXPECT_EQ(s->_Damage, c.damage);
        EXPECT_EQ(ModeManager::HealthBonusOfUnitLevel(unit), c.health - c.baseHealth);
        EXPECT_EQ(ModeManager::DamageBonusOfUnitLevel(unit), c.damage - c.baseDamage);
        EXPECT_EQ(s->_Column, 3);
        EXPECT_EQ(s->_Row, 7);
        EXPECT_EQ(s->_Faction, Faction::Ally);
        // At the slot, facing +X.
        EXPECT_NEAR(vx::Distance(s->GetTransform().GetPosition(), {4.0f, 0.0f, -2.0f}), 0.0f, 1e-5f);
        EXPECT_NEAR(vx::Distance(s->GetTransform().GetForward(), vx::Vec3s::Right), 0.0f, 1e-5f);
    }
}

// During the tutorial the battle starts only with more than four own soldiers, but pressing
// the button already makes the deployed soldiers grouped; the sandbox always starts.
TEST_F(ModeManagerTest, StartBattleNeedsFiveSoldiersDuringTheTutorial) {
    Ranks& unit = gctest::MakeUnit(units, "gc_start", Rank::Peasant, 100, 20);
    for (const bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "sandbox" : "campaign");
        Build(sandbox);
        Run(0.05f);
        ASSERT_EQ(modes->_GameMode, sandbox ? GameMode::Sandbox : GameMode::Building);
        SavedValues::_IsTutorialEnded = 0;
        for (int i = 0; i < 4; ++i) modes->CreateSoldierAt(unit, {float(i) * 2.0f, 0.0f, 0.0f}, i, 0, nullptr);
        Run(0.2f);  // the soldiers register 0.02 s after they start (0.1 s in the sandbox)
        ASSERT_EQ(ally->_FactionSoldiers.size(), 4u);
        EXPECT_EQ(modes->SoldiersNeededToStart(), sandbox ? 0 : 1);
        EXPECT_EQ(modes->CanStartBattle(), sandbox);

        modes->StartBattle();
        EXPECT_EQ(modes->_GameMode, sandbox ? GameMode::Strategy : GameMode::Building);
        for (const auto& s : ally->_FactionSoldiers) EXPECT_TRUE(s->_HaveGroup);
        if (sandbox) continue;

        // A fifth soldier deployed afterwards (away from the grouped ones) lets the battle start
        // on the next press and forms a group of its own.
        modes->CreateSoldierAt(unit, {30.0f, 0.0f, 0.0f}, 4, 0, nullptr);
        Run(0.1f);
        EXPECT_EQ(modes->SoldiersNeededToStart(), 0);
        modes->StartBattle();
        EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
        EXPECT_FALSE(modes->CanStartBattle());  // no second start
        EXPECT_TRUE(ally->_FactionSoldiers.back()->_HaveGroup);
        EXPECT_NE(ally->_FactionSoldiers.back()->_MyGroup, ally->_FactionSoldiers.front()->_MyGroup);
    }
}

// Mode switches work in a scene that has none of the canvases, cameras or controls wired,
// honour their preconditions, and show and hide the canvases that exist.
TEST_F(ModeManagerTest, ModeSwitchesSkipMissingObjects) {
    Build();
    Run(0.05f);
    modes->ChangeToFps();  // only from Strategy
    EXPECT_EQ(modes->_GameMode, GameMode::Building);
    modes->ChangeToRts();  // only from Fps
    EXPECT_EQ(modes->_GameMode, GameMode::Building);
    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();  // no grid, no canvases, no sound table
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    modes->ChangeToFps();
    EXPECT_EQ(modes->_GameMode, GameMode::Fps);
    modes->EscapeFpsMode();  // no first-person character to turn back
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);

    // With canvases wired, each mode shows its own.
    vx::GameObject* rts = scene->CreateObject("RtsCanvas");
    vx::GameObject* fps = scene->CreateObject("FpsCanvas");
    fps->SetActive(false);
    modes->_RtsCanvas = rts->GetRef();
    modes->_FpsCanvas = fps->GetRef();
    modes->ChangeToFps();
    EXPECT_FALSE(rts->IsActiveSelf());
    EXPECT_TRUE(fps->IsActiveSelf());
    hub->_GameEnded = true;  // after the battle the strategy canvas stays hidden
    modes->ChangeToRts();
    EXPECT_FALSE(rts->IsActiveSelf());
    EXPECT_FALSE(fps->IsActiveSelf());
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
}

// First person switches the strategy camera's whole object off, and the strategy view switches
// it on again, so that the camera's controls stop meanwhile and their on-enable step runs on the
// way back. Leaving first person gives the camera its control back, even with no character to
// turn back into a soldier.
TEST_F(ModeManagerTest, FirstPersonSwitchesTheStrategyCameraObject) {
    Build();
    vx::GameObject* cameraObject = scene->CreateObject("StrategyCamera");
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    auto* controls = cameraObject->AddComponent<CameraControls>();
    controls->_Camera = camera;
    modes->_RtsCamera = camera;
    hub->_CameraControls = controls;
    Run(0.3f);
    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);

    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "leaving by Escape" : "ChangeToRts");
        modes->ChangeToFps();
        ASSERT_EQ(modes->_GameMode, GameMode::Fps);
        EXPECT_FALSE(cameraObject->IsActiveSelf());
        EXPECT_FALSE(controls->IsActiveAndEnabled());
        // Meanwhile the camera was moved and the strategy view's state went stale.
        cameraObject->GetTransform().SetPosition({5.0f, 37.0f, -20.0f});
        controls->_ActualDesiredY = 0.0f;
        SavedValues::_IsProEditing = true;
        controls->_Control = false;
        Run(0.05f);

        if (byEscape) modes->EscapeFpsMode();  // no first-person character exists
        else modes->ChangeToRts();
        EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
        EXPECT_TRUE(cameraObject->IsActiveSelf());
        EXPECT_TRUE(controls->IsActiveAndEnabled());
        EXPECT_TRUE(camera->IsActiveAndEnabled());
        // The camera's on-enable step ran.
        EXPECT_FALSE(SavedValues::_IsProEditing);
        EXPECT_FLOAT_EQ(controls->_ActualDesiredY, 37.0f);
        // Only leaving first person hands the pointer back to the camera.
        EXPECT_EQ(controls->_Control, byEscape);
    }
}

// Taking a soldier over and leaving again: the character stands 2.5 units above, joins the
// group and the side; leaving puts an ordinary soldier 3 units below the character with the
// character's health and damage and the record's health as maximum.
TEST_F(ModeManagerTest, FirstPersonCharacterComesAndGoes) {
    Ranks& unit = gctest::MakeUnit(units, "gc_fps", Rank::Knight, 200, 40);
    Build();
    Run(0.05f);
    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();
    vx::GameObject* place = scene->CreateObject("Place");
    place->GetTransform().SetPosition({10.0f, 0.0f, 5.0f});
    auto group = ally->CreateGroup();
    modes->CreateFpsCharacter(unit._TemplateForFPS, 77, 33, &place->GetTransform(), group, {1.0f, 0.0f, 2.0f});
    Soldier_FPS* character = modes->_PlayingFpsCharacter.Get();
    ASSERT_NE(character, nullptr);
    EXPECT_NEAR(vx::Distance(character->GetTransform().GetPosition(), {10.0f, 2.5f, 5.0f}), 0.0f, 1e-5f);
    EXPECT_EQ(character->_Health, 77);
    EXPECT_EQ(character->_Damage, 33);
    EXPECT_TRUE(character->_IsFPShands);
    EXPECT_EQ(character->_MyGroup, group);
    EXPECT_EQ(SavedValues::_FpsSoldierIndex, static_cast<int32_t>(Rank::Knight));
    ASSERT_EQ(ally->_FactionSoldiers.size(), 1u);  // registered at once through its group
    modes->ChangeToFps();
    Run(0.05f);

    modes->EscapeFpsMode();
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    Run(0.05f);  // the character's object goes at the end of the frame
    EXPECT_FALSE(modes->_PlayingFpsCharacter);
    ASSERT_EQ(ally->_FactionSoldiers.size(), 1u);
    Soldier* back = ally->_FactionSoldiers.front().Get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<Soldier_FPS*>(back), nullptr);
    EXPECT_NEAR(vx::Distance(back->GetTransform().GetPosition(), {10.0f, -0.5f, 5.0f}), 0.0f, 1e-5f);
    EXPECT_EQ(back->_Health, 77);
    EXPECT_EQ(back->_Damage, 33);
    EXPECT_EQ(back->_MaxHealth, 200);
    EXPECT_EQ(back->_MyGroup, group);
    EXPECT_FALSE(back->_IsFPShands);
}

// Two deaths of the first-person character within 0.5 s leave one corpse; after the latch
// has cleared, the next death leaves another.
TEST_F(ModeManagerTest, OneCorpsePerHalfSecond) {
    Ranks& unit = gctest::MakeUnit(units, "gc_corpse", Rank::Peasant, 100, 20);
    Build();
    Run(0.05f);
    vx::GameObject* place = scene->CreateObject("Place");
    modes->CreateFpsCharacter(unit._TemplateForFPS, 50, 20, &place->GetTransform(), ally->CreateGroup(), {});
    ASSERT_TRUE(modes->_PlayingFpsCharacter);
    auto corpses = [&] {
        int n = 0;
        // Soldiers made for the player's side are named AllySoldier<n>.
        for (vx::GameObject* o : scene->GetAllObjects())
            n += o->GetName().rfind("AllySoldier", 0) == 0 && !o->IsBeingDestroyed();
        return n;
    };
    modes->FPShandsDie(&place->GetTransform());
    modes->FPShandsDie(&place->GetTransform());
    Run(0.3f);
    modes->FPShandsDie(&place->GetTransform());
    EXPECT_EQ(corpses(), 1);
    Run(0.3f);  // more than 0.5 s since the first death
    modes->FPShandsDie(&place->GetTransform());
    EXPECT_EQ(corpses(), 2);
}

// After a sandbox battle the sandbox is reloaded from the auto-save; from the sandbox's own
// placement mode the named scene choice stays.
TEST_F(ModeManagerTest, BackToSandboxModeAsksForTheAutoSaveAfterABattle) {
    Build(true);
    Run(0.05f);
    SavedValues::_LoadSandboxScene = "MyFort";
    modes->BackToSandboxMode();
    EXPECT_FALSE(SavedValues::_LoadAutoSave);
    EXPECT_EQ(SavedValues::_LoadSandboxScene, "MyFort");

    modes->StartBattle();
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    modes->BackToSandboxMode();
    EXPECT_TRUE(SavedValues::_LoadAutoSave);
    EXPECT_FALSE(SavedValues::_LoadSandboxScene.has_value());
}

// The Escape key leaves first person, but only in first person and only while the game runs.
TEST_F(ModeManagerTest, EscapeLeavesFirstPersonWhileTheBattleRuns) {
    Build();
    Run(0.05f);
    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();
    auto press = [&] {
        const vx::InputEvent down = vx::InputEvent::KeyDown(vx::Key::Escape);
        vx::Input::State().BeginFrame({&down, 1}, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
        const vx::InputEvent up = vx::InputEvent::KeyUp(vx::Key::Escape);
        vx::Input::State().BeginFrame({&up, 1}, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
    };
    press();  // in the strategy view: nothing
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    modes->ChangeToFps();
    press();
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    modes->ChangeToFps();
    hub->_GameEnded = true;
    press();  // after the battle's end: nothing
    EXPECT_EQ(modes->_GameMode, GameMode::Fps);
    vx::Input::State().Reset();
}

// Entering first person returns the on-screen joystick to rest, unless the game has ended.
TEST_F(ModeManagerTest, FirstPersonStartsWithTheControlsAtRest) {
    Build();
    vx::GameObject* stick = scene->CreateObject("Joystick");
    stick->AddComponent<vx::RectTransform>();
    auto* joystick = stick->AddComponent<vx::Joystick>();
    modes->_Joystick = stick->GetRef();
    Run(0.05f);
    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();
    auto push = [&] {
        vx::PointerEvent e;
        e.position = {900.0f, 900.0f};
        e.pointerId = 1;
        joystick->OnPointerDown(e);
    };
    push();
    ASSERT_NE(joystick->GetValue(), vx::Vec2(0.0f));
    modes->ChangeToFps();
    EXPECT_EQ(joystick->GetValue(), vx::Vec2(0.0f));

    modes->ChangeToRts();
    hub->_GameEnded = true;
    push();
    modes->ControlAllReset();  // after the end the controls are left alone
    EXPECT_NE(joystick->GetValue(), vx::Vec2(0.0f));
}

// Crew members of the first-person cannon: during deployment with the unit-level health, in
// battle with half the stored health of a living crew member, and nothing otherwise.
TEST_F(ModeManagerTest, CannonCrewMembers) {
    Ranks& crew = gctest::MakeUnit(units, "gc_crew", Rank::Peasant, 100, 20);
    Ranks& gun = gctest::MakeUnit(units, "gc_gun", Rank::Cannon, 300, 90);
    SavedValues::_UsUnitLevels[size_t(Rank::Peasant)] = 2;
    Build();
    Run(0.05f);
    vx::GameObject* place = scene->CreateObject("Place");
    Soldier* deployed = modes->CreateSoldier(crew, &place->GetTransform(), 1);
    ASSERT_NE(deployed, nullptr);
    EXPECT_EQ(deployed->_Health, 110);
    EXPECT_EQ(deployed->_MaxHealth, 110);
    EXPECT_EQ(deployed->_Damage, 25);

    SavedValues::_IsTutorialEnded = 1;
    modes->StartBattle();
    EXPECT_EQ(modes->CreateSoldier(crew, &place->GetTransform(), 1), nullptr);  // no cannon yet
    modes->CreateFpsCharacter(gun._TemplateForFPS, 300, 90, &place->GetTransform(), ally->CreateGroup(), {});
    Soldier_FPS* cannon = modes->_PlayingFpsCharacter.Get();
    ASSERT_NE(cannon, nullptr);
    cannon->_Cannoneer1Health = 81;
    cannon->_Cannoneer2Health = 60;
    cannon->_Cannoner2Alive = false;
    Soldier* first = modes->CreateSoldier(crew, &place->GetTransform(), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->_Health, 40);  // 81 / 2, truncated
    EXPECT_EQ(first->_MaxHealth, 110);
    EXPECT_EQ(first->_Faction, Faction::Ally);
    EXPECT_EQ(modes->CreateSoldier(crew, &place->GetTransform(), 2), nullptr);  // that one died
    EXPECT_EQ(modes->CreateSoldier(crew, &place->GetTransform(), 3), nullptr);  // no such member
}
