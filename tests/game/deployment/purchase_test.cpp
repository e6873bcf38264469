// Deployment purchases: unit buttons, taps, the budget, grey icons, delete mode and the paint
// gesture.
#include "DeploymentFixture.h"
#include "game/frontend/TutorialController.h"

namespace {

using deptest::Deployment;

// The saved lists count unit types from 1 and use 0 for an empty button. Filling turns them into
// army indexes in _SlotUnits, where 1 becomes 0 and an empty entry becomes -1.
TEST_F(Deployment, LoadIconsFillsAssignedButtonsAndHidesEmptyOnes) {
    SavedValues::_Faction = 0;  // Romans read the Uk list
    SavedValues::_UkSlotUnits = {1, 2, 3, 4, 0, 0};
    // The other side's list holds different units, so reading the wrong list would change the
    // result.
    SavedValues::_UsSlotUnits = {7, 6, 5, 0, 0, 0};
    BuildDeployment(3, 4);
    Run(0.05f);
    EXPECT_EQ(SavedValues::_SlotUnits, (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));
    for (int i = 0; i < 4; ++i) {
        vx::GameObject& b = buttons[size_t(i)]->GetGameObject();
        EXPECT_TRUE(b.IsActiveSelf());
        // Children are addressed by creation order in the fixture: 0 icon, 1 name, 2 coin, 3
        // price, 4 highlight. Inserting a child there shifts these indexes.
        EXPECT_EQ(b.GetTransform().GetChild(1)->GetGameObject().GetComponent<vx::Text>()->text, army._AllRanks[size_t(i)]->_Name);
        EXPECT_EQ(b.GetTransform().GetChild(3)->GetGameObject().GetComponent<vx::Text>()->text, std::to_string(10 * (i + 1)));
        EXPECT_EQ(pictures::Shown(b.GetTransform().GetChild(0)->GetGameObject().GetComponent<vx::UiImage>()),
                  "icon" + std::to_string(i));
        EXPECT_EQ(b.GetComponent<LongClickButton>()->_Ranks, army._AllRanks[size_t(i)]);
    }
    EXPECT_FALSE(buttons[4]->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(buttons[5]->GetGameObject().IsActiveSelf());
    Run(0.15f);  // prices at 0.15 s
    EXPECT_EQ(buttons[2]->_Price, 30);
    EXPECT_EQ(buttons[4]->_Price, 10);  // hidden: keeps the default
}

TEST_F(Deployment, TheButtonsAreFilledThreeHundredthsOfASecondAfterTheFirstFrameNotAfterCreation) {
    SavedValues::_Faction = 0;
    SavedValues::_UkSlotUnits = {1, 0, 0, 0, 0, 0};
    BuildDeployment(3, 4);
    // A long first frame (loading): the fill is counted from it, so it has not happened yet.
    vx::Input::State().BeginFrame({}, 0.1f);
    // One step of 0.1 s is longer than the delay of 0.03 s, so a fill counted from creation would
    // already have happened here.
    scene->Step(0.1f);
    EXPECT_EQ(SavedValues::_SlotUnits[1], 1) << "filled before its time";  // the initial list
    EXPECT_TRUE(buttons[1]->GetGameObject().IsActiveSelf());
    Run(0.05f);
    // Entry 1 goes from its initial value 1 to -1 because the saved list has 0 at that place.
    EXPECT_EQ(SavedValues::_SlotUnits[1], -1);
    EXPECT_FALSE(buttons[1]->GetGameObject().IsActiveSelf());
}

TEST_F(Deployment, AnAssignmentBeyondTheArmyHidesItsButtonInsteadOfCrashing) {
    SavedValues::_Faction = 1;
    // The army has seven types, so 42 would become index 41, far past the end. Faction 1 reads
    // this list.
    SavedValues::_UsSlotUnits = {1, 42, 0, 0, 0, 0};
    BuildDeployment(3, 4);
    Run(0.2f);
    EXPECT_TRUE(buttons[0]->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(buttons[1]->GetGameObject().IsActiveSelf());
    // Selecting the hidden button must leave the active type alone, even when the call does not
    // come from a click.
    controller->SpawnSlotSoldier(1);
    EXPECT_EQ(controller->_ActivRank, army._AllRanks[0]);  // unchanged
}

TEST_F(Deployment, ThreeTapsSpendThirtyThenTheFourthIsRefusedAndIconsGreyOut) {
    SavedValues::_Faction = 0;
    SavedValues::_UkSlotUnits = {1, 2, 3, 4, 0, 0};
    BuildDeployment(3, 4);
    // Exactly three units at 10 coins, so the fourth tap meets a balance of zero.
    StartWithMoney(30);
    controller->SpawnSlotSoldier(0);
    EXPECT_EQ(hub->_SelectedUnitButton, 0);
    EXPECT_TRUE(buttons[0]->_HighlightImage->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(buttons[1]->_HighlightImage->GetGameObject().IsActiveSelf());

    // Prices 10, 20, 30, 40: after each purchase the types costing more than the money left
    // show their grey icon and the grey coin.
    const int32_t left[] = {20, 10, 0};
    for (int tap = 0; tap < 3; ++tap) {
        BuildSlot* slot = grid->GetSlot(0, tap);
        Tap(slot);
        // A purchase hides the slot under the new soldier, and this is visible straight after the
        // tap, before another frame.
        EXPECT_FALSE(slot->GetGameObject().IsActiveSelf()) << tap;
        EXPECT_EQ(money->GetMoney(), left[tap]);
        EXPECT_EQ(money->_MoneyText->text, std::to_string(left[tap]));
        for (int b = 0; b < 4; ++b) {
            // The comparison is strict: a type that costs exactly the money left stays in colour.
            // With 20 left, buttons 0 and 1 are coloured and 2 and 3 are grey.
            const bool grey = 10 * (b + 1) > left[tap];
            EXPECT_EQ(pictures::Shown(buttons[size_t(b)]->_Icon), "icon" + std::to_string(b) + (grey ? "_gray" : ""))
                << "tap " << tap << " button " << b;
            EXPECT_EQ(pictures::Shown(buttons[size_t(b)]->_CoinIcon), grey ? "coin_gray" : "coin");
        }
    }
    Tap(grid->GetSlot(0, 3));
    // A refused tap must leave the slot visible, or the player would lose the place without
    // getting a soldier.
    EXPECT_TRUE(grid->GetSlot(0, 3)->GetGameObject().IsActiveSelf());
    EXPECT_EQ(money->GetMoney(), 0);
    Run(0.05f);
    EXPECT_EQ(AllySoldierCount(), 3u);
    for (Soldier* s : scene->FindObjectsOfType<Soldier>()) {
        EXPECT_EQ(s->_Rank, army._AllRanks[0]);
        // The soldier keeps a link to the slot it was bought on, even though that slot is
        // inactive.
        EXPECT_NE(s->_MyBuildSlot.Get(), nullptr);
        EXPECT_NEAR(s->GetTransform().GetEulerAngles().y, 90.0f, 1e-3f);
    }
}

TEST_F(Deployment, NoPlacementWhilePausedOrWithoutASelectedType) {
    BuildDeployment(2, 2);
    StartWithMoney(100);
    // A time scale of zero is how the pause shows itself to the slots.
    vx::Time::SetTimeScale(0.0f);
    Tap(grid->GetSlot(0, 0));
    vx::PointerEvent e;
    grid->GetSlot(0, 1)->OnPointerDown(e);
    EXPECT_EQ(grid->GetSlot(0, 1)->GetTint(), BuildSlot::kWhite);  // no tint change while paused
    // Restored before the next part, so that the refusal there comes from the missing type and not
    // from the pause.
    vx::Time::SetTimeScale(1.0f);
    EXPECT_EQ(money->GetMoney(), 100);
    // Entering delete mode clears the selection, which leaves the tap with nothing to place.
    controller->DeleteSoldier();  // no type selected
    Tap(grid->GetSlot(0, 0));
    EXPECT_EQ(money->GetMoney(), 100);
    EXPECT_TRUE(grid->GetSlot(0, 0)->GetGameObject().IsActiveSelf());
}

TEST_F(Deployment, AMouseReleaseWithoutATouchPlacesNothing) {
    BuildDeployment(2, 2);
    StartWithMoney(100);
    vx::PointerEvent e;
    e.pointerId = vx::kMouseFingerId;
    // The click is delivered without a touch in the input state, so it has to be refused although
    // money and a type are available.
    grid->GetSlot(0, 0)->OnPointerClick(e);
    EXPECT_EQ(money->GetMoney(), 100);
    // The same release with the one (lifting) finger on the screen buys.
    Frame({vx::InputEvent::TouchDown(3, {10, 10})});
    e.pointerId = 3;
    grid->GetSlot(0, 0)->OnPointerClick(e);
    // The price of the first type has been taken: 100 - 10.
    EXPECT_EQ(money->GetMoney(), 90);
}

TEST_F(Deployment, DeleteModeRefundsTheSoldierAndShowsItsSlot) {
    BuildDeployment(2, 2);
    // Enough for one soldier, so the balance goes 10, 0 and back to 10, and a missing or doubled
    // refund would show.
    StartWithMoney(10);
    BuildSlot* slot = grid->GetSlot(1, 1);
    Tap(slot);
    Run(0.05f);
    ASSERT_EQ(money->GetMoney(), 0);
    ASSERT_EQ(AllySoldierCount(), 1u);
    controller->DeleteSoldier();
    EXPECT_FALSE(controller->_ActivSlot);
    // 100 is the number the fixture gives the delete button, outside the range 0 to 5 of the unit
    // buttons.
    EXPECT_EQ(hub->_SelectedUnitButton, 100);
    EXPECT_TRUE(deleteButton->_HighlightImage->GetGameObject().IsActiveSelf());

    // A tap on an empty slot does nothing in delete mode.
    Tap(grid->GetSlot(0, 0));
    EXPECT_EQ(money->GetMoney(), 0);
    EXPECT_TRUE(grid->GetSlot(0, 0)->GetGameObject().IsActiveSelf());

    Soldier* soldier = scene->FindObjectOfType<Soldier>();
    ASSERT_NE(soldier, nullptr);
    // In delete mode the press goes to the soldier itself, since its slot is inactive.
    soldier->OnPointerDown(vx::PointerEvent{});
    Run(0.05f);
    EXPECT_EQ(money->GetMoney(), 10);
    EXPECT_TRUE(slot->GetGameObject().IsActiveSelf());
    EXPECT_EQ(AllySoldierCount(), 0u);
}

TEST_F(Deployment, LongPressThenDragPaintsEverySlotTheFingerLeaves) {
    BuildDeployment(2, 6);
    StartWithMoney(30);
    // No later frame lifts this finger, so it stays on the screen during the whole loop.
    Frame({vx::InputEvent::TouchDown(1, {100, 100})});
    // Above the threshold of 0.55 s, so leaving a slot counts as painting.
    hub->_BuildPressTimer = 0.6f;  // as the strategy camera counts a held finger
    vx::PointerEvent e;
    e.pointerId = 1;
    // The finger leaves four slots in a row, the first (pressed) one included; the money
    // lasts for three.
    for (int c = 0; c < 4; ++c) {
        BuildSlot* s = grid->GetSlot(0, c);
        // The first slot gets the press and the others are entered by the moving finger. The
        // purchase happens on the exit, and the fourth exit finds no money left.
        if (c == 0) s->OnPointerDown(e);
        else s->OnPointerEnter(e);
        s->OnPointerExit(e);
        EXPECT_EQ(s->GetTint(), BuildSlot::kWhite);
    }
    // The camera control is switched off while painting, so the drag does not also steer the view.
    EXPECT_FALSE(hub->_CameraControll);
    EXPECT_EQ(money->GetMoney(), 0);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(grid->GetSlot(0, c)->GetGameObject().IsActiveSelf()) << c;
    EXPECT_TRUE(grid->GetSlot(0, 3)->GetGameObject().IsActiveSelf());

    // A short press (below 0.55 s) leaving a slot paints nothing.
    money->SetMoney(30);
    hub->_BuildPressTimer = 0.3f;
    // There are 30 coins again and the slot is free, so the short hold time is the one thing that
    // prevents a purchase.
    grid->GetSlot(1, 0)->OnPointerEnter(e);
    grid->GetSlot(1, 0)->OnPointerExit(e);
    EXPECT_EQ(money->GetMoney(), 30);
}

TEST_F(Deployment, ASecondControllerRemovesItself) {
    BuildDeployment(1, 1);
    BuildingController* second = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        second = scene->CreateObject("Second")->AddComponent<BuildingController>();
    }
    // The raw pointer must not be used once the object is gone; the reference can still be asked.
    vx::Ref<BuildingController> ref(second);
    Run(0.05f);
    EXPECT_FALSE(ref);
    // The first controller keeps the shared instance; the second must not replace it on its way
    // out.
    EXPECT_EQ(BuildingController::Instance.Get(), controller);
}

TEST_F(Deployment, LongPressOnAUnitButtonOpensTheBoxAfterItsHoldTime) {
    BuildDeployment(1, 1);
    Run(0.1f);
    LongClickButton* press = buttons[0]->GetComponent<LongClickButton>();
    press->OnPointerDown(vx::PointerEvent{});
    // The hold time lies between 0.6 s and 0.7 s: still closed after this run, open after the next
    // 0.1 s.
    Run(0.6f);
    EXPECT_EQ(press->GetOpenCount(), 0);
    Run(0.1f);
    EXPECT_GT(press->GetOpenCount(), 0);
    press->OnPointerUp(vx::PointerEvent{});
    // The release clears both the flag and the timer, so the next press counts from zero.
    EXPECT_FALSE(press->_PointerDown);
    EXPECT_EQ(press->_PointerDownTimer, 0.0f);
}

}  // namespace

// During the tutorial the start button opens on the tap that gives the side as many soldiers
// as the battle needs - not one earlier - and then a press really starts the battle. A tap
// that places nothing does not open it either.
TEST_F(Deployment, TheTutorialOpensTheStartWithTheSoldierCountTheBattleNeeds) {
    SavedValues::_Faction = 0;
    SavedValues::_IsTutorialEnded = 0;
    SavedValues::_UkSlotUnits = {1, 0, 0, 0, 0, 0};
    BuildDeployment(3, 6);
    TutorialController* tutorial = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "TutorialCanvas");
        tutorial = canvas->AddComponent<TutorialController>();
        // This scene has no hand objects, so the list is just given its length.
        tutorial->_ListOfHands.resize(12);
        vx::GameObject* start = vx::UiBuilder::CreateImage(canvas, "StartBattleButton", {0.5f, 0.5f}, {100, 40});
        start->AddComponent<vx::Button>();
        tutorial->_StartBattleButton = start;
        hub->_TutorialController = tutorial;
    }
    // Taken from ModeManager, so the test follows the number the battle really asks for.
    const int32_t needed = ModeManager::kSoldiersToStartInTutorial;
    // Money for one soldier fewer than needed, at 10 coins each.
    StartWithMoney(10 * (needed - 1));
    controller->SpawnSlotSoldier(0);
    ASSERT_TRUE(tutorial->IsStartBattleButtonLocked());

    // The taps use row 0, which has six columns, so needed - 1 must not exceed 6.
    for (int c = 0; c < needed - 1; ++c) Tap(grid->GetSlot(0, c));
    Run(0.05f);
    ASSERT_EQ(AllySoldierCount(), size_t(needed - 1));
    EXPECT_TRUE(tutorial->IsStartBattleButtonLocked()) << "open while the battle would not start";
    EXPECT_FALSE(tutorial->_CheckList[5]);
    EXPECT_FALSE(modes->CanStartBattle());

    Tap(grid->GetSlot(1, 0));  // no money left: nothing placed
    EXPECT_TRUE(tutorial->IsStartBattleButtonLocked());

    // Pays for exactly the one soldier still missing.
    money->SetMoney(10);
    Tap(grid->GetSlot(1, 1));
    // Checked before any frame is stepped: the tap itself has to open the button.
    EXPECT_FALSE(tutorial->IsStartBattleButtonLocked());
    EXPECT_TRUE(tutorial->_CheckList[5]);
    Run(0.05f);
    EXPECT_TRUE(modes->CanStartBattle());
    // Goes past the button to the battle start itself, to show that the opened button and the
    // start condition agree.
    modes->StartBattle();
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
}
