#pragma once
// The look of a battlefield's ground and sky light: blended paint layers with textures made in
// code (meadow, lush and dry grass, trampled earth), tufts of grass over the green, worn
// patches and a track of bare earth, and the sun, ambient and haze of an open plain.

#include "content/looks/Looks.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vx {
class Scene;
class Terrain;
}  // namespace vx

namespace content::looks {

// Paint layer order of a dressed ground.
enum GroundLayer : int { kMeadowLayer = 0, kLushLayer = 1, kDryLayer = 2, kEarthLayer = 3, kGroundLayers = 4 };

struct GroundLook {
    // What each paint layer shows on average (the layer's tint is this over the texture's mean).
    vx::Color meadow{0.37f, 0.53f, 0.23f, 1.0f};
    vx::Color lush{0.26f, 0.43f, 0.17f, 1.0f};
    vx::Color dry{0.52f, 0.53f, 0.31f, 1.0f};
    vx::Color earth{0.47f, 0.38f, 0.26f, 1.0f};
    uint32_t seed = 11;  // the same seed paints the same ground

    // Worn earth: bare patches scattered over the fighting ground |x| < fieldHalfX,
    // |z| < fieldHalfZ, and a track across the field behind it at z = trackZ (none when
    // trackWidth is 0). World units.
    float fieldHalfX = 60.0f, fieldHalfZ = 30.0f;
    int wornPatches = 9;
    float trackZ = 48.0f;
    float trackWidth = 3.2f;
    std::vector<GroundArea> worn;  // further areas of trampled earth (camps, grids)

    // Grass tufts per square world unit over full meadow (lush grows denser, dry sparser,
    // bare earth none); 0 plants no grass. The renderer thins them to its budget.
    float grassPerUnit = 1.1f;
    float grassHeight = 0.75f;   // tallest tuft, world units
    float grassDistance = 160.0f;  // tufts farther from the camera are not drawn
    // The green tufts grow from the lush paint by the terrain editor's rule (a map whose grass
    // follows its paint, GrassFromPaint.h), on a grass grid as fine as the paint; grassPerUnit
    // and grassFactor then shape the straw only.
    bool grassFollowsPaint = false;
    // The least share of lush grass on green ground (0..1): where the green grass grows from the
    // lush paint, a floor keeps tufts all over the meadows.
    float lushFloor = 0.0f;

    // The map's own shaping of the paint, each 0..1 at a world point (null: none): further dry
    // ground (hill tops, sand), further bare earth (mud banks, wet sand), and a factor on the
    // grass (none on a beach).
    std::function<float(float x, float z)> extraDry;
    std::function<float(float x, float z)> extraEarth;
    std::function<float(float x, float z)> grassFactor;
};

// Paints the terrain with the look's four layers, their textures, worn patches and the track,
// and plants grass where it is green. Replaces the terrain's paint layers, alpha map and grass.
void DressGround(vx::Terrain& terrain, const GroundLook& look);

// The paint weight of a layer at a world point of a dressed terrain (0 when not dressed).
float GroundWeightAt(const vx::Terrain& terrain, GroundLayer layer, float x, float z);

// The tileable picture of a layer's ground (every channel averages to kGroundTextureMean), and
// the texture made from it (process-wide, made on first use).
inline constexpr float kGroundTextureMean = 0.78f;
vx::Image GroundImage(GroundLayer layer);
vx::TextureHandle GroundTexture(GroundLayer layer);

// The light of an open plain by day for a strategy camera looking along +Z: the sun high on
// the left and a little behind the camera, so figures are modelled and their shadows fall
// in view; a sky-blue ambient and a light haze over the distance. Adds the scene's "Sun"
// light when it has none.
void LightOpenPlain(vx::Scene& scene);

}  // namespace content::looks
