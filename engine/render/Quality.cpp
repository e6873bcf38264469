#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace vx::QualitySettings {

namespace {
int gLevel = 4;
int gResWidth = 0, gResHeight = 0;
float gScale = 1.0f;
}  // namespace

void SetQualityLevel(int level) { gLevel = std::clamp(level, 0, 4); }
int GetQualityLevel() { return gLevel; }

int ShadowMapSize(int level) {
    static const int sizes[5] = {0, 512, 1024, 2048, 2048};
    return sizes[std::clamp(level, 0, 4)];
}

bool BloomAllowed(int level) { return level >= 3; }

float ParticleFraction(int level) {
    static const float fractions[5] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    return fractions[std::clamp(level, 0, 4)];
}

void SetRenderResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        gResWidth = gResHeight = 0;
        return;
    }
    gResWidth = std::min(width, 8192);
    gResHeight = std::min(height, 8192);
}

void GetRenderResolution(int& width, int& height) {
    width = gResWidth;
    height = gResHeight;
}

void SetRenderScale(float scale) { gScale = std::clamp(scale, 0.25f, 1.0f); }
float GetRenderScale() { return gScale; }

void GetRenderSize(int outputWidth, int outputHeight, int& width, int& height) {
    if (gResWidth > 0 && gResHeight > 0) {
        width = gResWidth;
        height = gResHeight;
        return;
    }
    // A scale such as 0.7 is not exact as a float (1365 x 0.7f = 955.49998): the product is
    // snapped to a thousandth of a pixel, far above the float's error, before it is rounded to
    // the nearest integer with ties to even (rint in the default rounding mode).
    const auto side = [](int output, float scale) {
        const double snapped = std::round(double(output) * double(scale) * 1e3) / 1e3;
        return std::max(1, int(std::rint(snapped)));
    };
    width = side(outputWidth, gScale);
    height = side(outputHeight, gScale);
}

}  // namespace vx::QualitySettings
