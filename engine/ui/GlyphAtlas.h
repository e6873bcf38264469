#pragma once
// GlyphAtlas: glyphs rasterised with FreeType into one CPU image (white, coverage in alpha),
// packed in shelves. The UI uploads the image through the renderer when it changed.

#include "engine/render/Image.h"

#include <cstdint>
#include <unordered_map>

namespace vx {

// Where a glyph sits in the atlas and how to place it.
struct AtlasGlyph {
    int x = 0, y = 0;            // top-left texel in the atlas (row 0 first)
    int width = 0, height = 0;   // bitmap size in texels (0 for blank glyphs such as spaces)
    float bearingX = 0.0f;       // pixels from the pen position to the bitmap's left edge
    float bearingY = 0.0f;       // pixels from the baseline up to the bitmap's top edge
};

class GlyphAtlas {
public:
    // An atlas of size x size texels (clamped to 64..4096).
    explicit GlyphAtlas(int size = 1024);

    // The glyph of a font at a pixel size, rasterised on first use. Returns null only when
    // the font is unknown or FreeType fails. When the atlas is full it is cleared and
    // refilled from the next glyph on (GetGeneration changes; earlier results are stale).
    const AtlasGlyph* GetGlyph(int font, uint32_t glyphId, int pixelSize);

    const Image& GetImage() const { return image_; }
    int GetSize() const { return size_; }
    // True when pixels changed since the last ClearDirty (needs an upload).
    bool IsDirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }
    // Bumps each time the atlas is cleared because it was full.
    uint32_t GetGeneration() const { return generation_; }
    size_t GetGlyphCount() const { return glyphs_.size(); }

    // The process-wide atlas used by the UI.
    static GlyphAtlas& Shared();

private:
    void Reset();

    int size_;
    Image image_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool dirty_ = true;
    uint32_t generation_ = 0;
};

}  // namespace vx
