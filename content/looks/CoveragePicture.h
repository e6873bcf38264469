#pragma once
// Pictures drawn in code from a function of the point: each pixel averages the colours of the
// covered points of a samples x samples grid inside it, and its alpha is the share covered, so
// edges come out smooth. Colours stay unpremultiplied.

#include "engine/math/Math.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdint>

namespace content::looks {

struct Rgb {
    float r, g, b;
};

// `mark(p, colour)` says whether point p is covered and, if so, its colour. p is measured in
// picture heights from the left edge and from the top (or, with `yUp`, from the bottom).
template <class Mark>
vx::Image PaintCoverage(int width, int height, int samples, bool yUp, Mark&& mark) {
    vx::Image image(width, height);
    const float n = float(samples * samples);
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const float down = (float(y) + (float(sy) + 0.5f) / float(samples)) / float(height);
                    const vx::Vec2 p{(float(x) + (float(sx) + 0.5f) / float(samples)) / float(height),
                                     yUp ? 1.0f - down : down};
                    Rgb c{};
                    if (mark(p, c)) r += c.r, g += c.g, b += c.b, covered += 1.0f;
                }
            const float cover = covered > 0.0f ? covered : 1.0f;
            image.Set(x, y, {byte(r / cover), byte(g / cover), byte(b / cover), byte(covered / n)});
        }
    return image;
}

}  // namespace content::looks
