// Battlefield ground: paint layers with textures made in code, worn earth, grass tufts, and
// the light of an open plain.
#include "content/looks/GroundLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "game/terrain/GrassFromPaint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace content::looks {
namespace {

// ---- noise ---------------------------------------------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates are fine here. The result depends on
    // nothing but the arguments, which lets neighbouring cells agree on the value of a corner they
    // share.
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// The low 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
float Lattice(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) & 0xffffffu) / 16777215.0f; }

// The slope is zero at 0 and at 1, so noise cells and blended edges meet without a crease. Expects
// t in 0..1.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise in 0..1 on a lattice that repeats every `period` cells (0: never).
float Noise(float x, float y, int period, uint32_t seed) {
    // Floor, not a plain cast, keeps the fraction in 0..1 left of the origin: x = -0.25 gives cell
    // -1 and fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    int x0 = int(fx), y0 = int(fy), x1 = x0 + 1, y1 = y0 + 1;
    if (period > 0) {
        // The remainder of a negative number is negative in C++, hence the second step: with
        // period 4, -1 becomes 3. Both corners are wrapped separately, so the last cell blends
        // back into corner 0.
        auto wrap = [period](int v) { return ((v % period) + period) % period; };
        x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
    }
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
    const float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of `octaves` noises, each twice as fine and half as strong; 0..1.
float Fbm(float x, float y, int octaves, int period, uint32_t seed) {
    // The period doubles along with the coordinates, so every octave repeats over the same
    // distance as the first. Dividing by the summed strengths (0.9375 for four octaves) keeps the
    // result in 0..1; octaves must be at least 1, or this is 0 / 0.
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(x, y, period, seed + uint32_t(o) * 101u) * amp;
        norm += amp;
        x *= 2.0f, y *= 2.0f, amp *= 0.5f;
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

// Needs a and b to differ. Callers pass a < b and subtract the result from 1 when they want a
// falling edge.
float SmoothStep(float a, float b, float x) { return Smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f)); }

// ---- textures --------------------------------------------------------------------------------

constexpr int kTextureSize = 256;
constexpr float kDetail = float(kTextureSize) / 128.0f;  // marks scale with the picture
constexpr float kTextureMean = kGroundTextureMean;

// Brightness and a warm/cool shift per pixel, turned into an image whose channels average to
// kTextureMean (the layer colour is divided by it, so the layer shows its colour on average).
vx::Image ToTexture(const std::vector<float>& value, const std::vector<float>& warmth) {
    // Warmth raises red and lowers blue while green keeps the plain brightness: at warmth 1 the
    // factors are 1.12, 1 and 0.84. Both inputs must hold one entry per pixel, row by row.
    std::vector<std::array<float, 3>> rgb(value.size());
    for (size_t i = 0; i < value.size(); ++i)
        rgb[i] = {value[i] * (1.0f + 0.12f * warmth[i]), value[i], value[i] * (1.0f - 0.16f * warmth[i])};
    // Scale each channel to the mean; the brightest marks clip at white, so correct the scale
    // a few times against the clipped result.
    std::array<float, 3> k{1.0f, 1.0f, 1.0f};
    for (int pass = 0; pass < 4; ++pass)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (const auto& p : rgb) sum += std::clamp(p[size_t(c)] * k[size_t(c)], 0.0f, 1.0f);
            // If clipping leaves a channel's average a tenth too low, the next pass divides its
            // factor by 0.9. The lower bound prevents a division by zero on a black channel.
            k[size_t(c)] *= kTextureMean / std::max(float(sum / double(rgb.size())), 1e-3f);
        }
    vx::Image img(kTextureSize, kTextureSize);
    for (size_t i = 0; i < value.size(); ++i) {
        auto byte = [&](int c) { return uint8_t(std::clamp(rgb[i][size_t(c)] * k[size_t(c)], 0.0f, 1.0f) * 255.0f + 0.5f); };
        img.Set(int(i % kTextureSize), int(i / kTextureSize), {byte(0), byte(1), byte(2), 255});
    }
    return img;
}

}  // namespace

// Builds a base of noise, adds the marks of the layer on top and lets ToTexture balance the
// result. The generator starts from a fixed seed per layer, so adding or reordering random draws
// changes every mark after that point.
vx::Image GroundImage(GroundLayer layer) {
    const int n = kTextureSize;
    std::vector<float> value(size_t(n) * size_t(n)), warmth(value.size());
    std::mt19937 rng(1234u + uint32_t(layer) * 77u);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const bool earth = layer == kEarthLayer;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The picture spans four noise cells and Fbm gets period 4, so opposite edges match
            // when the texture repeats. Changing one of the two numbers alone would show a seam.
            const float u = float(x) / float(n) * 4.0f, v = float(y) / float(n) * 4.0f;
            const float clumps = Fbm(u, v, 4, 4, 17u + uint32_t(layer));
            // One cell is four pixels wide, which makes 64 cells across 256 pixels, and the period
            // works out to the same 64.
            const float fine = Noise(float(x) * 0.5f / kDetail, float(y) * 0.5f / kDetail, n / 2 / int(kDetail), 5u + uint32_t(layer));
            const size_t i = size_t(y) * size_t(n) + size_t(x);
            // For grass the swings are 0.18, 0.11 and 0.05 around 0.62, so the base lies within
            // 0.28 to 0.96 before marks are added.
            value[i] = 0.62f + 0.36f * (clumps - 0.5f) + (earth ? 0.18f : 0.22f) * (fine - 0.5f) + uniform(-0.05f, 0.05f);
            // The offsets take the tint from another place in the noise; it still tiles because
            // the period is unchanged. The result lies in -1..1.
            warmth[i] = (Fbm(u + 7.3f, v + 2.1f, 3, 4, 91u) - 0.5f) * 2.0f;
        }
    // Coordinates wrap at the borders, so a mark that runs off one edge continues at the opposite
    // one. Overlapping marks add up without a limit here; ToTexture does the clamping.
    auto plot = [&](int x, int y, float dv, float dw) {
        const size_t i = size_t(((y % n) + n) % n) * size_t(n) + size_t(((x % n) + n) % n);
        value[i] += dv;
        warmth[i] += dw;
    };
    if (!earth) {
        // Blades: short strokes leaning every way, lighter or darker than the sward.
        const int strokes = int(float(layer == kDryLayer ? 900 : 1300) * kDetail * kDetail);
        for (int s = 0; s < strokes; ++s) {
            const int x = int(uniform(0.0f, float(n))), y = int(uniform(0.0f, float(n)));
            const int len = int((2.0f + uniform(0.0f, 4.0f)) * kDetail);
            const float lean = uniform(-0.7f, 0.7f);
            const float dv = uniform(0.0f, 1.0f) < 0.55f ? uniform(0.08f, 0.2f) : -uniform(0.08f, 0.2f);
            const float dw = layer == kDryLayer ? uniform(0.0f, 0.8f) : uniform(-0.4f, 0.4f);
            for (int k = 0; k < len; ++k) {
                // The longest stroke ends at k = 11, where the fade is 0.175, so a blade weakens
                // towards its end but never turns from light to dark.
                const float fade = 1.0f - 0.15f * float(k) / kDetail;
                for (int wide = 0; wide < int(kDetail); ++wide) plot(x + wide + int(std::lround(lean * float(k))), y + k, dv * fade, dw);
            }
        }
    } else {
        // Pebbles and clods: small light and dark blobs.
        for (int s = 0; s < int(260.0f * kDetail * kDetail); ++s) {
            const int cx = int(uniform(0.0f, float(n))), cy = int(uniform(0.0f, float(n)));
            const float r = uniform(0.8f, 2.6f) * kDetail;
            const float dv = uniform(0.0f, 1.0f) < 0.6f ? uniform(0.1f, 0.25f) : -uniform(0.1f, 0.22f);
            const float dw = uniform(-0.5f, 0.3f);
            const int ri = int(std::ceil(r));
            for (int dy = -ri; dy <= ri; ++dy)
                for (int dx = -ri; dx <= ri; ++dx) {
                    // Distance in radii: the corners of the square beyond 1 are skipped, and both
                    // brightness and tint fall to zero at the rim.
                    const float d = std::sqrt(float(dx * dx + dy * dy)) / r;
                    if (d <= 1.0f) plot(cx + dx, cy + dy, dv * (1.0f - d * d), dw * (1.0f - d));
                }
        }
    }
    return ToTexture(value, warmth);
}

namespace {

// The order must follow the GroundLayer values, since the colours, tile sizes and weights are
// indexed the same way. IsDressed compares these names to recognise a terrain painted here.
constexpr const char* kLayerNames[kGroundLayers] = {"Meadow", "LushGrass", "DryGrass", "Earth"};
// The three grasses share one texture and tiling (one fetch where they blend); earth has its own.
constexpr float kTileSize[kGroundLayers] = {8.0f, 8.0f, 8.0f, 6.0f};

vx::Color Brighter(vx::Color c, float k) { return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), 1.0f}; }

// ---- worn earth ------------------------------------------------------------------------------

struct Patch {
    // Centre, half-axes and rotation in radians of an ellipse in world units.
    float x, z, rx, rz, angle;
};

// The weights of every layer at a world point, summing to 1.
struct Mix {
    float w[kGroundLayers];
};

// Works out the ground mix at any world point. The patches are rolled once in the constructor, so
// the same point gives the same mix whether it is asked for the paint or for the grass, whatever
// the grid of each.
class GroundPainter {
public:
    explicit GroundPainter(const GroundLook& look) : look_(look) {
        std::mt19937 rng(look.seed);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        for (int i = 0; i < look.wornPatches; ++i) {
            // Most patches lie near the middle of the field, where the lines meet.
            const float x = uniform(-look.fieldHalfX, look.fieldHalfX) * (i % 3 == 0 ? 1.0f : 0.6f);
            const float z = uniform(-look.fieldHalfZ, look.fieldHalfZ);
            const float r = uniform(2.5f, 7.0f);
            // A braced list evaluates its entries from left to right, so the length is drawn
            // before the angle. Plain function arguments would not guarantee that order, and with
            // it the same field for a seed.
            patches_.push_back({x, z, r * uniform(1.0f, 2.2f), r, uniform(0.0f, 3.14159f)});
        }
    }

    // Lush and dry come from broad noise; earth and its dry fringe grow from patches, track and
    // worn areas. These combine by maximum rather than by sum, so overlapping shapes stay within
    // 0..1.
    Mix At(float x, float z) const {
        const uint32_t s = look_.seed;
        const float lushN = Fbm(x / 60.0f + 3.1f, z / 60.0f, 4, 0, s * 3u + 1u);
        const float dryN = Fbm(x / 42.0f, z / 42.0f + 8.7f, 4, 0, s * 5u + 2u);
        const float ragged = Fbm(x / 3.5f, z / 3.5f, 3, 0, s * 7u + 3u) - 0.5f;  // frays every edge
        // The floor sets the least lushness, even where the noise gives none; dry grass and earth
        // can still cover it afterwards.
        float lush = std::max(SmoothStep(0.48f, 0.66f, lushN + ragged * 0.12f), look_.lushFloor);
        float dry = SmoothStep(0.61f, 0.76f, dryN + ragged * 0.12f);

        float earth = 0.0f, fringe = 0.0f;
        for (const Patch& p : patches_) {
            const float dx = x - p.x, dz = z - p.z;
            // Turns the offset into the patch's own axes and divides by the half-axes, so the
            // ellipse's rim lies at distance 1 before fraying.
            const float c = std::cos(p.angle), sn = std::sin(p.angle);
            const float u = (dx * c + dz * sn) / p.rx, v = (-dx * sn + dz * c) / p.rz;
            const float d = std::sqrt(u * u + v * v) + ragged * 0.6f;
            // Earth is full up to 0.65 and gone at 1: at d = 0.825 it is 0.5. The fringe is still
            // full at the rim and fades out at 1.7.
            earth = std::max(earth, 1.0f - SmoothStep(0.65f, 1.0f, d));
            fringe = std::max(fringe, 1.0f - SmoothStep(1.0f, 1.7f, d));
        }
        if (look_.trackWidth > 0.0f) {
            // The track runs along x and winds up to 8.5 units to either side of trackZ.
            const float centre = look_.trackZ + 6.0f * std::sin(x / 37.0f + float(s)) + 2.5f * std::sin(x / 13.0f + 1.7f);
            const float d = std::fabs(z - centre) / (look_.trackWidth * 0.5f) + ragged * 0.5f;
            // Two ruts with a strip of grass between them.
            const float track = (1.0f - SmoothStep(0.7f, 1.0f, d)) * (1.0f - 0.55f * (1.0f - SmoothStep(0.0f, 0.3f, d)));
            // Without fraying, earth is 0.45 on the centre line, 1 from d = 0.3 to 0.7 and 0 at
            // the track's edge.
            earth = std::max(earth, track);
            fringe = std::max(fringe, 1.0f - SmoothStep(1.0f, 1.8f, d));
        }
        for (const GroundArea& a : look_.worn) {
            // Signed distance to the nearest side of the rectangle: positive inside, negative
            // outside.
            const float inside = std::min({x - a.minX, a.maxX - x, z - a.minZ, a.maxZ - z});
            const float w = SmoothStep(-1.5f, 1.5f, inside + ragged * 2.0f);
            // Capped at 0.75, so a worn area by itself leaves a quarter of the ground to the
            // grasses.
            earth = std::max(earth, 0.75f * w);
            fringe = std::max(fringe, SmoothStep(-4.0f, 0.0f, inside));
        }
        // Comes after all the shapes above, because each of them may still widen the fringe. The
        // optional callbacks that follow can only raise dry and earth, not lower them.
        dry = std::max(dry, fringe * 0.7f);
        if (look_.extraDry) dry = std::max(dry, vx::Clamp01(look_.extraDry(x, z)));
        if (look_.extraEarth) earth = std::max(earth, vx::Clamp01(look_.extraEarth(x, z)));

        Mix m{};
        // Earth takes its share first, then dry and lush divide the rest, and meadow gets what
        // remains. With earth 0.2, lush 0.5 and dry 0.4 the weights are 0.2 earth, 0.24 lush, 0.32
        // dry and 0.24 meadow.
        const float rest = 1.0f - earth;
        m.w[kEarthLayer] = earth;
        m.w[kLushLayer] = rest * lush * (1.0f - dry);
        m.w[kDryLayer] = rest * dry;
        // Rounding could push the remainder slightly below zero.
        m.w[kMeadowLayer] = std::max(rest - m.w[kLushLayer] - m.w[kDryLayer], 0.0f);
        return m;
    }

private:
    // Held by reference, so the look must outlive the painter.
    const GroundLook& look_;
    std::vector<Patch> patches_;
};

bool IsDressed(const vx::TerrainData& data) {
    const auto& layers = data.GetTerrainLayers();
    if (layers.size() != size_t(kGroundLayers)) return false;
    for (int i = 0; i < kGroundLayers; ++i)
        if (layers[size_t(i)].name != kLayerNames[i]) return false;
    return true;
}

}  // namespace

// Makes each texture on first use and keeps its handle for later calls; a handle the renderer no
// longer accepts is replaced by a new one. Values outside the enumeration are clamped to the
// nearest layer.
vx::TextureHandle GroundTexture(GroundLayer layer) {
    static std::array<vx::TextureHandle, kGroundLayers> made{};
    const int i = std::clamp(int(layer), 0, kGroundLayers - 1);
    if (!vx::Renderer::IsTextureValid(made[size_t(i)])) {
        vx::TextureDef def;
        def.filter = vx::TextureFilter::Trilinear;
        def.repeat = true;
        made[size_t(i)] = vx::Renderer::CreateTexture(GroundImage(GroundLayer(i)), def);
    }
    return made[size_t(i)];
}

// Replaces the terrain's layers, paint and grass. The layers are set before the weights that refer
// to them, and the grass comes last because it is derived from the paint. Without terrain data
// nothing happens.
void DressGround(vx::Terrain& terrain, const GroundLook& look) {
    vx::TerrainData* data = terrain.GetTerrainData();
    if (!data) return;
    const vx::Color colors[kGroundLayers] = {look.meadow, look.lush, look.dry, look.earth};
    std::vector<vx::TerrainLayer> layers;
    for (int i = 0; i < kGroundLayers; ++i) {
        vx::TerrainLayer l;
        l.name = kLayerNames[i];
        l.textureId = int(GroundTexture(i == kEarthLayer ? kEarthLayer : kMeadowLayer).index);
        const vx::Color c = colors[i];
        l.color = {c.r / kTextureMean, c.g / kTextureMean, c.b / kTextureMean, 1.0f};
        l.tileSize = vx::Vec2(kTileSize[i]);
        l.tileOffset = i == kEarthLayer ? vx::Vec2(3.7f, 1.3f) : vx::Vec2(0.0f);
        layers.push_back(l);
    }
    data->SetTerrainLayers(layers);

    const vx::Vec3 size = data->GetSize();
    const vx::Vec3 origin = terrain.GetPosition();
    const GroundPainter painter(look);

    // Paint: about one cell per world unit.
    const int ares = std::clamp(int(std::pow(2.0f, std::ceil(std::log2(std::max(size.x, size.z))))), 64, 512);
    data->SetAlphamapResolution(ares);
    // The resolution is read back, and all sizes and indices below use what the terrain data
    // reports rather than what was asked for.
    const int aRes = data->GetAlphamapResolution();
    std::vector<float> weights(size_t(aRes) * size_t(aRes) * kGroundLayers);
    for (int z = 0; z < aRes; ++z)
        for (int x = 0; x < aRes; ++x) {
            // Samples the centre of the cell, hence the half.
            const float wx = origin.x + (float(x) + 0.5f) / float(aRes) * size.x;
            const float wz = origin.z + (float(z) + 0.5f) / float(aRes) * size.z;
            const Mix m = painter.At(wx, wz);
            for (int l = 0; l < kGroundLayers; ++l) weights[(size_t(z) * size_t(aRes) + size_t(x)) * kGroundLayers + size_t(l)] = m.w[l];
        }
    data->SetAlphamaps(0, 0, aRes, aRes, weights);

    // Grass: green tufts over meadow and lush ground, straw-coloured ones over dry ground.
    vx::DetailPrototype green, straw;
    green.healthyColor = Brighter(look.meadow, 1.06f);
    green.dryColor = Brighter(look.lush, 1.1f);
    straw.healthyColor = Brighter(look.dry, 1.05f);
    straw.dryColor = Brighter(vx::Color::Lerp(look.dry, look.meadow, 0.4f), 1.05f);
    for (vx::DetailPrototype* p : {&green, &straw}) {
        // The renderer draws tufts half the prototype's width and height.
        p->minHeight = 2.0f * 0.55f * look.grassHeight;
        p->maxHeight = 2.0f * look.grassHeight;
        p->minWidth = 2.0f * 0.5f * look.grassHeight;
        p->maxWidth = 2.0f * 0.9f * look.grassHeight;
    }
    // Straw ends up at 1.6 times grassHeight, still above the shared minimum of 1.1 times.
    straw.maxHeight *= 0.8f;
    const int dres = look.grassFollowsPaint ? aRes : std::clamp(int(std::max(size.x, size.z) / 1.5f), 16, 1024);
    data->SetDetailResolution(dres, 16);
    data->SetDetailPrototypes({green, straw});
    const int dRes = data->GetDetailResolution();
    std::vector<int> greenLayer(size_t(dRes) * size_t(dRes), 0), strawLayer(greenLayer.size(), 0);
    const float cellArea = (size.x / float(dRes)) * (size.z / float(dRes));
    std::mt19937 rng(look.seed * 31u + 7u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Rounds at random so that the average is kept: 2.3 gives 2 tufts, and 3 in three cases out of
    // ten. Plain rounding would leave sparse ground empty.
    auto count = [&](float expected) {
        const float whole = std::floor(expected);
        return int(whole) + (unit(rng) < expected - whole ? 1 : 0);
    };
    // Tufts per cell over full meadow. Where the green grows from the paint (six on full lush
    // grass) the straw keeps the proportion it has beside the green elsewhere.
    const float perCell = look.grassFollowsPaint ? float(Groundwright::kGrassPerLushCell) / 1.4f : look.grassPerUnit * cellArea;
    const bool samePaintGrid = dRes == aRes;  // then a detail cell is an alpha cell
    if (look.grassPerUnit > 0.0f)
        for (int z = 0; z < dRes; ++z)
            for (int x = 0; x < dRes; ++x) {
                const float wx = origin.x + (float(x) + 0.5f) / float(dRes) * size.x;
                const float wz = origin.z + (float(z) + 0.5f) / float(dRes) * size.z;
                const size_t i = size_t(z) * size_t(dRes) + size_t(x);
                Mix m{};
                // Reuses the weights already painted instead of evaluating the noise and every
                // patch again.
                if (samePaintGrid)
                    std::copy_n(weights.begin() + std::ptrdiff_t(i * kGroundLayers), kGroundLayers, m.w);
                else
                    m = painter.At(wx, wz);
                // Squared below, so grass thins faster than earth appears: half earth leaves a
                // quarter of the tufts.
                const float bare = 1.0f - m.w[kEarthLayer];
                const float g = perCell * bare * bare * (look.grassFactor ? vx::Clamp01(look.grassFactor(wx, wz)) : 1.0f);
                greenLayer[i] = count(g * (m.w[kMeadowLayer] + 1.4f * m.w[kLushLayer]));
                strawLayer[i] = count(g * 0.7f * m.w[kDryLayer]);
            }
    // The layer numbers follow the order of the prototypes set above: green is 0, straw is 1.
    data->SetDetailLayer(0, 0, dRes, dRes, 1, strawLayer);
    if (!look.grassFollowsPaint)
        data->SetDetailLayer(0, 0, dRes, dRes, 0, greenLayer);
    else if (vx::Status st = Groundwright::GrowGrassFromPaint(*data, dRes, dRes); !st)
        vx::Log::Warning("ground: " + st.error());
    terrain.detailObjectDistance = look.grassDistance;
    terrain.detailObjectDensity = 1.0f;
}

// Reads the one paint cell under the point, without blending neighbours. Points outside the
// terrain get the nearest border cell, and ground that DressGround has not painted gives 0.
float GroundWeightAt(const vx::Terrain& terrain, GroundLayer layer, float x, float z) {
    const vx::TerrainData* data = terrain.GetTerrainData();
    if (!data || !IsDressed(*data)) return 0.0f;
    const vx::Vec3 size = data->GetSize(), origin = terrain.GetPosition();
    const int res = data->GetAlphamapResolution();
    const int cx = std::clamp(int((x - origin.x) / size.x * float(res)), 0, res - 1);
    const int cz = std::clamp(int((z - origin.z) / size.z * float(res)), 0, res - 1);
    const std::vector<float> w = data->GetAlphamaps(cx, cz, 1, 1);
    return size_t(layer) < w.size() ? w[size_t(layer)] : 0.0f;
}

void LightOpenPlain(vx::Scene& scene) {
    vx::RenderSettings& s = scene.GetOrCreateSystem<vx::Renderer>().Settings();
    s.ambientColor = {0.40f, 0.43f, 0.50f, 1.0f};
    s.sunColor = {1.0f, 0.95f, 0.84f, 1.0f};
    s.sunIntensity = 1.0f;
    // This is the way the light travels, so y is negative; the sun object below is turned to look
    // along it.
    s.sunDirection = vx::Normalize(vx::Vec3(0.62f, -0.72f, 0.3f));
    s.fog = true;
    s.fogMode = vx::FogMode::ExponentialSquared;
    // Copied once: a horizon colour changed later does not reach the fog.
    s.fogColor = s.sky.horizonColor;
    s.fogDensity = 0.0021f;
    s.shadowStrength = 0.6f;
    s.sky.cloudCover = 0.42f;
    s.sky.cloudColor = {0.97f, 0.97f, 0.99f, 1.0f};
    // The settings above apply in every case, but a scene that already has a light keeps it as it
    // is. This also stops a second call from adding another sun.
    if (scene.FindObjectOfType<vx::Light>() != nullptr) return;
    vx::GameObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(vx::LookRotation(s.sunDirection, vx::Vec3(0.0f, 1.0f, 0.0f)));
    auto* light = sun->AddComponent<vx::Light>();
    light->color = s.sunColor;
    light->intensity = s.sunIntensity;
}

}  // namespace content::looks
