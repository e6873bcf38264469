#pragma once
// Text shaping and layout for the UI: fonts found with fontconfig, runs split by script,
// direction and font, shaped with HarfBuzz, and laid out in lines. Works headless.
// No FreeType, HarfBuzz or fontconfig header here.
//
// Contents
//   - FontLibrary:  fonts by family name ("Noto Sans", "Noto Sans Arabic", "Noto Sans:bold"),
//                   with per-script fallback (Arabic, Devanagari, CJK JP/KR/SC)
//   - ShapedGlyph, ShapedRun, ShapedLine, TextLayout: shaping results
//   - ShapeLine, LayoutText: the shaping and layout entry points
//
// Rules
//   - Sizes are in pixels (the em size); positions are pixels with y up from the baseline.
//   - Runs of a line are in visual order, left to right; the glyphs of a right-to-left run are
//     in visual order too (HarfBuzz reverses them), so drawing is always left to right.
//   - A cluster is the byte offset into the UTF-8 source where the glyph's characters begin.
//   - Characters no font can show are shaped with the requested font (giving glyph 0).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TextDirection : uint8_t { LeftToRight, RightToLeft };

// ============================================================================================
// FontLibrary: process-wide table of loaded fonts, indexed from 0.
// ============================================================================================
namespace FontLibrary {

// The default family for texts that name none.
inline constexpr const char* kDefaultFamily = "Noto Sans";

// Finds (loading once) the font of a fontconfig pattern, usually a family name; returns its
// index or -1 when fontconfig knows no font of that family. Cost: a fontconfig match on the
// first call per pattern, a map lookup afterwards.
int Find(std::string_view family);
// Family name, file path and face index of a loaded font; empty for an invalid index.
std::string GetFamily(int font);
std::string GetPath(int font);
// Whether the font has a glyph for the Unicode code point.
bool HasGlyph(int font, uint32_t codepoint);
// The glyph index of a code point in the font (0 when missing).
uint32_t GetGlyphIndex(int font, uint32_t codepoint);
// A font that can show `codepoint`: `preferred` when it can, else the family this engine
// prefers for the character's script, else any installed font that covers it, else
// `preferred`.
int FontFor(uint32_t codepoint, int preferred);
// Line metrics at a pixel size: distance above and below the baseline and the line height.
void GetMetrics(int font, float pixelSize, float& ascender, float& descender, float& lineHeight);

}  // namespace FontLibrary

// One shaped glyph.
struct ShapedGlyph {
    uint32_t glyphId = 0;   // glyph index in the run's font; 0 is .notdef (a missing glyph)
    uint32_t cluster = 0;   // byte offset into the source text
    float xAdvance = 0.0f;  // pixels
    float yAdvance = 0.0f;
    float xOffset = 0.0f;   // pixels, from the pen position
    float yOffset = 0.0f;
};

// A run of one script, direction and font.
struct ShapedRun {
    std::string script;          // ISO 15924 tag: "Latn", "Cyrl", "Arab", "Deva", "Hani", "Hira", ...
    TextDirection direction = TextDirection::LeftToRight;
    int bidiLevel = 0;           // even = left to right
    int font = -1;               // FontLibrary index
    uint32_t textBegin = 0;      // byte range of the source this run covers
    uint32_t textEnd = 0;
    float pixelSize = 0.0f;
    float width = 0.0f;          // sum of advances, pixels
    std::vector<ShapedGlyph> glyphs;  // visual order
};

// One line: its runs in visual order.
struct ShapedLine {
    std::vector<ShapedRun> runs;
    uint32_t textBegin = 0;
    uint32_t textEnd = 0;  // excludes the line break itself
    float width = 0.0f;    // pixels, without trailing spaces
    float x = 0.0f;        // left edge after alignment (set by LayoutText)
    float baseline = 0.0f; // y of the baseline, from the top of the text box downward positive
};

// Horizontal alignment of the lines in the box.
enum class TextHAlign : uint8_t { Left, Center, Right };

struct TextLayoutDef {
    std::string family = FontLibrary::kDefaultFamily;  // fontconfig pattern
    float pixelSize = 14.0f;   // em size in pixels, at least 1
    float maxWidth = 0.0f;     // wrap width in pixels; 0 or less = no wrapping
    float lineSpacing = 1.0f;  // multiplies the line height
    TextHAlign align = TextHAlign::Left;
};

// A laid-out text: lines top to bottom.
struct TextLayout {
    std::vector<ShapedLine> lines;
    TextDirection paragraphDirection = TextDirection::LeftToRight;  // of the first paragraph
    float ascender = 0.0f;    // of the primary font at the pixel size
    float descender = 0.0f;   // positive distance below the baseline
    float lineHeight = 0.0f;  // distance between baselines (with lineSpacing)
    float width = 0.0f;       // widest line
    float height = 0.0f;      // lines * lineHeight
};

// Shapes one line of text (no wrapping; a line break shapes as a space) in visual order.
ShapedLine ShapeLine(std::string_view utf8, std::string_view family, float pixelSize);
// Lays out a text: paragraphs at "\n", greedy wrapping at spaces and between CJK characters
// (never before closing punctuation), each line shaped separately; lines aligned in maxWidth
// (or in the widest line when not wrapping). Cost: shapes the text twice.
TextLayout LayoutText(std::string_view utf8, const TextLayoutDef& def);

// Decodes UTF-8 into code points with their byte offsets; invalid bytes become U+FFFD.
struct DecodedChar {
    uint32_t codepoint;
    uint32_t offset;
};
std::vector<DecodedChar> DecodeUtf8(std::string_view utf8);
// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, uint32_t codepoint);

}  // namespace vx
