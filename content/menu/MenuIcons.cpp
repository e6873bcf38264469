/*
 * Paints the level selection's four marks pixel by pixel and keeps each as a texture. Mark decides
 * the colour at one point of a unit square and whether the mark covers it, working from polygons,
 * distances to segments and circles. Paint passes that test to the coverage painter, which turns
 * it into an image. MenuIconTexture calls Paint only when its cached handle is null or no longer
 * valid, so ordinary calls return the stored texture. Within a mark the first shape that returns
 * lies on top, so the order of the tests is the drawing order.
 */
#include "content/menu/MenuIcons.h"

#include "content/looks/CoveragePicture.h"

#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content::menu {
namespace {

using looks::Rgb;

// Even-odd test: counts the edges that a ray from p towards larger x crosses, and an odd count
// means inside. j trails i by one and starts at the last corner, which closes the outline. An
// empty polygon gives false, as the loop never runs.
bool InPolygon(const std::vector<vx::Vec2>& poly, vx::Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const vx::Vec2 a = poly[i], b = poly[j];
        // An edge counts only when its ends lie on different sides of p.y, so a level edge is
        // skipped before the division by b.y - a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

float SegmentDistance(vx::Vec2 p, vx::Vec2 a, vx::Vec2 b) {
    const vx::Vec2 ab = b - a;
    // t is the foot of the perpendicular, held to 0..1 so that points past an end measure to that
    // end. The 1e-9 floor keeps a segment of no length from dividing by zero.
    const float t = std::clamp(vx::Dot(p - a, ab) / std::max(vx::Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return vx::Length(p - (a + ab * t));
}

constexpr Rgb kGold{0.98f, 0.78f, 0.25f}, kDarkGold{0.62f, 0.42f, 0.08f}, kRuby{0.75f, 0.08f, 0.10f};
constexpr Rgb kSteel{0.86f, 0.88f, 0.92f}, kDarkSteel{0.45f, 0.47f, 0.52f}, kHilt{0.55f, 0.33f, 0.14f};
constexpr Rgb kIron{0.62f, 0.63f, 0.66f}, kDarkIron{0.28f, 0.28f, 0.31f};

// The colour of the mark at p (0..1, y up); false where it is transparent. Each mark has a
// dark rim so it reads on any plate.
bool Mark(MenuIcon icon, vx::Vec2 p, Rgb& out) {
    switch (icon) {
        case MenuIcon::Crown: {
            const std::vector<vx::Vec2> crown = {{0.12f, 0.22f}, {0.88f, 0.22f}, {0.94f, 0.74f}, {0.72f, 0.50f},
                                                 {0.50f, 0.84f}, {0.28f, 0.50f}, {0.06f, 0.74f}};
            const std::vector<vx::Vec2> inner = {{0.18f, 0.28f}, {0.82f, 0.28f}, {0.86f, 0.62f}, {0.71f, 0.44f},
                                                 {0.50f, 0.74f}, {0.29f, 0.44f}, {0.14f, 0.62f}};
            // The balls on the three points come before the outline test, because they reach
            // beyond the polygon and would be cut off by its early return.
            for (vx::Vec2 tip : {vx::Vec2{0.06f, 0.78f}, vx::Vec2{0.50f, 0.88f}, vx::Vec2{0.94f, 0.78f}})
                if (vx::Length(p - tip) < 0.07f) {
                    out = vx::Length(p - tip) < 0.045f ? kGold : kDarkGold;
                    return true;
                }
            if (!InPolygon(crown, p)) return false;
            out = InPolygon(inner, p) ? kGold : kDarkGold;
            if (vx::Length(p - vx::Vec2{0.5f, 0.36f}) < 0.07f) out = kRuby;
            // Drawn after the ruby, so the band wins where they meet: the ruby reaches down to
            // 0.29 and the band up to 0.30.
            if (p.y < 0.30f && p.y > 0.24f) out = kDarkGold;
            return true;
        }
        case MenuIcon::Swords: {
            // Two blades crossing, hilts at the bottom.
            for (float s : {-1.0f, 1.0f}) {
                // s = -1 puts the hilt at x 0.8 and the tip at 0.2, s = 1 mirrors it. The first
                // sword to cover p returns, so the one with its hilt on the right lies on top.
                const vx::Vec2 hilt{0.5f - 0.30f * s, 0.14f}, tip{0.5f + 0.30f * s, 0.90f};
                const vx::Vec2 dir = vx::Normalize(tip - hilt), across{-dir.y, dir.x};
                const vx::Vec2 guard = hilt + dir * 0.18f;
                const float blade = SegmentDistance(p, guard, tip);
                if (blade < 0.055f) {
                    out = blade < 0.035f ? kSteel : kDarkSteel;
                    return true;
                }
                if (SegmentDistance(p, guard - across * 0.13f, guard + across * 0.13f) < 0.04f) {
                    out = kGold;
                    return true;
                }
                if (SegmentDistance(p, hilt, guard) < 0.035f) {
                    out = kHilt;
                    return true;
                }
                if (vx::Length(p - hilt) < 0.05f) {
                    out = kGold;
                    return true;
                }
            }
            return false;
        }
        case MenuIcon::Padlock: {
            // The shackle: a thick arch above the body.
            const vx::Vec2 c{0.5f, 0.56f};
            const float r = vx::Length(p - c);
            if (p.y >= c.y && r > 0.17f && r < 0.27f) {
                out = r < 0.19f || r > 0.25f ? kDarkIron : kIron;
                return true;
            }
            // The straight legs continue the arch: 0.5 - 0.27 = 0.23 and 0.5 - 0.17 = 0.33. They
            // run down to 0.48, over the body's top edge at 0.52.
            if (p.y < c.y && p.y > 0.48f && ((p.x > 0.23f && p.x < 0.33f) || (p.x > 0.67f && p.x < 0.77f))) {
                out = kIron;
                return true;
            }
            const bool body = p.x > 0.16f && p.x < 0.84f && p.y > 0.10f && p.y < 0.52f;
            if (!body) return false;
            const bool rim = p.x < 0.20f || p.x > 0.80f || p.y < 0.14f || p.y > 0.48f;
            out = rim ? kDarkGold : kGold;
            const bool hole = vx::Length(p - vx::Vec2{0.5f, 0.34f}) < 0.06f || (std::abs(p.x - 0.5f) < 0.025f && p.y > 0.19f && p.y < 0.34f);
            if (hole) out = kDarkIron;
            return true;
        }
        case MenuIcon::Coin: {
            const float r = vx::Length(p - vx::Vec2{0.5f, 0.5f});
            if (r > 0.44f) return false;
            out = r > 0.38f ? kDarkGold : kGold;
            if (r < 0.28f && r > 0.22f) out = kDarkGold;
            return true;
        }
    }
    return false;
}

vx::Image Paint(MenuIcon icon) {
    constexpr int kSize = 64, kSamples = 3;
    return looks::PaintCoverage(kSize, kSize, kSamples, true, [&](vx::Vec2 p, Rgb& c) { return Mark(icon, p, c); });
}

}  // namespace

vx::TextureHandle MenuIconTexture(MenuIcon icon) {
    // One slot for each MenuIcon value, indexed by the enum's number, so a fifth mark needs a
    // larger array.
    static vx::TextureHandle painted[4];
    vx::TextureHandle& t = painted[static_cast<int>(icon)];
    if (t.IsNull() || !vx::Renderer::IsTextureValid(t)) {
        vx::TextureDef def;
        def.filter = vx::TextureFilter::Trilinear;
        t = vx::Renderer::CreateTexture(Paint(icon), def);
    }
    return t;
}

}  // namespace content::menu
