// The process-wide quality settings: the size the scene is drawn at for an output size.
#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;

// The settings are static and outlive a test, so they are put back here; a resolution of 0 by 0
// lets the scale decide again.
class RenderSize : public ::testing::Test {
protected:
    void TearDown() override {
        QualitySettings::SetRenderResolution(0, 0);
        QualitySettings::SetRenderScale(1.0f);
    }
};

TEST_F(RenderSize, TheOutputTimesTheScaleRoundsHalvesToEven) {
    struct Case {
        float scale;
        int outW, outH, w, h;
    } cases[] = {
        {1.0f, 1920, 1080, 1920, 1080},
        {0.8f, 1920, 1080, 1536, 864},
        {0.7f, 1920, 1080, 1344, 756},
        {0.75f, 1366, 768, 1024, 576},  // 1024.5 -> 1024
        {0.7f, 1365, 767, 956, 537},    // 955.5 -> 956, 536.9 -> 537
        {0.9f, 1, 1, 1, 1},             // never below one pixel
    };
    for (const Case& c : cases) {
        QualitySettings::SetRenderScale(c.scale);
        int w = 0, h = 0;
        QualitySettings::GetRenderSize(c.outW, c.outH, w, h);
        EXPECT_EQ(w, c.w) << c.scale << " x " << c.outW;
        EXPECT_EQ(h, c.h) << c.scale << " x " << c.outH;
    }
}

TEST_F(RenderSize, AFixedResolutionWinsOverTheScale) {
    // Alone, this scale would give 960 by 540, so the expected 640 by 360 can only come from the
    // fixed resolution.
    QualitySettings::SetRenderScale(0.5f);
    QualitySettings::SetRenderResolution(640, 360);
    int w = 0, h = 0;
    QualitySettings::GetRenderSize(1920, 1080, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

}  // namespace
