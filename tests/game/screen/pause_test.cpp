// The pause of a battle: the pause button and Escape (and the platform's back key) stop the
// battle - no soldier moves, no health changes, no timer runs, no scheduled step fires - and
// continuing goes on exactly where it stopped, as if there had been no pause. The pause menu
// leads to the options and to the two questions and back; first person keeps its Escape.

#include "tests/game/screen/ScreenFixture.h"

#include "content/ui/BattleCanvas.h"
#include "content/ui/OptionsPanel.h"
#include "content/ui/PauseMenu.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"
#include "game/frontend/PauseController.h"

#include <vector>

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class Pause : public ScreenFixture {
protected:
    void TearDown() override {
        vx::Input::State().Reset();
        ScreenFixture::TearDown();
    }
    // One frame with these input events (the keys' edges last this frame only).
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Press(vx::Key key) {
        Frame({vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key)});
    }
    PauseController* Controller() const { return hub->_PauseController.Get(); }

    // Two lines of three within sight of each other, the battle started.
    void StartSkirmish() {
        for (int i = 0; i < 3; ++i) {
            allies.push_back(Spawn("roman_legionary", Faction::Ally, {-14.0f, 0.0f, -3.0f + 3.0f * i}, 90.0f));
            enemies.push_back(Spawn("barbarian_tribesman", Faction::Enemy, {14.0f, 0.0f, -3.0f + 3.0f * i}, -90.0f));
        }
        Run(0.1f);
        modes->StartBattle();
    }

    // What a pause must leave as it was.
    struct State {
        std::vector<vx::Vec3> positions;
        std::vector<int32_t> healths;
        float time = 0.0f;
        size_t scheduled = 0;
    };
    State Snapshot() const {
        State s;
        for (FactionController* side : {hub->_Ally.Get(), hub->_Enemy.Get()})
            for (const vx::Ref<Soldier>& ref : side->_FactionSoldiers)
                if (const Soldier* soldier = ref.Get()) {
                    s.positions.push_back(soldier->GetPosition());
                    s.healths.push_back(soldier->_Health);
                }
        s.time = vx::Time::GetTime();
        s.scheduled = scene->GetScheduledCount();
        return s;
    }

    std::vector<Soldier*> allies, enemies;
};

void ExpectSame(const std::vector<vx::Vec3>& a, const std::vector<vx::Vec3>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "soldier " << i;
}

TEST_F(Pause, ThePauseButtonStopsTheBattleAndContinueGoesOn) {
    StartSkirmish();
    Run(1.5f);  // the lines close in
    ASSERT_TRUE(IsShown(content::kPauseButton));
    ASSERT_TRUE(IsShown(content::kStrategyCanvas));

    ASSERT_TRUE(Click(content::kPauseButton));
    Run(0.02f);
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(IsShown(content::kPauseMenu));
    EXPECT_FALSE(IsShown(content::kStrategyCanvas));
    EXPECT_FALSE(IsShown(content::kPauseButton));
    EXPECT_TRUE(Controller()->IsPaused());
    const State paused = Snapshot();
    Run(3.0f);  // 180 frames of pause
    const State after = Snapshot();
    ExpectSame(after.positions, paused.positions);
    EXPECT_EQ(after.healths, paused.healths);
    EXPECT_EQ(after.time, paused.time) << "a timer ran";
    EXPECT_EQ(after.scheduled, paused.scheduled);

    ASSERT_TRUE(Click(content::kContinueGameButton));
    Run(0.02f);
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(IsShown(content::kPauseMenu));
    EXPECT_TRUE(IsShown(content::kStrategyCanvas));
    EXPECT_TRUE(IsShown(content::kPauseButton));
    EXPECT_FALSE(Controller()->IsPaused());
    Run(0.5f);
    const State going = Snapshot();
    bool moved = false;
    for (size_t i = 0; i < going.positions.size() && i < after.positions.size(); ++i)
        moved = moved || vx::Distance(going.positions[i], after.positions[i]) > 0.05f;
    EXPECT_TRUE(moved) << "nobody moves after the pause";
    EXPECT_GT(going.time, after.time);
}

// A battle paused for a while and then continued ends up exactly where the same battle run
// without the pause does: the pause takes nothing and adds nothing.
TEST_F(Pause, APausedBattleContinuesExactlyAsIfThereHadBeenNoPause) {
    std::vector<std::vector<vx::Vec3>> positions;
    std::vector<std::vector<int32_t>> healths;
    for (const bool pause : {false, true}) {
        if (pause) {
            Build();
            allies.clear();
            enemies.clear();
        }
        StartSkirmish();
        Run(2.0f);
        if (pause) {
            ASSERT_TRUE(Click(content::kPauseButton));
            Run(2.5f);
            ASSERT_TRUE(Click(content::kContinueGameButton));
        }
        Run(2.0f);
        const State s = Snapshot();
        positions.push_back(s.positions);
        healths.push_back(s.healths);
    }
    ExpectSame(positions[1], positions[0]);
    EXPECT_EQ(healths[1], healths[0]);
}

// The battle-end check is a step scheduled once a second: while paused it never comes, so an
// empty enemy side is no victory until the game goes on.
TEST_F(Pause, NoScheduledStepFiresWhilePaused) {
    StartSkirmish();
    Run(0.5f);
    ASSERT_TRUE(Click(content::kPauseButton));
    for (Soldier* s : enemies) scene->Destroy(&s->GetGameObject());
    Run(3.0f);
    EXPECT_FALSE(WinLossChecker::HasBattleEnded());
    EXPECT_FALSE(IsShown(content::kVictoryBanner));
    ASSERT_TRUE(Click(content::kContinueGameButton));
    Run(1.1f);
    EXPECT_TRUE(WinLossChecker::HasBattleEnded());
    EXPECT_TRUE(IsShown(content::kVictoryBanner));
    // The battle's end hides the battle screen and the pause button; Escape pauses no more.
    EXPECT_FALSE(IsShown(content::kStrategyCanvas));
    EXPECT_FALSE(IsShown(content::kPauseButton));
    Press(vx::Key::Escape);
    EXPECT_FALSE(IsShown(content::kPauseMenu));
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
}

TEST_F(Pause, EscapeAndTheBackKeyOpenAndCloseThePause) {
    StartSkirmish();
    Run(0.2f);
    for (const vx::Key key : {vx::Key::Escape, vx::Key::Back}) {
        SCOPED_TRACE(std::string(vx::KeyName(key)));
        Press(key);
        EXPECT_TRUE(IsShown(content::kPauseMenu));
        EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        EXPECT_FALSE(IsShown(content::kStrategyCanvas));
        Press(key);
        EXPECT_FALSE(IsShown(content::kPauseMenu));
        EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
        EXPECT_TRUE(IsShown(content::kStrategyCanvas));
    }
}

// From the options or a question, Escape goes back to the pause menu, and from there on into
// the battle.
TEST_F(Pause, EscapeBacksOutOfEachPanelToThePauseMenu) {
    StartSkirmish();
    Run(0.2f);
    const struct {
        const char* button;
        const char* panel;
    } panels[] = {{content::kGoToOptionsMenuButton, content::kOptionsMenu},
                  {content::kGoToRestartAskMenuButton, content::kRestartAskMenu},
                  {content::kGoToQuitAskMenuButton, content::kQuitAskMenu}};
    ASSERT_TRUE(Click(content::kPauseButton));
    for (const auto& p : panels) {
        SCOPED_TRACE(p.panel);
        ASSERT_TRUE(Click(p.button));
        Run(0.02f);
        EXPECT_TRUE(IsShown(p.panel));
        EXPECT_FALSE(IsShown(content::kPauseMenu));
        EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        Press(vx::Key::Escape);
        EXPECT_FALSE(IsShown(p.panel));
        EXPECT_TRUE(IsShown(content::kPauseMenu));
        EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        // And the panel's own way back.
        ASSERT_TRUE(Click(p.button));
        ASSERT_TRUE(Click(content::kGoToMainPauseMenuButton));
        Run(0.02f);
        EXPECT_TRUE(IsShown(content::kPauseMenu));
    }
    Press(vx::Key::Escape);
    EXPECT_FALSE(Controller()->IsPaused());
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
}

// During deployment the pause returns to the deployment screen, not to the battle's.
TEST_F(Pause, ContinueReturnsToTheScreenThePauseWasBegunFrom) {
    vx::GameObject* deployment = scene->CreateObject("DeploymentScreen");
    modes->_BuildingCanvas = deployment;
    Controller()->_BuildCanvas = deployment;
    vx::GameObject* strategy = modes->_RtsCanvas.Get();
    strategy->SetActive(false);
    Run(0.05f);
    Press(vx::Key::Escape);
    EXPECT_FALSE(deployment->IsActiveSelf());
    Press(vx::Key::Escape);
    EXPECT_TRUE(deployment->IsActiveSelf());
    EXPECT_FALSE(strategy->IsActiveSelf());

    // The same from the first-person screen, paused with the button.
    vx::GameObject* fps = scene->CreateObject("FirstPersonScreen");
    Controller()->_FPSCanvas = fps;
    deployment->SetActive(false);
    Run(0.05f);
    ASSERT_TRUE(Click(content::kPauseButton));
    EXPECT_FALSE(fps->IsActiveSelf());
    ASSERT_TRUE(Click(content::kContinueGameButton));
    EXPECT_TRUE(fps->IsActiveSelf());
    EXPECT_FALSE(deployment->IsActiveSelf());
    EXPECT_FALSE(strategy->IsActiveSelf());
}

// In first person Escape leaves first person, as it always has; only a second press, in the
// strategy view, pauses. Paused, Escape continues and never leaves first person.
TEST_F(Pause, InFirstPersonEscapeLeavesFirstPersonBeforeItPauses) {
    StartSkirmish();
    Run(0.2f);
    modes->_GameMode = GameMode::Fps;
    Press(vx::Key::Escape);
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_FALSE(IsShown(content::kPauseMenu));
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    Press(vx::Key::Escape);
    EXPECT_TRUE(IsShown(content::kPauseMenu));

    // Paused from first person (the button), Escape continues the game in first person.
    Press(vx::Key::Escape);
    modes->_GameMode = GameMode::Fps;
    ASSERT_TRUE(Controller()->CallOperation("PauseGame"));
    Press(vx::Key::Escape);
    EXPECT_FALSE(Controller()->IsPaused());
    EXPECT_EQ(modes->_GameMode, GameMode::Fps);
}

}  // namespace
