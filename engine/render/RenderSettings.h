#pragma once
// Scene look settings (sky, sun, ambient, fog, shadows) and the process-wide quality and
// render-resolution settings. Plain data: the weather code writes these, the renderer reads
// them every frame.

#include "engine/math/Math.h"

namespace vx {

// A gradient sky with a sun disc. Directions above the horizon blend horizon -> top, below
// it horizon -> bottom; `exponent` shapes how fast the blend leaves the horizon.
struct SkyMaterial {
    Color topColor{0.23f, 0.45f, 0.80f, 1.0f};
    Color horizonColor{0.70f, 0.80f, 0.92f, 1.0f};
    Color bottomColor{0.35f, 0.33f, 0.30f, 1.0f};
    Color sunDiscColor{1.0f, 0.95f, 0.85f, 1.0f};
    float sunSize = 2.5f;       // angular radius of the disc, degrees; 0 hides it
    float exponent = 0.6f;      // > 0
    float exposure = 1.0f;      // multiplies the whole sky
    // Clouds drifting on a high layer: `cloudCover` 0 (clear, none drawn) .. 1 (overcast),
    // lit toward the sun; `cloudSpeed` in world units per second along +X.
    float cloudCover = 0.0f;
    Color cloudColor{1.0f, 1.0f, 1.0f, 1.0f};
    float cloudSpeed = 2.0f;
    bool operator==(const SkyMaterial&) const = default;
};

enum class FogMode : uint8_t {
    Linear,              // factor (end - d) / (end - start)
    Exponential,         // factor exp(-density * d)
    ExponentialSquared,  // factor exp(-(density * d)^2)
};

struct RenderSettings {
    // --- sky ---
    SkyMaterial sky;

    // --- sun (used when the scene has no enabled Light; a Light overrides all three) ---
    Vec3 sunDirection = Normalize(Vec3(0.35f, -1.0f, 0.45f));  // direction the light travels
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity = 1.0f;

    // --- ambient ---
    Color ambientColor{0.35f, 0.38f, 0.45f, 1.0f};

    // --- fog (distance from the camera, world units) ---
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;  // exponential modes
    float fogStart = 0.0f;     // linear mode
    float fogEnd = 300.0f;     // linear mode

    // --- shadows ---
    float shadowDistance = 150.0f;  // shadows are drawn within this distance of the camera
    float shadowStrength = 0.65f;  // 0 no darkening, 1 shadowed areas get ambient only
};

// Process-wide quality level (0..4) and rendering resolution. They outlive scenes, as the
// game's options do. Quality: 0 no shadows, no bloom, quarter particles; 1 shadow map 512,
// half particles; 2 shadow map 1024, three quarters of the particles; 3 shadow map 2048,
// bloom at half resolution; 4 shadow map 2048 with softer filtering, all particles.
namespace QualitySettings {
// Sets the level, clamped to 0..4.
void SetQualityLevel(int level);
int GetQualityLevel();
// Shadow map side in texels for the level (0 when shadows are off).
int ShadowMapSize(int level);
// Whether camera post-processing (bloom) may run at the level.
bool BloomAllowed(int level);
// Fraction of each emitter's particles that are simulated and drawn at the level.
float ParticleFraction(int level);

// Rendering resolution in pixels; 0 x 0 follows the output size times the render scale.
// The scene is drawn at this size and stretched over the output; the overlay is drawn at
// the output's own resolution.
void SetRenderResolution(int width, int height);
void GetRenderResolution(int& width, int& height);
// Scale of the output size used when no fixed resolution is set, clamped to 0.25..1.
void SetRenderScale(float scale);
float GetRenderScale();
// The size the scene is drawn at for an output of outputWidth x outputHeight pixels: the fixed
// resolution when one is set, else each side times the render scale, rounded to the nearest
// whole pixel (a half to the even neighbour), at least 1.
void GetRenderSize(int outputWidth, int outputHeight, int& width, int& height);
}  // namespace QualitySettings

}  // namespace vx
