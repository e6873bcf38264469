#pragma once
// Graphics: the visible UI elements. A Graphic fills its object's rectangle; the UiSystem
// draws every enabled graphic of every canvas once a frame, parents before children.
//
//   Graphic  colour, raycast target, the tint a Selectable sets
//   UiImage  plain or textured rectangle, optional rounded corners and outline
//   Text     shaped UTF-8 text with a font family, size, colour, alignment and wrapping

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/render/Overlay.h"
#include "engine/ui/TextShaping.h"

#include <string>
#include <vector>

namespace vx {

class UiMeshBuilder;

class Graphic : public Behaviour {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Whether the pointer can hit this graphic (hits bubble up to the handling object).
    bool raycastTarget = true;

    // Colour the owning Selectable applies on top of `color` (white = none).
    Color GetTint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    // Appends the graphic's triangles for a screen rectangle `rect` (pixels), with the
    // accumulated group alpha and the pixels-per-unit scale of the element.
    virtual void Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) = 0;

protected:
    // color * tint with alpha multiplied, packed for the overlay.
    uint32_t PackedColor(Color c, float alpha) const;

private:
    Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
};

// ============================================================================================
// UiImage
// ============================================================================================
class UiImage : public Graphic {
public:
    TextureHandle texture;                 // null = plain colour
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};   // part of the texture shown (v = 0 is its top row)
    float cornerRadius = 0.0f;             // canvas units; 0 = square corners
    float outlineWidth = 0.0f;             // canvas units; 0 = no outline
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    void Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) override;
};

// Where a text sits in its rectangle.
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// ============================================================================================
// Text
// ============================================================================================
class Text : public Graphic {
public:
    std::string text;                                  // UTF-8
    std::string font = FontLibrary::kDefaultFamily;    // fontconfig family or pattern
    int fontSize = 14;                                 // canvas units (em size)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;                                  // wrap at the rectangle's width
    float lineSpacing = 1.0f;

    // The layout at a pixel em size and wrap width (0 = no wrap), cached while the inputs stay
    // the same. Valid until the next call with other inputs.
    const TextLayout& GetLayout(int pixelSize, float wrapWidth) const;
    // Width and height the text needs unwrapped, in canvas units at fontSize.
    Vec2 GetPreferredSize() const;
    // Where the caret at byte offset `offset` sits, in pixels from the rectangle's left edge,
    // for the last drawn layout (single line); 0 before the first draw.
    float GetCaretX(uint32_t offset) const;
    // The byte offset of the character boundary nearest to x pixels from the left edge.
    uint32_t GetOffsetAtX(float x) const;

    void Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) override;

private:
    mutable TextLayout layout_;
    mutable std::string cachedText_, cachedFont_;
    mutable int cachedPixelSize_ = -1;
    mutable float cachedWrap_ = -1.0f, cachedSpacing_ = -1.0f;
    float lastLineX_ = 0.0f;  // pixels from the rectangle's left edge to the first line
};

// ============================================================================================
// UiMeshBuilder: overlay triangles of one frame in batches by texture. Untextured shapes and
// text share the glyph atlas batch (its texel (0, 0) is white).
// ============================================================================================
class UiMeshBuilder {
public:
    struct Batch {
        TextureHandle texture;  // null = the glyph atlas
        std::vector<OverlayVertex> vertices;
        std::vector<uint32_t> indices;
    };

    // Clips everything added afterwards to `clip` (pixels); a zero-size rect clips all.
    void SetClip(const Rect& clip, bool enabled) {
        clip_ = clip;
        clipEnabled_ = enabled;
    }
    // An axis-aligned quad with texture coordinates (u0, v0) at the top-left and (u1, v1) at
    // the bottom-right; clipped (texture coordinates follow the cut).
    void AddQuad(TextureHandle texture, Rect r, float u0, float v0, float u1, float v1, uint32_t rgba);
    // A solid quad in the atlas batch.
    void AddSolid(Rect r, uint32_t rgba);
    // A convex polygon fan (points counter-clockwise), solid, not clipped per vertex (dropped
    // when entirely outside the clip).
    void AddPolygon(TextureHandle texture, const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, uint32_t rgba);
    // A strip between two closed contours of equal length (outlines).
    void AddRing(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, uint32_t rgba);

    const std::vector<Batch>& GetBatches() const { return batches_; }
    size_t CountQuads() const { return quads_; }
    void Clear() {
        batches_.clear();
        quads_ = 0;
    }
    // Texture coordinate of the atlas's white texel.
    static Vec2 WhiteUv();

private:
    Batch& BatchFor(TextureHandle texture);
    std::vector<Batch> batches_;
    Rect clip_{};
    bool clipEnabled_ = false;
    size_t quads_ = 0;
};

}  // namespace vx
