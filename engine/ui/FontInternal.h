#pragma once
// Internal to engine/ui: access to the FreeType face behind a FontLibrary font, for the glyph
// atlas. The face is returned as an opaque pointer (an FT_Face) so this header stays free of
// FreeType.

namespace vx::detail {

// The FreeType face of a loaded font (opened on first use), or null.
void* GetFreeTypeFace(int font);

}  // namespace vx::detail
