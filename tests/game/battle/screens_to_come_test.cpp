// Scenes without some of the screens: a scene in the sandbox mode without a sandbox controller
// deletes, turns and hands over no soldier; a battle in a scene without a tutorial and without
// information boxes goes its course - the steps its screens report reach nothing, the camera
// keeps its control and time keeps running.

#include "tests/game/battle/BattleFixture.h"

#include "engine/core/Time.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/deployment/LongClickButton.h"

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

using ScreensToCome = BattleFixture;

int CountSoldiers(vx::Scene& scene) {
    int n = 0;
    for (Soldier* s : scene.FindObjectsOfType<Soldier>())
        if (!s->GetGameObject().IsBeingDestroyed()) ++n;
    return n;
}

// In the sandbox mode the press and the drag on a soldier ask the sandbox controller for its
// delete mode and its edit tool; a scene without one answers "not deleting" and "no tool".
TEST_F(ScreensToCome, WithoutTheSandboxPressesAndDragsLeaveSoldiersAsTheyAre) {
    Soldier* s = Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Run(0.2f);
    SetMode(GameMode::Sandbox);
    CameraControls* camera = hub->_CameraControls.Get();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->_Control);
    const int soldiers = CountSoldiers(*scene);
    const vx::Vec3 facing = s->GetTransform().GetForward();
    const vx::Ref<Soldier> soldier = s;  // reads empty if the soldier is destroyed

    s->OnPointerDown(vx::PointerEvent{});
    vx::PointerEvent drag;
    drag.delta = {40.0f, 0.0f};
    s->OnDrag(drag);
    Run(0.1f);

    ASSERT_TRUE(soldier) << "deleted in a sandbox without a delete mode";
    EXPECT_TRUE(camera->_Control);               // no edit tool holds the camera
    EXPECT_EQ(CountSoldiers(*scene), soldiers);  // nothing copied or moved away
    EXPECT_LT(vx::Distance(soldier->GetTransform().GetForward(), facing), 1e-4f);  // not turned
}

// A battle from deployment to the question menu, through the tutorial's steps and the long
// press on a unit button, in a scene with neither a tutorial nor information boxes.
TEST_F(ScreensToCome, WithoutTutorialOrInformationBoxesABattleRunsItsCourse) {
    const int32_t gold = SavedValues::_Gold;
    SetMode(GameMode::Building);
    const vx::Ref<Soldier> own = Spawn("roman_legionary", Faction::Ally, {-10, 0, 0}, 90.0f);
    Soldier* foe = Spawn("barbarian_tribesman", Faction::Enemy, {40, 0, 0}, -90.0f);
    Run(0.1f);

    // The long press on a unit button asks for the unit's information box, which would stop
    // the game; without one time runs on.
    auto* button = scene->CreateObject("UnitButton")->AddComponent<LongClickButton>();
    button->_Ranks = own->_Rank;
    button->OnPointerDown(vx::PointerEvent{});
    Run(0.8f);
    EXPECT_GT(button->GetOpenCount(), 0);
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    button->OnPointerUp(vx::PointerEvent{});

    modes->StartBattle();  // tutorial step 7
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    hub->_Ally->GetBattleCommands()->SetCommandHoldPosition();  // tutorial step 9

    // The victory hides the pause menus; nothing stops time before the question menu.
    scene->Destroy(&foe->GetGameObject());
    Run(1.2f);
    ASSERT_TRUE(hub->_GameEnded);
    EXPECT_EQ(SavedValues::_Gold, gold + WinLossChecker::kVictoryGold);
    Run(2.2f);
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(own);  // the soldier fought on
}

}  // namespace
