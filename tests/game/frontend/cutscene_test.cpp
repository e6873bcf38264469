// The opening cutscenes: a flight over the enemy under the level's title, for either side,
// skipped by four taps (the notice counting down) or ending on its own; the deployment comes
// back afterwards.
#include "tests/game/frontend/ServicesFixture.h"

#include "content/levels/CampaignCutscene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/MusicManager.h"
#include "game/frontend/CutsceneFlight.h"
#include "game/frontend/Cutscener.h"

namespace {

class Cutscenes : public ServicesFixture {
protected:
    void Open(const std::string& level, const std::string& side) {
        EnterLevel(level, side);
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        strategy = hub->_ModeManager->_RtsCamera.Get();
        ASSERT_NE(strategy, nullptr);
        Frame();
    }
    float TitleAlpha() const {
        const vx::GameObject* o = scene->FindIncludingInactive("CutsceneTitle");
        const vx::CanvasGroup* g = o ? o->GetComponent<vx::CanvasGroup>() : nullptr;
        return g ? g->alpha : -1.0f;
    }
    bool DeploymentDrawn() const {
        const vx::GameObject* o = scene->Find("DeploymentCanvas");
        const vx::Canvas* c = o ? o->GetComponent<vx::Canvas>() : nullptr;
        return c && c->IsActiveAndEnabled();
    }
    // The battle is back as a deployment: its camera, its panel and the player's control.
    void ExpectDeploymentBack() {
        EXPECT_FALSE(IsShown("Cutscene"));
        EXPECT_TRUE(strategy->IsActiveAndEnabled());
        EXPECT_TRUE(DeploymentDrawn());
        EXPECT_TRUE(hub->_CameraControll);
        EXPECT_EQ(vx::Camera::Main(), strategy);
        if (MusicManager* music = scene->FindObjectOfType<MusicManager>()) EXPECT_FALSE(music->_IsPlayingCutscene);
    }
    GameController* hub = nullptr;
    vx::Camera* strategy = nullptr;
};

TEST_F(Cutscenes, TheFlightPlaysUnderTheTitleAndFourTapsSkipIt) {
    Open("Level9", "romans");
    ASSERT_TRUE(IsShown("Cutscene"));
    EXPECT_FALSE(strategy->IsActiveAndEnabled()) << "the battle's camera stands aside";
    EXPECT_FALSE(DeploymentDrawn());
    EXPECT_FALSE(hub->_CameraControll);
    if (MusicManager* music = scene->FindObjectOfType<MusicManager>()) EXPECT_TRUE(music->_IsPlayingCutscene);

    // The camera flies and the title comes up.
    const vx::GameObject* camera = scene->Find("CutsceneCamera");
    ASSERT_NE(camera, nullptr);
    const vx::Vec3 start = camera->GetTransform().GetPosition();
    Run(3.0f);
    EXPECT_GT(vx::Distance(camera->GetTransform().GetPosition(), start), 5.0f);
    EXPECT_FLOAT_EQ(TitleAlpha(), 1.0f);
    EXPECT_EQ(TextOf("CutsceneTitleText"), WordTable::Word("cutscene.9.title"));

    // Three taps count down on the notice, the fourth skips.
    for (const char* left : {"cutscene.skip.3", "cutscene.skip.2", "cutscene.skip.1"}) {
        PressScreen();
        ASSERT_TRUE(IsShown("Cutscene")) << left;
        EXPECT_EQ(TextOf("TapsNotificationText"), WordTable::Word(left));
    }
    EXPECT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Building) << "no tap reached the field";
    PressScreen();
    ExpectDeploymentBack();
}

TEST_F(Cutscenes, AFlightLeftAloneEndsOnItsOwnForEitherSide) {
    for (const char* side : {"romans", "barbarians"}) {
        SCOPED_TRACE(side);
        Open("Level18", side);
        ASSERT_TRUE(IsShown("Cutscene"));
        Run(content::kCutsceneSeconds - 1.0f);
        EXPECT_TRUE(IsShown("Cutscene"));
        Run(1.2f);
        ExpectDeploymentBack();
    }
}

// Escape, the back key and Space do not pause under a playing cutscene (nor do the speed keys
// change its pace); once it is over Escape pauses the deployment as usual.
TEST_F(Cutscenes, ThePauseKeysWaitForTheEndOfTheCutscene) {
    Open("Level9", "romans");
    ASSERT_TRUE(IsShown("Cutscene"));
    Run(1.0f);
    for (const vx::Key key : {vx::Key::Escape, vx::Key::Back, vx::Key::Space, vx::Key::RightBracket}) {
        SCOPED_TRACE(std::string(vx::KeyName(key)));
        Frame({vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key)});
        EXPECT_FALSE(IsShown("PauseMenu"));
        EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 1.0f);
        EXPECT_TRUE(IsShown("Cutscene"));
    }
    for (int tap = 0; tap < 4; ++tap) PressScreen();
    ExpectDeploymentBack();
    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_TRUE(IsShown("PauseMenu"));
    EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 0.0f);
}

TEST_F(Cutscenes, ALevelWithoutOneDeploysAtOnce) {
    Open("Level10", "romans");
    EXPECT_EQ(scene->FindIncludingInactive("Cutscene"), nullptr);
    EXPECT_TRUE(strategy->IsActiveAndEnabled());
    EXPECT_TRUE(DeploymentDrawn());
}

// A cutscene plays while its cutscener's object is active and alive, in its own scene only.
TEST(Cutscener, PlaysWhileItsObjectIsActiveInItsOwnScene) {
    vx::Scene other("Other");
    vx::Scene scene("Cutscene");
    scene.MakeCurrent();
    EXPECT_FALSE(Cutscener::IsPlaying(scene));
    vx::GameObject* root = scene.CreateObject("Root");
    vx::GameObject* o = scene.CreateObject("Cutscene", root);
    o->AddComponent<Cutscener>();
    EXPECT_TRUE(Cutscener::IsPlaying(scene));
    EXPECT_FALSE(Cutscener::IsPlaying(other));
    root->SetActive(false);
    EXPECT_FALSE(Cutscener::IsPlaying(scene)) << "its parent switched off";
    root->SetActive(true);
    EXPECT_TRUE(Cutscener::IsPlaying(scene));
    scene.DestroyImmediate(o);
    EXPECT_FALSE(Cutscener::IsPlaying(scene)) << "destroyed";
    o = scene.CreateObject("Cutscene");
    o->AddComponent<Cutscener>();
    scene.Destroy(o);
    scene.Step(1.0f / 60.0f);
    EXPECT_FALSE(Cutscener::IsPlaying(scene)) << "destroyed at the end of a frame";
}

}  // namespace
