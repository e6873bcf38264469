// The replay's timeline in process: a scrub to a moment shows the battle exactly as a straight
// run to that moment does, backwards (the run starts over) as well as forwards.

#include "apps/vexilla/GameHooks.h"
#include "apps/vexilla/ReplayViewer.h"
#include "content/Content.h"
#include "engine/app/Timeline.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/battle/BattleReplay.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the player sees of the battle at a moment: every soldier's place, side by side.
struct Moment {
    std::vector<vx::Vec3> ally, enemy;
    bool operator==(const Moment&) const = default;
};

Moment Look() {
    Moment m;
    const GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return m;
    for (const bool ally : {true, false}) {
        const FactionController* side = ally ? hub->_Ally.Get() : hub->_Enemy.Get();
        if (side == nullptr) continue;
        for (const auto& ref : side->_FactionSoldiers)
            if (const Soldier* s = ref.Get()) (ally ? m.ally : m.enemy).push_back(s->GetPosition());
    }
    return m;
}

class ReplayTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        std::string pattern = (fs::temp_directory_path() / "vx-timeline-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Level 2: a row of legionaries deployed, the battle started and the attack ordered.
        replay.seed = 4;
        replay.arguments = {"--level", "Level2"};
        replay.frames = 900;
        std::ostringstream s;
        s << R"([{"at": 1.1, "click": "UnitButton0"})";
        for (int c = 0; c < 6; ++c) s << R"(, {"at": )" << 1.2 + 0.05 * c << R"(, "click": "BuildSlot_0_)" << c << "\"}";
        s << R"(, {"at": 1.6, "click": "StartBattleButton"}, {"at": 1.7, "click": "AttackButton"}])";
        replay.eventsJson = s.str();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<vx::Timeline> MakeTimeline() {
        vx::TimelineRecording recording;
        std::string error;
        EXPECT_TRUE(MakeReplayRecording(replay, (dir / "run").string(), 0, hooks, recording, error)) << error;
        return std::make_unique<vx::Timeline>(std::move(recording), hooks, nullptr);
    }
    Moment StraightRunTo(int64_t frame) {
        auto timeline = MakeTimeline();
        std::string error;
        EXPECT_TRUE(timeline->Restart(error)) << error;
        for (int64_t f = 0; f < frame; ++f) EXPECT_TRUE(timeline->StepFrame(error)) << error;
        EXPECT_EQ(timeline->Frame(), frame);
        return Look();
    }

    fs::path dir;
    Replay replay;
    vx::AppHooks hooks = MakeGameHooks();
};

TEST_F(ReplayTimelineTest, AScrubBackShowsTheBattleAsAStraightRunToThatMomentDoes) {
    constexpr int64_t kEarly = 330, kLate = 560;  // both in the battle, soldiers falling between
    const Moment early = StraightRunTo(kEarly);
    ASSERT_FALSE(early.ally.empty());
    ASSERT_FALSE(early.enemy.empty());

    auto timeline = MakeTimeline();
    std::string error;
    // Forward past the moment, within bounded steps, as the window does while catching up.
    while (timeline->Frame() < kLate) ASSERT_TRUE(timeline->SeekToward(kLate, 64, error)) << error;
    const Moment late = Look();
    EXPECT_NE(late, early);
    EXPECT_LT(late.ally.size() + late.enemy.size(), early.ally.size() + early.enemy.size()) << "nobody fell";

    // Back: the run starts over and steps up to the moment again.
    ASSERT_TRUE(timeline->SeekToward(kEarly, kEarly, error)) << error;
    EXPECT_EQ(timeline->Frame(), kEarly);
    EXPECT_EQ(timeline->Starts(), 2);
    const Moment again = Look();
    EXPECT_EQ(again.ally.size(), early.ally.size());
    EXPECT_EQ(again.enemy.size(), early.enemy.size());
    EXPECT_TRUE(again == early) << "the soldiers stand elsewhere after the scrub back";

    // And forward again to the later moment: the same as the first time.
    ASSERT_TRUE(timeline->SeekToward(kLate, kLate, error)) << error;
    EXPECT_TRUE(Look() == late);
}

TEST_F(ReplayTimelineTest, SeeksAreClampedToTheRecordingAndFramesFollowTheTime) {
    auto timeline = MakeTimeline();
    std::string error;
    ASSERT_TRUE(timeline->SeekToward(-5, 10, error)) << error;
    EXPECT_EQ(timeline->Frame(), 0);
    EXPECT_EQ(timeline->FrameAt(1.0), 60);
    EXPECT_EQ(timeline->FrameAt(-3.0), 0);
    EXPECT_EQ(timeline->FrameAt(1e6), replay.frames);
    ASSERT_TRUE(timeline->SeekToward(100, 40, error)) << error;
    EXPECT_EQ(timeline->Frame(), 40);  // bounded: the rest comes with the next calls
    EXPECT_EQ(timeline->Starts(), 1);
}

}  // namespace
