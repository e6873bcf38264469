// Scene flow: fades in unscaled time, the once-only next/menu guard, the rating detour,
// restart, continue, the chapter end; the lobby's timing.
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/LobbyController.h"
#include "game/core/LobbyFadePress.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/LevelSetup.h"
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Works on a scene made by hand with little more than a hub, a level setup, a fade panel and the
// flow controller. Progress lives in static SavedValues and in PlayerPrefs, so both are cleared
// before and after a test. The scenes registered in SetUp have empty builders: once one has
// loaded, no ScenesController is left.
class Flow : public ::testing::Test {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::Input::State().Reset();
        // Scenes the flow may load.
        for (const char* name : {"Flow_Level", "Flow_Next", "Scene_Menu", "Scene_RateGame"})
            vx::SceneRegistry::Register(name, [](vx::Scene&) {});
    }
    void TearDown() override {
        // The scene goes first, so whatever its objects store while being destroyed is wiped by
        // the resets that follow.
        scene.reset();
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::Input::State().Reset();
    }
    // Replaces any earlier scene, which leaves pointers taken from it dangling. No frame is run
    // here, so a test can still set _NextLevel and _NextScene before the controller's first step
    // looks at them.
    void Build(int numberOfLevel = 3) {
        scene = std::make_unique<vx::Scene>("Flow_Level");
        vx::Scene::BuildScope build(*scene);
        hub = scene->CreateObject("Hub")->AddComponent<GameController>();
        setup = scene->CreateObject("LevelSetup")->AddComponent<LevelSetup>();
        setup->_NumberOfLevel = numberOfLevel;
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "FadeCanvas");
        vx::GameObject* fade = vx::UiBuilder::CreatePanel(canvas, "UIFade", {0, 0, 0, 1});
        // The controller is not handed the panel and has to find it in the scene. The tag is
        // spelled "UIfade", the object's name "UIFade".
        fade->SetTag("UIfade");
        panel = fade->GetComponent<vx::CanvasGroup>();
        // Neither clear nor black, so a reading of 1 after the first frame proves that the
        // controller set it.
        panel->alpha = 0.3f;
        flow = scene->CreateObject("ScenesController")->AddComponent<ScenesController>();
        hub->_ScenesController = flow;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Step(kDt);
    }
    // Steps until the scene is replaced (its name changes) or `limit` frames pass; returns frames.
    int FramesUntilLoad(const std::string& from, int limit = 600) {
        // Counts from 1, so a load in the very first step returns 1. A reload under the same name
        // goes unnoticed here.
        for (int i = 1; i <= limit; ++i) {
            scene->Step(kDt);
            if (scene->GetName() != from) return i;
        }
        // Below any lower bound a test sets, so a load that never comes fails the EXPECT_GT on the
        // result.
        return -1;
    }

    std::unique_ptr<vx::Scene> scene;
    // These raw pointers belong to the scene and are dead once it loads another or Build runs
    // again.
    GameController* hub = nullptr;
    LevelSetup* setup = nullptr;
    vx::CanvasGroup* panel = nullptr;
    ScenesController* flow = nullptr;
};

TEST_F(Flow, SceneFadesInFromBlackInOneSecondOfUnscaledTime) {
    Build();
    vx::Time::SetTimeScale(0.0f);  // a scene left while paused...
    Frames(1);
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);  // ...starts unpaused
    EXPECT_EQ(panel->alpha, 1.0f);
    EXPECT_EQ(flow->_SceneName, "Flow_Level");
    vx::Time::SetTimeScale(0.0f);  // paused: the fade still runs
    Frames(2);                     // the first three frames do nothing
    EXPECT_EQ(panel->alpha, 1.0f);
    // 30 frames of 1/60 s are half of the one-second fade, so alpha falls from 1 to 0.5.
    Frames(30);
    EXPECT_NEAR(panel->alpha, 0.5f, 0.02f);
    // 61 fading frames in all, one more than the second needs, so rounding cannot leave a trace of
    // alpha.
    Frames(31);
    EXPECT_EQ(panel->alpha, 0.0f);
    EXPECT_TRUE(flow->_FadedOut);

    // A cycle: about a second to black and a second back.
    flow->FadeScreenEffect();
    // Time scale is still 0, so the cycle too must run on unscaled time. Two seconds are 120
    // frames; 61 + 64 = 125 leaves a few spare for the turn at black and for rounding.
    Frames(61);
    EXPECT_GE(panel->alpha, 0.98f);
    Frames(64);
    EXPECT_EQ(panel->alpha, 0.0f);
    EXPECT_TRUE(flow->_CycleFinished);
}

TEST_F(Flow, ACycleAskedForDuringTheOpeningFadeRisesInTheFrameTheFadeClears) {
    Build();
    Frames(3);  // the idle frames
    flow->FadeScreenEffect();
    int frames = 0;
    // The limit of 120 ends the loop if the fade never clears, and the checks below then fail.
    while (!flow->_FadedOut && frames < 120) {
        ASSERT_GT(panel->alpha, 0.0f);
        Frames(1);
        ++frames;
    }
    // Clear was reached in the last frame, and the pending cycle raised the panel in it.
    EXPECT_TRUE(flow->_FadedOut);
    EXPECT_NEAR(frames, 60, 1);
    // One frame's rise from zero: 1/60, about 0.017. A cycle begun a frame later would still show
    // 0.
    EXPECT_NEAR(panel->alpha, kDt, 1e-4f);
    EXPECT_FALSE(flow->_CycleFinished);
}

TEST_F(Flow, NextLevelAndBackToMenuActOnlyOncePerScene) {
    Build();
    flow->_NextLevel = "Level4";
    flow->_NextScene = "Flow_Next";
    // Three idle frames and 60 of fading make 63, so the opening fade is over and the count below
    // measures only the fade to black.
    Frames(70);
    flow->LoadNextLevel();
    flow->LoadNextLevel();
    // Shares the guard with LoadNextLevel; otherwise the target would now be Scene_Menu.
    flow->BackToMenu();
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level4");
    EXPECT_EQ(flow->_SceneIwillLoad, "Flow_Next");
    const int frames = FramesUntilLoad("Flow_Level");
    EXPECT_EQ(scene->GetName(), "Flow_Next");
    EXPECT_GT(frames, 50);  // fades to black first, within about a second
    EXPECT_LT(frames, 65);
}

TEST_F(Flow, FiveWonGamesWithoutARatingGoThroughTheRatingPrompt) {
    struct Case {
        int won, rated;
        // Four wins are too few, five without a rating bring the prompt, and nine with a rating
        // skip it.
        const char* scene;
    } cases[] = {{4, 0, "Flow_Next"}, {5, 0, "Scene_RateGame"}, {9, 1, "Flow_Next"}};
    for (const Case& c : cases) {
        SavedValues::_GamesWon = c.won;
        SavedValues::_GameRated = c.rated;
        // Deliberately different from Flow_Next, so the check below shows that LoadNextLevel wrote
        // it.
        SavedValues::_LevelToGoFromRatedMenu = "Scene_Menu";
        Build();
        flow->_NextLevel = "Level4";
        flow->_NextScene = "Flow_Next";
        flow->LoadNextLevel();
        // No frame has run: the destination is chosen within the call, and only the load waits for
        // the fade.
        EXPECT_EQ(flow->_SceneIwillLoad, c.scene) << c.won;
        if (std::string(c.scene) == "Scene_RateGame") {
            EXPECT_EQ(SavedValues::_LevelToGoFromRatedMenu, "Flow_Next");
            // The prompt's answers continue to the scene after the level.
            flow->_LoadNextPressed = false;
            // LoadNextLevel had used up the once-only guard. It is cleared by hand because the
            // same controller stands in for the one in the prompt's scene.
            flow->LoadLevelFromRateGame();
            EXPECT_EQ(flow->_SceneIwillLoad, "Flow_Next");
        }
    }
    SavedValues::_GamesWon = 5;
    SavedValues::_GameRated = 0;
    Build();
    // Leaving for the menu takes the same detour, with the menu kept as the place to go
    // afterwards.
    flow->BackToMenu();
    EXPECT_EQ(flow->_SceneIwillLoad, "Scene_RateGame");
    EXPECT_EQ(SavedValues::_LevelToGoFromRatedMenu, "Scene_Menu");
}

TEST_F(Flow, RestartReloadsTheSameLevelAndContinueNeedsANextScene) {
    SavedValues::_LevelToLoad = "Level3";
    Build();
    Frames(2);
    flow->ContinueToNextLevel();  // no next scene: stays
    EXPECT_FALSE(flow->_PlayerReachedEnd);
    flow->RestartLevel();
    EXPECT_EQ(flow->_SceneIwillLoad, "Flow_Level");
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level3");
    // Reloaded within about a second: the name stays, the objects are the new scene's.
    int frames = 0;
    while (scene->FindObjectOfType<ScenesController>() != nullptr && frames < 120) Frames(1), ++frames;
    // The loop ends when the controller is gone, since the reloaded Flow_Level is built empty. The
    // flow pointer is dead from here, hence the new Build below.
    EXPECT_LT(frames, 70);
    EXPECT_EQ(scene->GetName(), "Flow_Level");

    Build();
    flow->_NextLevel = "Level4";
    flow->_NextScene = "Flow_Next";
    flow->ContinueToNextLevel();
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level4");
    EXPECT_EQ(flow->_SceneIwillLoad, "Flow_Next");
}

TEST_F(Flow, AfterTheLastLevelOfAChapterTheMenuFollows) {
    Build(27);
    flow->_NextScene = "Flow_Next";
    // The first frame swaps the next scene for the menu at level 27, while 26 keeps its own.
    Frames(1);
    EXPECT_EQ(flow->_NextScene, "Scene_Menu");
    Build(26);
    flow->_NextScene = "Flow_Next";
    Frames(1);
    EXPECT_EQ(flow->_NextScene, "Flow_Next");
}

TEST_F(Flow, ButtonsReachTheFlowByName) {
    Build();
    EXPECT_TRUE(flow->CallOperation("SetLevelToLoad", vx::OpArg::String("Level7")));
    EXPECT_TRUE(flow->CallOperation("SetActualPlayingLevel", vx::OpArg::Int(7)));
    EXPECT_TRUE(flow->CallOperation("MenuActive", vx::OpArg::Int(2)));
    // The same name with another argument type: an Int goes to _IndexToOpen, a String to
    // _MenuToOpen.
    EXPECT_TRUE(flow->CallOperation("MenuActive", vx::OpArg::String("Levels")));
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level7");
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 7);
    EXPECT_EQ(SavedValues::_IndexToOpen, 2);
    EXPECT_EQ(SavedValues::_MenuToOpen.value_or(""), "Levels");
}

TEST_F(Flow, TheLobbyWaitsFiveAndAHalfSecondsBeforeATapCounts) {
    scene = std::make_unique<vx::Scene>("Lobby_Test");
    LobbyController* lobby = nullptr;
    vx::Ref<LobbyFadeAnimation> fade;  // a handle: it goes with the lobby when the menu loads
    vx::Text* loading = nullptr;
    vx::Text* tap = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "C");
        loading = vx::UiBuilder::CreateText(canvas, "Loading", "Loading...", 10, {0, 0}, {10, 10})->GetComponent<vx::Text>();
        tap = vx::UiBuilder::CreateText(canvas, "Tap", "Tap to start", 10, {0, 0}, {10, 10})->GetComponent<vx::Text>();
        tap->GetGameObject().SetActive(false);
        vx::GameObject* o = scene->CreateObject("Lobby");
        lobby = o->AddComponent<LobbyController>();
        lobby->_LoadingText = loading;
        lobby->_TapToStartText = tap;
        auto* press = o->AddComponent<LobbyFadePress>();
        press->_LobbyController = lobby;
        fade = o->AddComponent<LobbyFadeAnimation>();
        fade->_Receiver = press;
        // Starts disabled, so its enabled state tells whether a tap was accepted.
        fade->SetEnabled(false);
        press->_FadeAnimator = fade;
    }
    auto step = [&](std::vector<vx::InputEvent> events) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    };
    for (int i = 0; i < 300; ++i) step({});  // 5 s
    step({vx::InputEvent::PointerDown({10, 10})});
    step({vx::InputEvent::PointerUp({10, 10})});
    EXPECT_FALSE(fade->IsEnabled());
    EXPECT_TRUE(loading->GetGameObject().IsActiveSelf());
    // 300 + 2 + 40 = 342 frames, or 5.7 s, just past the 5.5 s mark at frame 330.
    for (int i = 0; i < 40; ++i) step({});
    EXPECT_FALSE(loading->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(tap->GetGameObject().IsActiveSelf());
    // The press alone starts the fade; no release is sent.
    step({vx::InputEvent::PointerDown({10, 10})});
    EXPECT_TRUE(fade->IsEnabled());
    SavedValues::_SoundVolume = 0;
    vx::PlayerPrefs::DeleteAll();
    // Only the fade's end loads the menu; the lobby's fade goes with the lobby when it does.
    for (int i = 0; i < 70 && scene->GetName() == "Lobby_Test"; ++i) {
        ASSERT_FALSE(fade->HasEnded()) << "the fade ended and the menu did not come";
        step({});
    }
    // Only the handle may be asked now: lobby, loading and tap point into the scene that was
    // replaced.
    EXPECT_FALSE(fade);
    EXPECT_EQ(scene->GetName(), "Scene_Menu");
}

}  // namespace
