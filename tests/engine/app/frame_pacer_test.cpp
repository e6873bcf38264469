// Frame pacing against a clock that only moves when told: quick frames wait out their
// interval on a steady cadence, slow ones are not made up for, and the interval follows the
// display.

#include "engine/app/FramePacer.h"
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

// Time stands still except for work the test does and sleeps the pacer asks for; a sleep may
// be set to overshoot, as real ones do.
class FakeClock : public FramePacer::Clock {
public:
    double Now() override { return now; }
    void Sleep(double seconds) override {
        sleeps.push_back(seconds);
        now += seconds + overshoot;
    }
    double now = 100.0;
    double overshoot = 0.0;
    std::vector<double> sleeps;
};

constexpr double kSixty = 1.0 / 60.0;

TEST(FramePacer, QuickFramesWaitForTheirIntervalOnASteadyCadence) {
    FakeClock clock;
    FramePacer pacer(clock, kSixty);
    const double start = clock.now;
    for (int frame = 1; frame <= 5; ++frame) {
        clock.now += 0.004;  // the frame's work
        EXPECT_NEAR(pacer.EndFrame(), kSixty - 0.004, 1e-9) << frame;
        EXPECT_NEAR(clock.now, start + frame * kSixty, 1e-9) << frame;
    }
    // Sleeps that overshoot do not push the cadence back: the next wait is shorter.
    clock.overshoot = 0.001;
    clock.now += 0.004;
    pacer.EndFrame();
    clock.now += 0.004;
    EXPECT_NEAR(pacer.EndFrame(), kSixty - 0.004 - 0.001, 1e-9);
}

TEST(FramePacer, ASlowFrameIsNotMadeUpWithABurstOfQuickOnes) {
    FakeClock clock;
    FramePacer pacer(clock, kSixty);
    clock.now += 0.050;  // three intervals of work
    EXPECT_EQ(pacer.EndFrame(), 0.0);
    clock.now += 0.004;  // the next frame still waits its whole interval, counted from the slow one's end
    EXPECT_NEAR(pacer.EndFrame(), kSixty - 0.004, 1e-9);
    EXPECT_EQ(clock.sleeps.size(), 1u);
}

// A scene's own frame rate: the next frame waits the new interval; the request is kept until
// it is withdrawn, and nonsense withdraws it.
TEST(FramePacer, ANewIntervalPacesTheNextFrame) {
    FakeClock clock;
    FramePacer pacer(clock, 1.0 / 144.0);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    pacer.SetInterval(1.0 / Application::TargetFrameRate());
    clock.now += 0.004;
    EXPECT_NEAR(pacer.EndFrame(), kSixty - 0.004, 1e-9);
    pacer.SetInterval(-1.0);
    EXPECT_EQ(pacer.GetInterval(), 0.0);
    Application::SetTargetFrameRate(-5);
    EXPECT_EQ(Application::TargetFrameRate(), 0);
}

TEST(FramePacer, AnIntervalOfZeroNeverSleeps) {
    FakeClock clock;
    FramePacer pacer(clock, 0.0);
    for (int i = 0; i < 3; ++i) {
        clock.now += 0.001;
        EXPECT_EQ(pacer.EndFrame(), 0.0);
    }
    EXPECT_TRUE(clock.sleeps.empty());
    FramePacer negative(clock, -1.0);
    EXPECT_EQ(negative.GetInterval(), 0.0);
}

TEST(FramePacer, TheIntervalFollowsTheDisplayAndLeavesRoomForVsync) {
    EXPECT_DOUBLE_EQ(FramePacer::IntervalFor(60, false), kSixty);
    EXPECT_DOUBLE_EQ(FramePacer::IntervalFor(0, false), kSixty);  // unknown: 60 Hz
    EXPECT_DOUBLE_EQ(FramePacer::IntervalFor(144, false), 1.0 / 144.0);
    // With vsync the display paces; the cap only catches a driver that does not wait.
    EXPECT_LT(FramePacer::IntervalFor(60, true), kSixty);
    EXPECT_GT(FramePacer::IntervalFor(60, true), 1.0 / 75.0);
}

TEST(FramePacer, TheSystemClockSleepsAboutAsLongAsAsked) {
    FramePacer::Clock& clock = FramePacer::SystemClock();
    const double before = clock.Now();
    clock.Sleep(0.002);
    EXPECT_GE(clock.Now() - before, 0.002);
}

}  // namespace
}  // namespace vx
