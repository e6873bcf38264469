// Fast forward and slow motion: a frame above 1x runs several whole steps, never a longer one;
// a stop made inside a fast frame ends it; each later step sees the sub-step hook.
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts its hooks and remembers every frame's scaled step and the scaled time it saw.
struct Counter : vx::Behaviour {
    int updates = 0, fixedSteps = 0;
    float longestStep = 0.0f;
    std::vector<double> times;
    int pauseAtUpdate = -1;  // stops time in that update (1-based)
    void Update() override {
        ++updates;
        longestStep = std::max(longestStep, vx::Time::DeltaTime());
        times.push_back(GetScene().GetTime().time);
        if (updates == pauseAtUpdate) vx::Time::SetTimeScale(0.0f);
    }
    void FixedUpdate() override { ++fixedSteps; }
};

TEST(TimeScale, FourTimesAsFastRunsFourOneTimesFramesPerFrameExactly) {
    for (float scale : {2.0f, 4.0f}) {
        vx::Scene slow, fast;
        auto* a = slow.CreateObject("a")->AddComponent<Counter>();
        auto* b = fast.CreateObject("b")->AddComponent<Counter>();
        fast.GetTime().timeScale = scale;
        EXPECT_EQ(fast.StepsPerFrame(), static_cast<int>(scale));
        const int frames = 90;
        for (int i = 0; i < frames * static_cast<int>(scale); ++i) slow.Step(kFrame);
        for (int i = 0; i < frames; ++i) fast.Step(kFrame);
        EXPECT_EQ(b->updates, a->updates) << scale;
        EXPECT_EQ(b->fixedSteps, a->fixedSteps) << scale;
        EXPECT_EQ(b->times, a->times) << scale << ": every step at the same scaled time";
        EXPECT_FLOAT_EQ(b->longestStep, kFrame) << scale << ": never a longer step";
        EXPECT_NEAR(fast.GetTime().unscaledTime, frames * kFrame, 1e-4) << "real time is the frames shown";
    }
}

TEST(TimeScale, SlowMotionTakesShorterStepsAndOneAFrame) {
    vx::Scene scene;
    auto* c = scene.CreateObject("c")->AddComponent<Counter>();
    scene.GetTime().timeScale = 0.25f;
    EXPECT_EQ(scene.StepsPerFrame(), 1);
    for (int i = 0; i < 240; ++i) scene.Step(kFrame);
    EXPECT_EQ(c->updates, 240);
    EXPECT_FLOAT_EQ(c->longestStep, kFrame * 0.25f);
    EXPECT_NEAR(scene.GetTime().time, 1.0, 1e-4);
    EXPECT_EQ(c->fixedSteps, 50);  // one second of 0.02 s physics steps
}

TEST(TimeScale, AStopInsideAFastFrameEndsItAndTheHookRunsBetweenSteps) {
    vx::Scene scene;
    auto* c = scene.CreateObject("c")->AddComponent<Counter>();
    int hooks = 0;
    scene.SetSubStepHook([&hooks]() { ++hooks; });
    scene.GetTime().timeScale = 4.0f;
    scene.Step(kFrame);  // Start and four steps
    EXPECT_EQ(c->updates, 4);
    EXPECT_EQ(hooks, 3);
    c->pauseAtUpdate = 6;  // the second step of the next frame stops time
    scene.Step(kFrame);
    EXPECT_EQ(c->updates, 6) << "the steps after the stop did not run";
    EXPECT_EQ(scene.GetTime().timeScale, 0.0f);
    scene.Step(kFrame);
    EXPECT_EQ(c->updates, 7) << "a stopped scene still updates once a frame";
    EXPECT_EQ(c->longestStep, kFrame);
}

}  // namespace
