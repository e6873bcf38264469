// The first level as a new player gets it: the tutorial's hands on the deployment screen, the
// start button locked until enough soldiers stand, the steps reported by the real screens, and
// no tutorial once it has ended. The information boxes of a campaign level: a long press on a
// unit button opens the unit's panel with its numbers and stops time until it is closed; the
// mode buttons open the mode panel.
#include "tests/game/FreshGameTest.h"

#include "content/levels/CampaignScenes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/LongClickButton.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/PauseController.h"
#include "game/frontend/TutorialController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GameMode = GlobalEnums::GameMode;

class TutorialScene : public vxtest::FreshGameTest {
protected:
    void Start(const std::string& level) {
        scene.reset();
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(level, "romans", error, &sceneName)) << error;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
    }
    // A frame with these input events (the wheel, keys).
    void Frame(std::vector<vx::InputEvent> events) {
        vx::Input::State().BeginFrame(events, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) scene->Step(1.0f / 60.0f);
    }
    bool Click(const std::string& name) {
        const bool found = scene->GetOrCreateSystem<vx::UiSystem>().ClickByName(name);
        Run(0.05f);
        return found;
    }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    // The hands on the screen now, by step.
    std::vector<int> HandsShown() const {
        std::vector<int> shown;
        for (int i = 0; i < 12; ++i)
            if (IsShown("TutorialHand" + std::to_string(i))) shown.push_back(i);
        return shown;
    }
    // A tap on a slot of the grid (the deployment's taps reach the slots as this call).
    void Place(int row, int column) {
        vx::GameObject* o = scene->FindIncludingInactive("BuildSlot_" + std::to_string(row) + "_" + std::to_string(column));
        ASSERT_NE(o, nullptr);
        o->GetComponent<BuildSlot>()->CreateSoldier();
        Run(0.05f);
    }
    std::string TextOf(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        const vx::Text* t = o ? o->GetComponent<vx::Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
};

TEST_F(TutorialScene, LevelOneLeadsANewPlayerAndLocksTheStartUntilFiveSoldiersStand) {
    Start("Level1");
    Run(1.2f);
    TutorialController* tutorial = hub->_TutorialController.Get();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(HandsShown(), std::vector<int>{0});
    EXPECT_TRUE(tutorial->IsStartBattleButtonLocked());

    // The start button is pressed in vain.
    EXPECT_TRUE(Click("StartBattleButton"));
    EXPECT_EQ(modes->_GameMode, GameMode::Building);

    // Choosing a unit (step 3) before the camera has moved waits for steps 1 and 2.
    EXPECT_TRUE(Click("UnitButton0"));
    EXPECT_EQ(tutorial->_TutorialIndex, 0);
    EXPECT_TRUE(tutorial->_CheckList[3]);
    // Four soldiers leave the start locked - the battle would not start with them; the fifth
    // unlocks it while the hand still asks for the camera.
    for (int c = 0; c < 4; ++c) Place(0, c);
    EXPECT_TRUE(tutorial->IsStartBattleButtonLocked());
    EXPECT_FALSE(modes->CanStartBattle());
    Place(0, 4);
    EXPECT_FALSE(tutorial->IsStartBattleButtonLocked());
    EXPECT_EQ(HandsShown(), std::vector<int>{0});

    // The camera is dragged (1) and zoomed in (2): the hands pass 1, 2 and the chosen unit (3)
    // and stop at the long press (4), which was not done.
    tutorial->CheckTutorialIndex(1);
    for (int i = 0; i < 20 && tutorial->_TutorialIndex < 2; ++i) Frame({vx::InputEvent::Wheel({0.0f, 1.0f})});
    Run(0.1f);
    EXPECT_EQ(tutorial->_TutorialIndex, 3);
    EXPECT_EQ(HandsShown(), std::vector<int>{3});

    // The start goes from any step (7) now that the battle may start, and the order buttons
    // report theirs.
    EXPECT_TRUE(modes->CanStartBattle());
    // The button looks as authored again, not in the grey it was locked in.
    const vx::GameObject* start = scene->FindIncludingInactive("StartBattleButton");
    const vx::Color plate = start->GetComponent<vx::UiImage>()->color;
    EXPECT_NEAR(plate.r, tutorial->_StartBattleButtonImage.r, 1e-4f);
    EXPECT_NEAR(plate.g, tutorial->_StartBattleButtonImage.g, 1e-4f);
    EXPECT_GT(plate.r, plate.g + 0.3f) << "the plate is not the battle button's red";
    EXPECT_TRUE(Click("StartBattleButton"));
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_EQ(tutorial->_TutorialIndex, 7);
    EXPECT_EQ(HandsShown(), std::vector<int>{7});
    EXPECT_TRUE(Click("AttackButton"));
    EXPECT_TRUE(Click("HoldButton"));
    EXPECT_EQ(tutorial->_TutorialIndex, 9);
}

TEST_F(TutorialScene, AnEndedTutorialIsNotShownAgain) {
    SavedValues::_IsTutorialEnded = 1;
    SaveGame::Save();  // the level selection reads the store
    Start("Level1");
    Run(1.2f);
    EXPECT_EQ(hub->_TutorialController.Get(), nullptr);
    EXPECT_EQ(scene->FindIncludingInactive("TutorialCanvas"), nullptr);
    EXPECT_TRUE(HandsShown().empty());
    // Other levels never have one.
    SavedValues::_IsTutorialEnded = 0;
    SaveGame::Save();
    Start("Level2");
    Run(1.2f);
    EXPECT_EQ(hub->_TutorialController.Get(), nullptr);
}

TEST_F(TutorialScene, ALongPressOnAUnitButtonShowsTheUnitAndStopsTimeUntilClosed) {
    Start("Level1");
    Run(1.2f);
    vx::GameObject* button = scene->FindIncludingInactive("UnitButton0");
    ASSERT_NE(button, nullptr);
    auto* press = button->GetComponent<LongClickButton>();
    ASSERT_NE(press->_Ranks, nullptr);
    const Ranks& unit = *press->_Ranks;
    TutorialController* tutorial = hub->_TutorialController.Get();
    ASSERT_NE(tutorial, nullptr);
    tutorial->_TutorialIndex = 3;  // the hand asks for the long press

    // A short press opens nothing.
    press->OnPointerDown({});
    Run(0.4f);
    EXPECT_FALSE(IsShown("UnitInfoPanel"));
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    // Held on, the panel opens and time stands still.
    Run(0.4f);
    press->OnPointerUp({});
    ASSERT_TRUE(IsShown("UnitInfoPanel"));
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_EQ(tutorial->_TutorialIndex, 4);
    EXPECT_EQ(TextOf("UnitName"), unit._Name);
    EXPECT_EQ(TextOf("PriceValue"), std::to_string(unit._RecruitmentPrice));
    EXPECT_EQ(TextOf("HealthValue"), std::to_string(unit._Health + ModeManager::HealthBonusOfUnitLevel(unit)));
    EXPECT_EQ(TextOf("DamageValue"), std::to_string(unit._Damage + ModeManager::DamageBonusOfUnitLevel(unit)));
    EXPECT_EQ(TextOf("BenefitsText"), unit._Benefits);
    EXPECT_EQ(IsShown("BenefitsHeading"), !unit._Benefits.empty());
    const vx::GameObject* picture = scene->FindIncludingInactive("UnitPicture");
    EXPECT_EQ(pictures::Shown(picture->GetComponent<vx::UiImage>()), unit._LightboxViewImage);

    // Nothing moves while it is open: the soldiers' deployment and scheduled steps wait.
    const double before = vx::Time::GetTime();
    Run(1.0f);
    EXPECT_EQ(vx::Time::GetTime(), before);
    // The panel catches the taps meant for the grid under it.
    const size_t soldiers = hub->_Ally->_FactionSoldiers.size();
    Place(1, 1);
    EXPECT_EQ(hub->_Ally->_FactionSoldiers.size(), soldiers);

    EXPECT_TRUE(Click("CloseLightBoxViewButton"));
    EXPECT_FALSE(IsShown("UnitInfoPanel"));
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    Run(0.1f);
    EXPECT_GT(vx::Time::GetTime(), before);
}

TEST_F(TutorialScene, TheModeButtonsOpenTheirBoxesAndThePauseClosesThem) {
    Start("Level2");
    Run(1.2f);
    EXPECT_TRUE(Click("LightBoxViewButtonBuildMode"));
    ASSERT_TRUE(IsShown("ModeInfoPanel"));
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(IsShown("BuildTab"));
    EXPECT_FALSE(IsShown("StrategyTab"));
    EXPECT_EQ(TextOf("Head"), "Deployment");
    EXPECT_EQ(TextOf("MissionNumber"), "2");
    EXPECT_TRUE(Click("CloseLightBoxViewButton"));
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);

    // In the battle: the command box, closed by the pause, which keeps time stopped.
    for (int c = 0; c < 6; ++c) Place(0, c);
    ASSERT_TRUE(Click("StartBattleButton"));
    EXPECT_TRUE(Click("LightBoxViewButtonStrategyMode"));
    EXPECT_TRUE(IsShown("StrategyTab"));
    EXPECT_EQ(TextOf("Head"), "Command");
    EXPECT_TRUE(Click("LightBoxViewButtonFPSMode"));  // over the open box: the button is covered
    EXPECT_TRUE(IsShown("StrategyTab"));
    hub->_PauseController->PauseGame();  // as Escape does; the box covers the pause button
    Run(0.05f);
    EXPECT_FALSE(IsShown("ModeInfoPanel"));
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
}

}  // namespace
