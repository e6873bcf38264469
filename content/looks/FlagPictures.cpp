/*
 * Paints the two armies' flags by asking, for points across the picture, which colour the cloth
 * has there. FlagTexture looks in its cache and otherwise calls FlagImage, which reads size and
 * army from the name and hands over to Paint. Paint samples RomanAt or BarbarianAt through
 * PaintCoverage. Both painters test from the outside in: fringe, border, emblem and then plain
 * cloth, with the first match deciding in most steps.
 */
#include "content/looks/FlagPictures.h"

#include "content/looks/CoveragePicture.h"

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace content::looks {
namespace {

// Linear blend in which t = 0 gives a and t = 1 gives b; t is not clamped, so callers keep it in
// range.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kCrimson{0.62f, 0.06f, 0.05f};
constexpr Rgb kDeepCrimson{0.40f, 0.03f, 0.03f};
constexpr Rgb kGold{0.96f, 0.76f, 0.24f};
constexpr Rgb kDarkGold{0.70f, 0.48f, 0.10f};
constexpr Rgb kBlue{0.10f, 0.22f, 0.55f};
constexpr Rgb kDeepBlue{0.05f, 0.11f, 0.30f};
constexpr Rgb kCream{0.93f, 0.88f, 0.72f};
constexpr Rgb kLeather{0.42f, 0.27f, 0.13f};
constexpr Rgb kFur{0.55f, 0.45f, 0.33f};

// Counts how many edges a ray from p towards +X crosses; an odd number means inside. Horizontal
// edges fail the first test, which also keeps the division from dividing by zero. An empty list
// gives false, as the loop does not run.
bool InPolygon(const std::vector<vx::Vec2>& poly, vx::Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const vx::Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Distance from p to the segment ab.
float SegmentDistance(vx::Vec2 p, vx::Vec2 a, vx::Vec2 b) {
    const vx::Vec2 ab = b - a;
    // The lower limit on the divisor covers a segment whose ends coincide; t is then 0 and the
    // result is the distance to a.
    const float t = std::clamp(vx::Dot(p - a, ab) / std::max(vx::Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return vx::Length(p - (a + ab * t));
}

// The cloth's colour at (x, y) in units of the flag's height (x in 0..4/3, y 0 at the top),
// `fringe` the depth of the tassel row at the bottom. Transparent between the tassels.
bool RomanAt(vx::Vec2 p, Rgb& out) {
    const float w = 4.0f / 3.0f, fringe = 0.14f, clothBottom = 1.0f - fringe;
    if (p.y > clothBottom) {
        // Gold tassels hanging from the cloth, rounded at the ends.
        const float period = w / 9.0f, cx = (std::floor(p.x / period) + 0.5f) * period;
        // A tassel narrows to half its width on the way down, from 0.28 of the period on either
        // side of its middle to 0.14.
        const float half = period * 0.28f * (1.0f - 0.5f * (p.y - clothBottom) / fringe);
        if (std::abs(p.x - cx) > half) return false;
        out = Mix(kGold, kDarkGold, (p.y - clothBottom) / fringe);
        return true;
    }
    // Distance to the nearest side of the cloth, which yields frames of even width: dark gold up
    // to 0.012, gold up to 0.055, then a deep crimson line up to 0.075.
    const float edge = std::min({p.x, w - p.x, p.y, clothBottom - p.y});
    if (edge < 0.055f) {
        out = edge < 0.012f ? kDarkGold : kGold;
        return true;
    }
    if (edge < 0.075f) {
        out = kDeepCrimson;
        return true;
    }
    // The cloth, a little darker towards its edges.
    out = Mix(kCrimson, kDeepCrimson, std::clamp(0.35f - edge, 0.0f, 0.35f));
    const vx::Vec2 c{w * 0.5f, clothBottom * 0.5f};
    const vx::Vec2 d = p - c;
    // The laurel wreath: leaves along a ring, open at the top.
    const float angle = std::atan2(d.x, d.y);  // 0 at the bottom, grows both ways up
    // Leaf centres end at 2.5 radians on both sides, so points beyond 2.6 skip the loop. That
    // leaves a gap of about 62 degrees at the top of the wreath.
    if (std::abs(angle) < 2.6f) {
        const float ring = 0.31f;
        for (int i = 0; i < 11; ++i) {
            // Leaves are 0.25 radians apart, about 0.078 along the ring, and 0.09 long, so
            // neighbours overlap slightly.
            const float a = (float(i) / 10.0f) * 2.5f;
            for (float s : {-1.0f, 1.0f}) {
                const vx::Vec2 leaf = c + vx::Vec2(std::sin(a * s), std::cos(a)) * ring;
                const vx::Vec2 q = p - leaf;
                // An ellipse along the ring's tangent.
                const vx::Vec2 tangent{std::cos(a * s), -std::sin(a) * s};
                const float along = vx::Dot(q, tangent), across = q.x * tangent.y - q.y * tangent.x;
                // The point is split into parts along and across the leaf; the leaf is an ellipse
                // with half axes 0.045 and 0.022.
                if ((along * along) / (0.045f * 0.045f) + (across * across) / (0.022f * 0.022f) < 1.0f) {
                    out = kGold;
                    return true;
                }
            }
        }
    }
    // The eagle: body, spread wings and head, in gold.
    const std::vector<vx::Vec2> body = {{c.x, c.y - 0.16f}, {c.x + 0.05f, c.y}, {c.x, c.y + 0.16f}, {c.x - 0.05f, c.y}};
    const std::vector<vx::Vec2> wingR = {{c.x + 0.03f, c.y - 0.05f}, {c.x + 0.22f, c.y - 0.17f}, {c.x + 0.19f, c.y - 0.04f},
                                         {c.x + 0.16f, c.y + 0.04f}, {c.x + 0.03f, c.y + 0.03f}};
    std::vector<vx::Vec2> wingL;
    // Mirrors the right wing about the centre line: a corner 0.22 to the right lands 0.22 to the
    // left.
    for (vx::Vec2 v : wingR) wingL.push_back({2.0f * c.x - v.x, v.y});
    const std::vector<vx::Vec2> tail = {{c.x - 0.06f, c.y + 0.19f}, {c.x + 0.06f, c.y + 0.19f}, {c.x, c.y + 0.10f}};
    // y grows downwards, so the head at c.y - 0.17 is on top. The wing tips are about 0.28 from
    // the centre, just inside the wreath's inner edge at 0.288.
    if (InPolygon(body, p) || InPolygon(wingR, p) || InPolygon(wingL, p) || InPolygon(tail, p) ||
        vx::Length(p - vx::Vec2(c.x, c.y - 0.17f)) < 0.035f) {
        out = kGold;
        return true;
    }
    // Plain cloth: out still holds the shaded crimson set before the emblem tests.
    return true;
}

// Follows the same contract as RomanAt: false means transparent, and out is set whenever the
// result is true.
bool BarbarianAt(vx::Vec2 p, Rgb& out) {
    const float w = 4.0f / 3.0f, fringe = 0.15f, clothBottom = 1.0f - fringe;
    if (p.y > clothBottom) {
        // Ragged fur strips, each a little longer or shorter.
        const float period = w / 7.0f;
        const float index = std::floor(p.x / period), cx = (index + 0.5f) * period;
        // Strip lengths vary with the index but not between runs: strip 0 is 0.105 long, strip 1
        // about 0.139, and none exceeds the fringe depth of 0.15.
        const float length = fringe * (0.7f + 0.3f * std::abs(std::sin(index * 2.3f)));
        const float half = period * 0.34f * (1.0f - 0.6f * (p.y - clothBottom) / length);
        if (p.y - clothBottom > length || std::abs(p.x - cx) > half) return false;
        out = Mix(kFur, kLeather, (p.y - clothBottom) / fringe);
        return true;
    }
    const float edge = std::min({p.x, w - p.x, p.y, clothBottom - p.y});
    if (edge < 0.06f) {
        // A leather border with stitches.
        const bool stitch = edge > 0.025f && edge < 0.035f && std::fmod(p.x + p.y, 0.06f) < 0.03f;
        out = stitch ? kCream : kLeather;
        return true;
    }
    out = Mix(kBlue, kDeepBlue, std::clamp(0.4f - edge, 0.0f, 0.4f));
    // The triskele: three arms curling out from the centre, each a spiral of growing radius.
    const vx::Vec2 c{w * 0.5f, clothBottom * 0.5f};
    const float thickness = 0.028f;
    for (int arm = 0; arm < 3; ++arm) {
        // 2.0943951 is a third of a full turn, which spaces the arms evenly.
        const float start = float(arm) * 2.0943951f;
        vx::Vec2 prev = c;
        // The spiral is approximated by 24 straight pieces. Its radius grows from 0 to 0.30 while
        // it turns 4.2 radians, about 241 degrees, and its half width grows from about 0.017 to
        // 0.034.
        for (int s = 1; s <= 24; ++s) {
            const float t = float(s) / 24.0f;
            const float a = start + t * 4.2f;
            const vx::Vec2 q = c + vx::Vec2(std::cos(a), std::sin(a)) * (0.30f * t);
            if (SegmentDistance(p, prev, q) < thickness * (0.6f + 0.6f * t)) {
                out = kCream;
                return true;
            }
            prev = q;
        }
    }
    if (vx::Length(p - c) < 0.045f) out = kCream;
    return true;
}

vx::Image Paint(bool roman, int width, int height) {
    constexpr int kSamples = 3;  // per axis: smooth edges
    // With yUp false, y runs down from the top as the painters expect. Nine samples per pixel give
    // alpha in ninths: five covered points make 5/9, stored as 142.
    return PaintCoverage(width, height, kSamples, false,
                         [&](vx::Vec2 p, Rgb& c) { return roman ? RomanAt(p, c) : BarbarianAt(p, c); });
}

}  // namespace

// "flag_romans_small" is cut to "flag_romans" and painted 96 high and 128 wide. The size test asks
// for more than the suffix alone, so "_small" by itself matches no flag and gives an empty image.
vx::Image FlagImage(std::string_view picture) {
    const bool small = picture.size() > 6 && picture.substr(picture.size() - 6) == "_small";
    const std::string_view base = small ? picture.substr(0, picture.size() - 6) : picture;
    const int height = small ? 96 : 192, width = height * 4 / 3;
    if (base == "flag_romans") return Paint(true, width, height);
    if (base == "flag_barbarians") return Paint(false, width, height);
    return {};
}

vx::TextureHandle FlagTexture(std::string_view picture) {
    static std::map<std::string, vx::TextureHandle, std::less<>> painted;
    // A handle the renderer no longer accepts is treated as a miss; the flag is painted again and
    // the new handle replaces the old entry. Unknown names are not stored.
    if (auto it = painted.find(picture); it != painted.end() && vx::Renderer::IsTextureValid(it->second)) return it->second;
    const vx::Image image = FlagImage(picture);
    if (image.Empty()) return {};
    vx::TextureDef def;
    def.filter = vx::TextureFilter::Trilinear;
    return painted[std::string(picture)] = vx::Renderer::CreateTexture(image, def);
}

}  // namespace content::looks
