/*
 * Rasterises glyphs on demand and packs them left to right in rows (shelves) of one image.
 * GetGlyph first looks in glyphs_; on a miss it renders through FreeType, copies the coverage and
 * caches the placement. When no shelf is left, everything is dropped and packing restarts, so
 * callers must compare the generation before reusing older results.
 */
#include "engine/ui/GlyphAtlas.h"

#include "engine/ui/FontInternal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace vx {

GlyphAtlas::GlyphAtlas(int size) : size_(std::clamp(size, 64, 4096)) { Reset(); }

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas(1024);
    return atlas;
}

void GlyphAtlas::Reset() {
    image_ = Image(size_, size_, Rgba8{255, 255, 255, 0});
    // Texel (0, 0) is kept opaque white: untextured quads sample it.
    image_.Set(0, 0, Rgba8{255, 255, 255, 255});
    glyphs_.clear();
    shelfX_ = 1;
    shelfY_ = 1;
    shelfHeight_ = 0;
    dirty_ = true;
}

const AtlasGlyph* GlyphAtlas::GetGlyph(int font, uint32_t glyphId, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The glyph id takes the low 32 bits, the size (at most 512, ten bits) starts at bit 32 and
    // the font at bit 44.
    uint64_t key = (uint64_t(uint32_t(font)) << 44) ^ (uint64_t(pixelSize) << 32) ^ glyphId;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    auto face = static_cast<FT_Face>(detail::GetFreeTypeFace(font));
    if (!face) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) return nullptr;
    if (FT_Load_Glyph(face, glyphId, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;

    AtlasGlyph g;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.bearingX = float(face->glyph->bitmap_left);
    g.bearingY = float(face->glyph->bitmap_top);
    if (g.width > 0 && g.height > 0) {
        // A glyph too big for an empty atlas fails here, before it could clear the others in vain.
        if (g.width + 2 > size_ || g.height + 2 > size_) return nullptr;
        // Shelf packing with a one-texel gap so linear filtering never bleeds.
        if (shelfX_ + g.width + 1 > size_) {
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        // With size_ 1024, a 20-high glyph fits at shelfY_ 1003 but not at 1004.
        if (shelfY_ + g.height + 1 > size_) {
            Reset();
            ++generation_;
        }
        g.x = shelfX_;
        g.y = shelfY_;
        for (int row = 0; row < g.height; ++row) {
            const unsigned char* src = bm.buffer + row * bm.pitch;
            for (int col = 0; col < g.width; ++col) image_.Set(g.x + col, g.y + row, Rgba8{255, 255, 255, src[col]});
        }
        shelfX_ += g.width + 1;
        shelfHeight_ = std::max(shelfHeight_, g.height);
        dirty_ = true;
    }
    // Blank glyphs are cached too, with zero size. The pointer survives later insertions, but not
    // a Reset.
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace vx
