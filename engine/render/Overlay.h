#pragma once
// Overlay drawing types shared by the renderer and the UI toolkit.
//
// The overlay is drawn after the 3D scene, in window pixels with the origin at the
// bottom-left corner. Batches are queued during the frame with Renderer::DrawOverlay and
// drawn in the order they were queued, with alpha blending and no depth test.
// This header is light on purpose: it includes no GL and no SDL.

#include <cstdint>

namespace vx {

// One overlay vertex: position in pixels (origin bottom-left), texture coordinate
// (v = 0 addresses row 0 of the Image) and a colour that multiplies the texel.
// `rgba` packs 8-bit channels with red in the lowest byte: use PackRgba.
struct OverlayVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    uint32_t rgba = 0xffffffffu;
};

// Packs 8-bit red, green, blue and alpha into OverlayVertex::rgba (red in the lowest byte).
constexpr uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// Packs colour channels in [0, 1] (clamped) into OverlayVertex::rgba.
constexpr uint32_t PackRgbaF(float r, float g, float b, float a = 1.0f) {
    auto c = [](float f) -> uint8_t {
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        return uint8_t(f * 255.0f + 0.5f);
    };
    return PackRgba(c(r), c(g), c(b), c(a));
}

// Handle to a texture made by Renderer::CreateTexture. Zero index is null; a destroyed
// texture bumps its slot's generation, so a stale handle is refused instead of reused.
// Textures live in one process-wide store, so a handle stays valid across scene loads
// until Renderer::DestroyTexture. The null handle draws as plain white (vertex colour only).
struct TextureHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool IsNull() const { return index == 0; }
    constexpr explicit operator bool() const { return index != 0; }
    friend constexpr bool operator==(TextureHandle, TextureHandle) = default;
};

// Sampling of a texture: linear with mipmaps (trilinear) for scene textures, nearest for
// pixel-exact overlay art. Glyph atlases usually want Linear without mipmaps.
enum class TextureFilter : uint8_t { Nearest, Linear, Trilinear };

// How to build a texture from an Image.
struct TextureDef {
    TextureFilter filter = TextureFilter::Trilinear;  // Trilinear builds a mip chain
    bool repeat = false;                              // wrap (true) or clamp to edge (false)
};

}  // namespace vx
