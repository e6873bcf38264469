/*
 * Turns images and text into coloured triangles, clipped and grouped into batches by texture. Both
 * kinds of graphic end in AddPolygon, which clips the shape, picks a batch and appends a triangle
 * fan; quads, solids and rings are thin layers over it. Geometry is appended in call order, under
 * the clip set at the time of the call. Text also keeps its latest layout and the first line's
 * start from drawing, and the caret queries read both.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

struct PolyVertex {
    Vec2 p;
    Vec2 uv;
};

// Clips a convex polygon to an axis-aligned rectangle (Sutherland-Hodgman), texture
// coordinates interpolated along the cut edges.
std::vector<PolyVertex> ClipPolygon(std::vector<PolyVertex> poly, const Rect& clip) {
    // Each pass keeps the part on one side of a single line and hands it to the next; once nothing
    // is left, the remaining passes return at once.
    auto clipEdge = [](const std::vector<PolyVertex>& in, int axis, float bound, bool keepGreater) {
        std::vector<PolyVertex> out;
        if (in.empty()) return out;
        auto inside = [&](const PolyVertex& v) { return keepGreater ? v.p[axis] >= bound : v.p[axis] <= bound; };
        for (size_t i = 0; i < in.size(); ++i) {
            const PolyVertex& a = in[i];
            const PolyVertex& b = in[(i + 1) % in.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) {
                // The end points lie on opposite sides of the bound, so the divisor is not zero.
                // From x = 0 to x = 10 with the bound at 4, t is 0.4 and the uv moves 40% of the
                // way too.
                float t = (bound - a.p[axis]) / (b.p[axis] - a.p[axis]);
                out.push_back({a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t});
            }
        }
        return out;
    };
    poly = clipEdge(poly, 0, clip.x, true);
    poly = clipEdge(poly, 0, clip.x + clip.width, false);
    poly = clipEdge(poly, 1, clip.y, true);
    poly = clipEdge(poly, 1, clip.y + clip.height, false);
    return poly;
}

// Points of a rounded rectangle, counter-clockwise from the bottom-left corner's arc.
std::vector<Vec2> RoundedContour(const Rect& r, float radius, int segments) {
    std::vector<Vec2> pts;
    // A radius above half the short side would make neighbouring arcs overlap: a 100 x 40
    // rectangle asked for 30 gets 20.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                             {r.x + r.width - radius, r.y + radius},
                             {r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius}};
    const float startAngle[4] = {180.0f, 270.0f, 0.0f, 90.0f};
    for (int c = 0; c < 4; ++c) {
        // Both ends of each arc are included, giving 4 * (segments + 1) points even at radius 0,
        // where a corner's points coincide. AddRing relies on equal counts to pair two contours by
        // index. segments must be above 0 because it is a divisor.
        for (int s = 0; s <= segments; ++s) {
            float a = glm::radians(startAngle[c] + 90.0f * float(s) / float(segments));
            pts.push_back(centres[c] + Vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
    return pts;
}

}  // namespace

// ---- UiMeshBuilder ----------------------------------------------------------------------------

Vec2 UiMeshBuilder::WhiteUv() {
    // Aims at the middle of texel (0, 0), half a texel in from the corner: 0.5 / 1024 for an atlas
    // of size 1024.
    float half = 0.5f / float(GlyphAtlas::Shared().GetSize());
    return {half, half};
}

UiMeshBuilder::Batch& UiMeshBuilder::BatchFor(TextureHandle texture) {
    // Only the last batch can be reused, which preserves the order of the calls: textures A, B, A
    // make three batches, not two. The returned reference holds until another batch is added.
    if (batches_.empty() || !(batches_.back().texture == texture)) batches_.push_back(Batch{texture, {}, {}});
    return batches_.back();
}

void UiMeshBuilder::AddPolygon(TextureHandle texture, const std::vector<Vec2>& points, const std::vector<Vec2>& uvs,
                               uint32_t rgba) {
    if (points.size() < 3) return;
    std::vector<PolyVertex> poly(points.size());
    // Points without a matching uv take the white texel, so a solid shape can pass an empty list.
    for (size_t i = 0; i < points.size(); ++i) poly[i] = {points[i], i < uvs.size() ? uvs[i] : WhiteUv()};
    if (clipEnabled_) poly = ClipPolygon(std::move(poly), clip_);
    // Returning before BatchFor keeps a fully clipped shape from opening an empty batch.
    if (poly.size() < 3) return;
    Batch& b = BatchFor(texture);
    // Must be read before the vertices go in, since indices count from the start of the batch.
    // Four corners give triangles (0, 1, 2) and (0, 2, 3), shifted by base; the fan relies on the
    // polygon being convex.
    auto base = uint32_t(b.vertices.size());
    for (const PolyVertex& v : poly) b.vertices.push_back(OverlayVertex{v.p.x, v.p.y, v.uv.x, v.uv.y, rgba});
    for (uint32_t i = 1; i + 1 < poly.size(); ++i) {
        b.indices.push_back(base);
        b.indices.push_back(base + i);
        b.indices.push_back(base + i + 1);
    }
    // Goes up by one per polygon that survives clipping, however many corners it has.
    ++quads_;
}

void UiMeshBuilder::AddQuad(TextureHandle texture, Rect r, float u0, float v0, float u1, float v1, uint32_t rgba) {
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    // Counter-clockwise from the bottom-left; v0 belongs to the top edge.
    AddPolygon(texture,
               {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}},
               {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}}, rgba);
}

void UiMeshBuilder::AddSolid(Rect r, uint32_t rgba) {
    Vec2 w = WhiteUv();
    AddQuad({}, r, w.x, w.y, w.x, w.y, rgba);
}

void UiMeshBuilder::AddRing(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, uint32_t rgba) {
    if (outer.size() != inner.size() || outer.size() < 3) return;
    for (size_t i = 0; i < outer.size(); ++i) {
        // The last point joins back to the first, closing the ring. With both contours
        // counter-clockwise, each piece is too.
        size_t j = (i + 1) % outer.size();
        AddPolygon({}, {outer[i], outer[j], inner[j], inner[i]}, {}, rgba);
    }
}

// ---- Graphic ----------------------------------------------------------------------------------

uint32_t Graphic::PackedColor(Color c, float alpha) const {
    // The extra alpha scales only the alpha channel; red, green and blue are not premultiplied
    // here.
    return PackRgbaF(c.r * tint_.r, c.g * tint_.g, c.b * tint_.b, c.a * tint_.a * alpha);
}

// ---- Image ------------------------------------------------------------------------------------

void UiImage::Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    // The smaller axis scale keeps corners circular and the outline evenly wide when the element
    // is stretched.
    const float pxScale = std::min(scale.x, scale.y);
    const float radius = std::max(cornerRadius, 0.0f) * pxScale;
    const float outline = std::max(outlineWidth, 0.0f) * pxScale;
    const uint32_t fill = PackedColor(color, alpha);
    const bool textured = !texture.IsNull();
    const Vec2 white = UiMeshBuilder::WhiteUv();

    // Texture coordinates follow the position (the texture's row 0 at the top edge).
    auto uvAt = [&](Vec2 p) -> Vec2 {
        if (!textured) return white;
        float fx = (p.x - rect.x) / rect.width, fy = (p.y - rect.y) / rect.height;
        return {uvRect.x + fx * uvRect.width, uvRect.y + (1.0f - fy) * uvRect.height};
    };

    // Corners of half a pixel or less are drawn square, so a plain image costs a single quad.
    if (radius <= 0.5f && outline <= 0.0f) {
        Vec2 tl = uvAt({rect.x, rect.y + rect.height}), br = uvAt({rect.x + rect.width, rect.y});
        mesh.AddQuad(texture, rect, tl.x, tl.y, br.x, br.y, fill);
        return;
    }
    // Larger corners get more steps: radius 12 gives 6, and from 30 pixels on it stays at 12.
    const int segments = std::clamp(int(radius / 3.0f) + 2, 2, 12);
    std::vector<Vec2> outer = RoundedContour(rect, radius, segments);
    Rect inside = rect;
    if (outline > 0.0f) {
        // Capped at half the short side, where the inner rectangle shrinks to nothing and the fill
        // below is skipped.
        float w = std::min(outline, std::min(rect.width, rect.height) * 0.5f);
        inside = {rect.x + w, rect.y + w, rect.width - 2 * w, rect.height - 2 * w};
    }
    // The inner radius shrinks by the outline's width so both arcs share their centres: radius 12
    // with a 4 pixel outline leaves 8. Without an outline, inner equals outer.
    std::vector<Vec2> inner = RoundedContour(inside, std::max(radius - (rect.width - inside.width) * 0.5f, 0.0f), segments);
    if (inside.width > 0.0f && inside.height > 0.0f) {
        std::vector<Vec2> uvs;
        for (Vec2 p : inner) uvs.push_back(uvAt(p));
        mesh.AddPolygon(texture, inner, uvs, fill);
    }
    if (outline > 0.0f) {
        Color oc = outlineColor;
        mesh.AddRing(outer, inner, PackedColor(oc, alpha));
    }
}

// ---- Text -------------------------------------------------------------------------------------

const TextLayout& Text::GetLayout(int pixelSize, float wrapWidth) const {
    // The cached sizes start at -1, so the first call with a real pixel size does the layout. An
    // input added to the definition must also join this test and the copies below, or stale
    // layouts are returned.
    if (pixelSize != cachedPixelSize_ || wrapWidth != cachedWrap_ || lineSpacing != cachedSpacing_ ||
        text != cachedText_ || font != cachedFont_) {
        TextLayoutDef def;
        def.family = font;
        def.pixelSize = float(pixelSize);
        def.maxWidth = wrapWidth;
        def.lineSpacing = lineSpacing;
        layout_ = LayoutText(text, def);
        cachedPixelSize_ = pixelSize;
        cachedWrap_ = wrapWidth;
        cachedSpacing_ = lineSpacing;
        cachedText_ = text;
        cachedFont_ = font;
    }
    return layout_;
}

Vec2 Text::GetPreferredSize() const {
    // Passing fontSize as the pixel size makes one pixel equal one canvas unit, so the result
    // needs no scaling back.
    const TextLayout& l = GetLayout(std::max(fontSize, 1), 0.0f);
    return {l.width, l.height};
}

void Text::Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) {
    if (text.empty()) return;
    // Text is laid out at its final pixel size instead of being stretched: fontSize 14 at scale
    // 1.5 gives 21.
    const int pixelSize = std::max(1, int(std::lround(float(fontSize) * scale.y)));
    // The width is kept at 1 or more because 0 would turn wrapping off.
    const TextLayout& layout = GetLayout(pixelSize, wrap ? std::max(rect.width, 1.0f) : 0.0f);
    // Depends on TextAnchor listing three columns per row: MiddleRight is 5, so row 1 and column
    // 2.
    const int row = int(alignment) / 3, col = int(alignment) % 3;
    // The upper edge of the text block, with y pointing up. For a rectangle from y = 100 with
    // height 40 and text 20 high, the middle row gives 130.
    float top = row == 0 ? rect.y + rect.height
              : row == 1 ? rect.y + rect.height * 0.5f + layout.height * 0.5f
                         : rect.y + layout.height;
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    const float inv = 1.0f / float(atlas.GetSize());
    const uint32_t rgba = PackedColor(color, alpha);
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const ShapedLine& line = layout.lines[li];
        float x = col == 0 ? 0.0f : col == 1 ? (rect.width - line.width) * 0.5f : rect.width - line.width;
        if (li == 0) lastLineX_ = x;
        float pen = rect.x + x;
        float baseline = top - line.baseline;
        for (const ShapedRun& run : line.runs) {
            for (const ShapedGlyph& g : run.glyphs) {
                const AtlasGlyph* ag = atlas.GetGlyph(run.font, g.glyphId, pixelSize);
                if (ag && ag->width > 0) {
                    // Quads snap to whole pixels so atlas texels line up with screen pixels. The
                    // pen itself stays unrounded, so rounding errors do not add up along the line.
                    float x0 = std::round(pen + g.xOffset + ag->bearingX);
                    float y1 = std::round(baseline + g.yOffset + ag->bearingY);
                    Rect q{x0, y1 - float(ag->height), float(ag->width), float(ag->height)};
                    mesh.AddQuad({}, q, float(ag->x) * inv, float(ag->y) * inv, float(ag->x + ag->width) * inv,
                                 float(ag->y + ag->height) * inv, rgba);
                }
                // Advances even when no quad was drawn, which is how blank glyphs keep their
                // space.
                pen += g.xAdvance;
            }
        }
    }
}

float Text::GetCaretX(uint32_t offset) const {
    if (layout_.lines.empty()) return lastLineX_;
    float x = 0.0f;
    for (const ShapedRun& run : layout_.lines[0].runs)
        for (const ShapedGlyph& g : run.glyphs) {
            // Stops at the first glyph starting at or after the offset, so an offset inside a
            // multi-byte character gives the position after it. This assumes clusters rise along
            // the line.
            if (g.cluster >= offset) return lastLineX_ + x;
            x += g.xAdvance;
        }
    return lastLineX_ + x;
}

uint32_t Text::GetOffsetAtX(float px) const {
    if (layout_.lines.empty()) return 0;
    float x = lastLineX_;
    for (const ShapedRun& run : layout_.lines[0].runs)
        for (const ShapedGlyph& g : run.glyphs) {
            // The middle of a glyph decides: for one spanning 20 to 30, x = 24 gives its own
            // offset and x = 26 goes on to the next. Beyond the last glyph the result is the
            // text's length.
            if (px < x + g.xAdvance * 0.5f) return g.cluster;
            x += g.xAdvance;
        }
    return uint32_t(cachedText_.size());
}

}  // namespace vx
