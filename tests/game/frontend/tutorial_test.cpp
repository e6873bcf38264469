// The tutorial's steps in a scene of their own: twelve hands (one of them empty), a start button,
// and steps reported in and out of order, by R and by the scheduled last step; the tutorial's
// end saved and the tutorial gone at the next start. The mode panel's tabs and the fading panel.
#include "tests/game/FreshGameTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Ui.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/CanvasGroupManager.h"
#include "game/frontend/InfoBox.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/MissionText.h"
#include "game/frontend/TutorialController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHands = 12;
constexpr int kEmptyHand = 10;  // a step without a hand still counts

// Shared scene for the tests below. The scene owns the objects behind the raw pointers kept here,
// so replacing it leaves hands, start and tutorial dangling until Build fills them again.
class Tutorial : public vxtest::FreshGameTest {
protected:
    void SetUp() override {
        FreshGameTest::SetUp();
        scene = std::make_unique<vx::Scene>("Scene_Battle_Meadow");
        scene->MakeCurrent();
    }
    // Input goes in before the step, so the scene sees a key event in the very frame it is passed
    // to. A call without events still begins a new input frame, which is how a key stays held.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest whole frame, so float error cannot drop one: 0.25 s
        // gives 15 frames, 1.9 s gives 114.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    // The tutorial as a scene builder makes it, started.
    void Build() {
        {
            vx::Scene::BuildScope build(*scene);
            vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "TutorialCanvas");
            tutorial = canvas->AddComponent<TutorialController>();
            for (int i = 0; i < kHands; ++i) {
                // The missing hand keeps its place as a null entry, so a hand's index stays equal
                // to its step.
                vx::GameObject* hand = i == kEmptyHand ? nullptr : scene->CreateObject("Hand" + std::to_string(i), canvas);
                tutorial->_ListOfHands.push_back(hand);
                hands.push_back(hand);
            }
            start = vx::UiBuilder::CreateButton(canvas, "StartBattleButton", "Battle!", {1, 0}, {230, 150});
            // The button begins in its open colour, so finding it grey later shows that the
            // controller recoloured it.
            start->GetComponent<vx::UiImage>()->color = open;
            tutorial->_StartBattleButton = start;
            tutorial->_StartBattleButtonImage = open;
            tutorial->_StartBattleButtonImageGray = grey;
            tutorial->_ColorBattleButtonText = label;
        }
        // The raw pointer cannot tell whether the component still exists; this handle can, and
        // tests false once the tutorial has been removed.
        ref = tutorial;
        // The controller starts in this first frame, after its fields are set. Tests may report
        // steps as soon as Build returns.
        Frame();
    }
    // The hands shown now, by step.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        // The null test comes first because of the empty hand. The flag read is the hand's own,
        // whatever the state of its parents.
        for (int i = 0; i < kHands; ++i)
            if (hands[size_t(i)] && hands[size_t(i)]->IsActiveSelf()) shown.push_back(i);
        return shown;
    }
    bool StartLocked() const { return !start->GetComponent<vx::Button>()->interactable; }

    TutorialController* tutorial = nullptr;
    vx::Ref<TutorialController> ref;
    // Build appends, so a test that builds again must clear this first; otherwise Shown would read
    // the first twelve entries, which belong to the destroyed scene.
    std::vector<vx::GameObject*> hands;
    vx::GameObject* start = nullptr;
    const vx::Color open{0.72f, 0.16f, 0.12f, 1.0f}, grey{0.42f, 0.40f, 0.38f, 1.0f}, label{1.0f, 0.9f, 0.6f, 1.0f};
};

TEST_F(Tutorial, StartsOnTheFirstHandWithTheStartButtonLocked) {
    Build();
    EXPECT_EQ(tutorial->_TutorialIndex, 0);
    EXPECT_EQ(tutorial->_SizeOfListOfHands, kHands);
    ASSERT_EQ(tutorial->_CheckList.size(), size_t(kHands));
    // The list is keyed by step from 1 to 12, while hands are indexed from 0 to 11. Reporting step
    // n shows hand n, hand 0 is up before any report, and step 12 has no hand.
    EXPECT_EQ(tutorial->_CheckList.begin()->first, 1);
    EXPECT_EQ(tutorial->_CheckList.rbegin()->first, kHands);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_TRUE(StartLocked());
    // One channel is enough to tell the colours apart: red is 0.42 in the grey and 0.72 in the
    // open colour.
    EXPECT_EQ(start->GetComponent<vx::UiImage>()->color.r, grey.r);
    EXPECT_FALSE(start->GetComponent<vx::Button>()->IsInteractable());
}

// Each case: the steps reported in turn, then the current step, the hand shown and the lock.
TEST_F(Tutorial, StepsMoveOnlyInTurnExceptTheBattleAndEarlyStepsArePassedLater) {
    // Traced for {1, 3, 2}: 1 moves to 1, 3 is only ticked, then 2 moves to 2 and, finding 3
    // ticked, on to 3. With {4, 3, 2, 1} nothing moves until 1 arrives and runs through to 4. Step
    // 5 unlocks the button even while 4 is missing, though the current step stays at 3. Step 7
    // jumps from wherever the tutorial stands.
    struct Case {
        const char* what;
        std::vector<int> steps;
        int current;
        bool locked;
    } cases[] = {
        {"in turn", {1, 2, 3}, 3, true},
        {"a step ahead waits", {1, 3}, 1, true},
        {"and is passed with its predecessor", {1, 3, 2}, 3, true},
        {"a chain of early steps", {4, 3, 2, 1}, 4, true},
        {"a repeated step does not move", {1, 1, 1}, 1, true},
        {"deploying enough unlocks the start early", {1, 2, 3, 5}, 3, false},
        {"the fifth step in turn unlocks too", {1, 2, 3, 4, 5}, 5, false},
        {"the battle is current from the start", {7}, 7, true},
        {"the battle from the middle", {1, 2, 7}, 7, true},
        {"after the battle the orders", {1, 7, 8, 9}, 9, true},
        {"step 0 and steps past the hands move nothing", {0, 13, 40, -2}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ticks and the current step build up in the controller, so each case needs a new scene
        // and a new tutorial.
        scene = std::make_unique<vx::Scene>("Scene_Battle_Meadow");
        scene->MakeCurrent();
        hands.clear();
        Build();
        for (int step : c.steps) tutorial->CheckTutorialIndex(step);
        EXPECT_EQ(tutorial->_TutorialIndex, c.current);
        const int hand = c.current == kEmptyHand ? -1 : c.current;
        EXPECT_EQ(Shown(), hand < 0 ? std::vector<int>{} : std::vector<int>{hand});
        EXPECT_EQ(StartLocked(), c.locked);
        if (!c.locked) {
            EXPECT_EQ(start->GetComponent<vx::UiImage>()->color.r, open.r);
            EXPECT_EQ(start->GetTransform().Find("Text")->GetGameObject().GetComponent<vx::Text>()->color.g, label.g);
        }
        // A reported step is ticked even when it did not move the tutorial. The range check keeps
        // the lookup to keys the list holds.
        for (int step : c.steps)
            if (step >= 1 && step <= kHands) EXPECT_TRUE(tutorial->_CheckList[step]) << step;
    }
}

TEST_F(Tutorial, TheKeyRStepsForward) {
    Build();
    for (int i = 1; i <= 6; ++i) {
        // Press and release take a frame each; without the release the next press would count as
        // the key still being held.
        Frame({vx::InputEvent::KeyDown(vx::Key::R)});
        Frame({vx::InputEvent::KeyUp(vx::Key::R)});
        EXPECT_EQ(tutorial->_TutorialIndex, i);
    }
    EXPECT_FALSE(StartLocked());  // R passed step 5 as well
    // Held down it is one step, not one a frame.
    Frame({vx::InputEvent::KeyDown(vx::Key::R)});
    // No release was sent, so R stays down for 30 more frames. Counting frames instead of presses
    // would carry the tutorial well past 7.
    Run(0.5f);
    EXPECT_EQ(tutorial->_TutorialIndex, 7);
}

TEST_F(Tutorial, TheStepAfterLeavingFirstPersonComesTwoSecondsLaterAndEndsTheTutorialOnce) {
    Build();
    for (int step = 1; step <= 11; ++step) tutorial->CheckTutorialIndex(step);
    ASSERT_EQ(tutorial->_TutorialIndex, 11);
    EXPECT_EQ(Shown(), std::vector<int>{11});
    // Reporting step 11 scheduled the last step two seconds ahead. The two runs stop at 1.9 s and
    // 2.1 s, a tenth of a second either side of it.
    Run(1.9f);
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 0);
    Run(0.2f);
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 1);
    EXPECT_TRUE(Shown().empty());
    // Saved: a fresh process reads it back.
    SavedValues::_IsTutorialEnded = 0;
    // The value was cleared just before, so the 1 found afterwards can only come from the stored
    // progress.
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 1);

    // The next start of a scene with the tutorial removes it.
    scene = std::make_unique<vx::Scene>("Scene_Battle_Meadow");
    scene->MakeCurrent();
    hands.clear();
    Build();
    Frame();
    EXPECT_FALSE(ref) << "the ended tutorial is still there";
    // Inactive objects are searched too, so a canvas that was merely hidden would fail here.
    EXPECT_EQ(scene->FindIncludingInactive("TutorialCanvas"), nullptr);
}

TEST_F(Tutorial, AWonBattleEndingTheTutorialTakesTheHandsAway) {
    Build();
    tutorial->CheckTutorialIndex(1);
    ASSERT_EQ(Shown(), std::vector<int>{1});
    SavedValues::_IsTutorialEnded = 1;  // as the battle's end does for a victory
    // No step is reported here: the controller has to notice the saved value in its own frame.
    Frame();
    EXPECT_TRUE(Shown().empty());
    Frame({vx::InputEvent::KeyDown(vx::Key::R)});
    EXPECT_EQ(tutorial->_TutorialIndex, 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Tutorial, TheEndNeedsEveryStepButTheLastTwo) {
    Build();
    // Every step but the long press on a unit button (4): step 12 finds the list incomplete.
    for (int step : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11}) tutorial->CheckTutorialIndex(step);
    // Step 7 jumps the gap left by 4, so the tutorial gets to 11 with that step unticked. Being
    // far enough along does not end it; the ticks decide. No frame runs after Build, so the step
    // scheduled by 11 cannot interfere.
    tutorial->CheckTutorialIndex(12);
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 0);
    // The missing step reported late still counts: the next report past the hands ends it.
    tutorial->CheckTutorialIndex(4);
    tutorial->CheckTutorialIndex(12);
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 1);
}

TEST_F(Tutorial, TheModePanelShowsTheTabOfItsModeOnly) {
    InfoController* info = nullptr;
    vx::GameObject *panel, *tabs[3];
    {
        vx::Scene::BuildScope build(*scene);
        info = scene->CreateObject("Info")->AddComponent<InfoController>();
        panel = scene->CreateObject("ModeInfoPanel");
        info->_InfoBox = panel;
        for (int i = 0; i < 3; ++i) tabs[i] = scene->CreateObject("Tab" + std::to_string(i + 1), panel);
        info->_Tab1 = tabs[0];
        info->_Tab2 = tabs[1];
        info->_Tab3 = tabs[2];
    }
    Frame();
    // Names match exactly, case included, so "build mode" opens the panel with no tab. The cases
    // share one panel, so each must also switch off the tab shown by the one before.
    const struct {
        const char* name;
        int tab;  // 0 none
    } cases[] = {{"Build mode", 2}, {"Strategy mode", 1}, {"FPS mode", 3}, {"Sandbox mode", 0}, {"build mode", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InfoBox box;
        box._Name = c.name;
        box._Head = "Head";
        info->LightBoxView(box);
        EXPECT_TRUE(panel->IsActiveSelf());
        EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs[i]->IsActiveSelf(), c.tab == i + 1) << "tab " << i + 1;
        // The pause hides the box and leaves the time to itself; closing lets time run.
        info->CloseBox();
        EXPECT_FALSE(panel->IsActiveSelf());
        EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        info->CloseLightBoxView();
        // Time runs again before the next case, so the zero expected after opening has to come
        // from that opening.
        EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    }
}

TEST_F(Tutorial, AFadingPanelStartsHiddenAndFadesAtItsSpeed) {
    vx::CanvasGroup* group = nullptr;
    CanvasGroupManager* fade = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* o = scene->CreateObject("Caption");
        group = o->AddComponent<vx::CanvasGroup>();
        fade = o->AddComponent<CanvasGroupManager>();
        // Speed is alpha per second: 15 frames at 2 per second give 0.5. The tolerance of 0.04
        // allows for one frame more or less, about 0.033.
        fade->_FadingSpeed = 2.0f;
    }
    Frame();
    EXPECT_EQ(fade->_CanvasGroup.Get(), group);  // its own, when none was set
    EXPECT_EQ(group->alpha, 0.0f);
    fade->ShowText();
    Run(0.25f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.04f);
    // Unlimited, the alpha would reach about 1.5 by now; it has to stop at exactly 1.
    Run(0.5f);
    EXPECT_EQ(group->alpha, 1.0f);
    fade->DisappearText();
    Run(0.25f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.04f);
    // Game time stopped, the fade stands still.
    vx::Time::SetTimeScale(0.0f);
    // The alpha is held near the middle of a fade out, so a fade that ignored the stopped time
    // would visibly move it.
    const float held = group->alpha;
    Run(0.25f);
    EXPECT_EQ(group->alpha, held);
}

TEST_F(Tutorial, TheMissionTextIsTheLevelPlayedEachTimeItShows) {
    vx::Text* text = nullptr;
    vx::GameObject* badge = nullptr;
    SavedValues::_ActualLevelPlayingIndex = 12;
    {
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        badge = vx::UiBuilder::CreateText(canvas, "Number", "", 40, {0.5f, 0.5f}, {100, 50});
        text = badge->GetComponent<vx::Text>();
        badge->AddComponent<MissionText>()->_MissionText = text;
    }
    Frame();
    EXPECT_EQ(text->text, "12");
    badge->SetActive(false);
    SavedValues::_ActualLevelPlayingIndex = 3;
    // No frame runs between this and the check, so the text must be refreshed during the
    // activation itself.
    badge->SetActive(true);
    EXPECT_EQ(text->text, "3");
}

}  // namespace
