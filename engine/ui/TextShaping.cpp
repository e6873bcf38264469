/*
 * Turns UTF-8 text into positioned glyphs, wrapped lines and line metrics, and finds the fonts
 * needed for it. LayoutText decodes the text, picks a base font, measures each paragraph to choose
 * line breaks, then shapes every resulting line; ShapeLine does the same for one unwrapped line.
 * Both go through ShapeChars, which gives each character a script, a direction level and a font,
 * cuts runs where one of these changes, and shapes the runs with HarfBuzz. Fonts live in one
 * shared table that fills on demand through fontconfig, and other code refers to them by index,
 * with -1 for none. Nothing here locks that table, so calls that may load or look up fonts must
 * not overlap between threads. Text positions are byte offsets into the UTF-8 input.
 */
#include "engine/ui/TextShaping.h"

#include "engine/core/Log.h"
#include "engine/ui/FontInternal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>

namespace vx {
namespace {

// ============================================================================================
// Font table
// ============================================================================================

struct LoadedFont {
    std::string family;
    std::string path;
    int faceIndex = 0;
    // The table owns one reference to each of these three HarfBuzz objects and gives them back in
    // its destructor.
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;  // scale = units per em; rescaled per shaping call
    // LoadFile keeps this at 1 or more, so it can be divided by. An advance of 600 units at 1000
    // units per em and 20 pixels becomes 600 * 20 / 1000 = 12 pixels.
    unsigned upem = 1000;
    FT_Face ftFace = nullptr;   // opened on first rasterisation
};

// Holds the loaded fonts and the lookup caches. Fonts are appended and not removed, so an index
// stays valid while the table lives, and the unique_ptr keeps each LoadedFont at the same address
// when the vector grows.
struct FontTable {
    std::vector<std::unique_ptr<LoadedFont>> fonts;
    // The transparent comparator lets Find look up a string_view without building a string first.
    std::map<std::string, int, std::less<>> byPattern;  // pattern -> index or -1
    std::map<std::string, int> byFile;                   // "path#index" -> index
    std::map<uint32_t, int> coverageFallback;            // code point -> index or -1
    FT_Library ft = nullptr;
    bool fcReady = false;

    // FreeType faces have to be closed before the library, because FT_Done_FreeType destroys the
    // faces still open and a later FT_Done_Face would then use freed memory.
    ~FontTable() {
        for (auto& f : fonts) {
            if (f->ftFace) FT_Done_Face(f->ftFace);
            hb_font_destroy(f->font);
            hb_face_destroy(f->face);
            hb_blob_destroy(f->blob);
        }
        if (ft) FT_Done_FreeType(ft);
    }
};

// The table is created on first use. If fontconfig fails to start, the next call tries again and
// logs again.
FontTable& Table() {
    static FontTable table;
    if (!table.fcReady) {
        table.fcReady = FcInit() != FcFalse;
        if (!table.fcReady) VX_ERROR("fontconfig could not be initialised; no text can be shown");
    }
    return table;
}

// Compares byte by byte after lowering the case. The cast to unsigned char is needed because
// tolower is undefined for negative values, which UTF-8 bytes above 0x7F would give where char is
// signed.
bool SameFamily(std::string a, std::string b) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(std::move(a)) == lower(std::move(b));
}

// Loads (once) the face at path/index; returns its table index or -1.
int LoadFile(const std::string& path, int faceIndex, const std::string& family) {
    FontTable& t = Table();
    std::string key = path + "#" + std::to_string(faceIndex);
    // A hit can also be a remembered failure of -1, so an unreadable file is tried and logged
    // once. The face index is part of the key because a collection file holds several faces:
    // "a.ttc#0" and "a.ttc#1" are separate entries.
    if (auto it = t.byFile.find(key); it != t.byFile.end()) return it->second;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) {
        VX_WARN("font file cannot be read: " << path);
        t.byFile[key] = -1;
        return -1;
    }
    auto f = std::make_unique<LoadedFont>();
    f->family = family;
    f->path = path;
    f->faceIndex = faceIndex;
    f->blob = blob;
    f->face = hb_face_create(blob, unsigned(faceIndex));
    f->upem = std::max(1u, hb_face_get_upem(f->face));
    f->font = hb_font_create(f->face);
    // With the scale equal to the units per em, HarfBuzz returns positions in font units. One
    // hb_font_t can then serve every pixel size, and ShapeChars and GetMetrics convert the
    // results.
    hb_font_set_scale(f->font, int(f->upem), int(f->upem));
    int index = int(t.fonts.size());
    t.fonts.push_back(std::move(f));
    t.byFile[key] = index;
    return index;
}

// Resolves a fontconfig pattern to a font file; `requireFamily` refuses substitutes.
int Match(FcPattern* pattern, const std::string& wantedFamily, bool requireFamily) {
    // These two calls add to the caller's pattern in place, so the family the caller asked for
    // must be read out before Match is called.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (!match) return -1;
    FcChar8* file = nullptr;
    int faceIndex = 0;
    int index = -1;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        // FcFontMatch returns the nearest font it has, not necessarily the one named, so a
        // required family must be checked against the result. An empty wanted family accepts any
        // match.
        bool familyOk = !requireFamily || wantedFamily.empty();
        std::string firstFamily;
        FcChar8* fam = nullptr;
        // A font can list several family names, for example one per language. Any of them may
        // satisfy the request, but the first one is stored as the font's name.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            if (i == 0) firstFamily = reinterpret_cast<const char*>(fam);
            if (SameFamily(reinterpret_cast<const char*>(fam), wantedFamily)) familyOk = true;
        }
        // The file string belongs to the match pattern, so it must be used before the pattern is
        // destroyed below.
        if (familyOk) index = LoadFile(reinterpret_cast<const char*>(file), faceIndex, firstFamily);
    }
    FcPatternDestroy(match);
    return index;
}

// Maps an index to its font, or to null when it is -1 or otherwise out of range. This is why the
// other functions can take -1 without checking it first.
LoadedFont* Get(int font) {
    FontTable& t = Table();
    if (font < 0 || font >= int(t.fonts.size())) return nullptr;
    return t.fonts[size_t(font)].get();
}

// The family this engine prefers for a script's characters.
const char* FamilyForScript(hb_script_t script) {
    switch (script) {
        case HB_SCRIPT_ARABIC: return "Noto Sans Arabic";
        case HB_SCRIPT_DEVANAGARI: return "Noto Sans Devanagari";
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return "Noto Sans CJK JP";
        case HB_SCRIPT_HANGUL: return "Noto Sans CJK KR";
        case HB_SCRIPT_HEBREW: return "Noto Sans Hebrew";
        case HB_SCRIPT_THAI: return "Noto Sans Thai";
        default: return FontLibrary::kDefaultFamily;
    }
}

hb_unicode_funcs_t* Unicode() { return hb_unicode_funcs_get_default(); }

bool IsSpace(uint32_t c) { return c == 0x20 || c == 0x3000 || c == 0xA0 || c == '\t' || c == '\n' || c == '\r'; }

// U+200C and U+200D, the zero-width non-joiner and joiner, are format characters and not marks by
// category. They are added here because they too must stay in the run of the character before
// them.
bool IsMark(uint32_t c) {
    auto gc = hb_unicode_general_category(Unicode(), c);
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D;
}

bool IsDigit(uint32_t c) {
    return hb_unicode_general_category(Unicode(), c) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
}

// Common, inherited and unknown scripts say nothing about font or direction, so such characters
// borrow their script from their neighbours.
bool IsRealScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN && s != HB_SCRIPT_INVALID;
}

// Tells the line breaker where it may break between two characters without a space. Hangul is left
// out, so Korean words stay whole unless they are too long for a line.
bool IsCjk(hb_script_t s) { return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA; }

std::string ScriptTag(hb_script_t s) {
    // hb_tag_to_string writes four characters and no terminator; the fifth, zeroed element ends
    // the string.
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(s), tag);
    return tag;
}

// The language can select regional glyph forms in a font. Han text is shaped as Japanese, in line
// with the Japanese family that FamilyForScript picks for it.
hb_language_t LanguageFor(hb_script_t s) {
    switch (s) {
        case HB_SCRIPT_ARABIC: return hb_language_from_string("ar", -1);
        case HB_SCRIPT_DEVANAGARI: return hb_language_from_string("hi", -1);
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return hb_language_from_string("ja", -1);
        case HB_SCRIPT_HANGUL: return hb_language_from_string("ko", -1);
        case HB_SCRIPT_CYRILLIC: return hb_language_from_string("ru", -1);
        default: return hb_language_from_string("en", -1);
    }
}

// ============================================================================================
// Shaping of one line
// ============================================================================================

struct CharInfo {
    uint32_t cp;
    // Byte offset of the character in the UTF-8 input. It is also given to HarfBuzz as the cluster
    // value, which ties each glyph back to its text.
    uint32_t offset;
    hb_script_t script;
    int level;
    int font;
};

// L and R are strong directions, EN is a digit and N is neutral, such as a space or punctuation.
enum class Bidi { L, R, EN, N };

// Splits [begin, end) of `chars` into runs, shapes them and orders them visually.
ShapedLine ShapeChars(std::vector<CharInfo>& chars, uint32_t textEnd, int requestedFont, float pixelSize,
                      int& paragraphLevel) {
    ShapedLine line;
    // Returns before paragraphLevel is written, so callers set it to 0 beforehand.
    if (chars.empty()) {
        line.textBegin = line.textEnd = textEnd;
        return line;
    }
    line.textBegin = chars.front().offset;
    line.textEnd = textEnd;
    const size_t n = chars.size();

    // Scripts: common and inherited characters take the script of the text around them.
    hb_script_t firstReal = HB_SCRIPT_LATIN;
    // Characters before the first real script have nothing in front of them to copy, so they take
    // that first script. In "(abc" the bracket becomes Latin, and text with no real script at all
    // is shaped as Latin.
    for (auto& c : chars)
        if (IsRealScript(c.script)) {
            firstReal = c.script;
            break;
        }
    hb_script_t current = firstReal;
    std::vector<Bidi> cls(n);
    for (size_t i = 0; i < n; ++i) {
        hb_script_t raw = chars[i].script;
        bool real = IsRealScript(raw);
        if (real) current = raw;
        chars[i].script = current;
        bool rtl = real && hb_script_get_horizontal_direction(raw) == HB_DIRECTION_RTL;
        // The test uses the character's own script, not the borrowed one, so a comma inside Hebrew
        // text stays neutral. Digits are tested before left-to-right letters because some, such as
        // Devanagari digits, have a real script.
        cls[i] = rtl ? Bidi::R : IsDigit(chars[i].cp) ? Bidi::EN : real ? Bidi::L : Bidi::N;
    }

    // Paragraph level from the first strong character.
    paragraphLevel = 0;
    // Digits and neutrals are passed over, so "12 " followed by Hebrew is a right-to-left
    // paragraph. Without any strong character the level stays 0.
    for (Bidi b : cls)
        if (b == Bidi::L || b == Bidi::R) {
            paragraphLevel = b == Bidi::R ? 1 : 0;
            break;
        }
    const int para = paragraphLevel;

    // Levels: a reduced form of the bidirectional algorithm (no explicit embeddings).
    // Numbers after left-to-right text count as left-to-right; other numbers, and
    // left-to-right text in a right-to-left paragraph, sit one level above their
    // surroundings; neutrals between two characters of one direction take it, otherwise
    // the paragraph's direction.
    auto levelOf = [para](bool rtl) { return rtl ? 1 : (para == 1 ? 2 : 0); };
    // Text starts as if preceded by a character of the paragraph's direction, so leading digits in
    // a left-to-right paragraph count as left-to-right.
    Bidi prevStrong = para == 1 ? Bidi::R : Bidi::L;
    for (size_t i = 0; i < n; ++i) {
        if (cls[i] == Bidi::L || cls[i] == Bidi::R) {
            prevStrong = cls[i];
            chars[i].level = levelOf(cls[i] == Bidi::R);
        } else if (cls[i] == Bidi::EN) {
            if (prevStrong == Bidi::L) {
                // Changing the class as well as the level makes the neutral pass below see this
                // digit as left-to-right. Digits that remain EN count there as right-to-left
                // neighbours.
                cls[i] = Bidi::L;
                chars[i].level = levelOf(false);
            } else {
                chars[i].level = 2;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // Needs the pass above to be complete, since it looks at classes on both sides. Going
        // forwards means that the level of character i - 1 is final when it is copied.
        if (cls[i] != Bidi::N) continue;
        // Marks and joiners follow their base character.
        if (i > 0 && IsMark(chars[i].cp)) {
            chars[i].level = chars[i - 1].level;
            continue;
        }
        // One separator between two digits of a number ("2,360", "3.5", "12:30") is part of it.
        const uint32_t cp = chars[i].cp;
        // In Hebrew text "3.5" gets levels 2, 2, 2 and stays one run. If the point took level 1 it
        // would split the number into three runs, and the reordering below would show "5.3".
        if ((cp == ',' || cp == '.' || cp == ':' || cp == '/' || cp == 0xA0 || cp == 0x202F) && i > 0 && i + 1 < n &&
            cls[i - 1] == Bidi::EN && cls[i + 1] == Bidi::EN) {
            chars[i].level = chars[i - 1].level;
            continue;
        }
        auto rtlAt = [&](size_t k) { return cls[k] == Bidi::R || cls[k] == Bidi::EN; };
        // At the start or end of the text, where no classified neighbour exists, the paragraph's
        // direction stands in for it.
        bool before = para == 1;
        for (size_t k = i; k-- > 0;)
            if (cls[k] != Bidi::N) {
                before = rtlAt(k);
                break;
            }
        bool after = para == 1;
        for (size_t k = i + 1; k < n; ++k)
            if (cls[k] != Bidi::N) {
                after = rtlAt(k);
                break;
            }
        // In a left-to-right paragraph, a space between two Hebrew words gets level 1 and moves
        // with them, while a space between a Hebrew and a Latin word gets level 0.
        chars[i].level = before == after ? levelOf(before) : para;
    }
    // Trailing whitespace takes the paragraph level.
    for (size_t i = n; i-- > 0 && IsSpace(chars[i].cp);) chars[i].level = para;

    // Fonts: neutrals and marks stay in the font of the text before them when it can show them.
    for (size_t i = 0; i < n; ++i) {
        // Tabs, line breaks and other spaces are looked up as a plain space, so a font without a
        // glyph for them does not cause a font change.
        uint32_t cp = IsSpace(chars[i].cp) ? 0x20 : chars[i].cp;
        bool neutral = cls[i] == Bidi::N || cls[i] == Bidi::EN;
        // Keeping the previous font avoids needless run breaks. A mark keeps it even when that
        // font has no glyph for it, because a mark shaped in another run could not be placed on
        // its base.
        if (i > 0 && (IsMark(cp) || (neutral && FontLibrary::HasGlyph(chars[i - 1].font, cp)))) {
            chars[i].font = chars[i - 1].font;
            continue;
        }
        int preferred = requestedFont;
        // The script here may be a borrowed one, so punctuation that the requested font cannot
        // show is tried in the font of the surrounding script first.
        if (!FontLibrary::HasGlyph(preferred, cp) && IsRealScript(chars[i].script))
            preferred = FontLibrary::Find(FamilyForScript(chars[i].script));
        chars[i].font = FontLibrary::FontFor(cp, preferred >= 0 ? preferred : requestedFont);
    }

    // Runs of one level, script and font, shaped in logical order.
    std::vector<ShapedRun> runs;
    size_t start = 0;
    while (start < n) {
        size_t end = start + 1;
        while (end < n && chars[end].level == chars[start].level && chars[end].script == chars[start].script &&
               chars[end].font == chars[start].font)
            ++end;
        ShapedRun run;
        run.script = ScriptTag(chars[start].script);
        run.bidiLevel = chars[start].level;
        run.direction = (run.bidiLevel & 1) ? TextDirection::RightToLeft : TextDirection::LeftToRight;
        run.font = chars[start].font;
        run.textBegin = chars[start].offset;
        run.textEnd = end < n ? chars[end].offset : textEnd;
        run.pixelSize = pixelSize;
        LoadedFont* f = Get(run.font);
        // Without a font the run is still recorded, with its text range but with no glyphs and
        // zero width.
        if (f) {
            hb_buffer_t* buf = hb_buffer_create();
            for (size_t i = start; i < end; ++i) {
                // Control characters are shaped as a space so that they do not show as
                // missing-glyph boxes. A tab is therefore as wide as one space.
                uint32_t cp = chars[i].cp < 0x20 || chars[i].cp == 0x7F ? 0x20u : chars[i].cp;
                hb_buffer_add(buf, cp, chars[i].offset);
            }
            hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
            hb_buffer_set_direction(buf, run.direction == TextDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, chars[start].script);
            hb_buffer_set_language(buf, LanguageFor(chars[start].script));
            // Characters that form one grapheme, such as a letter and its accent, share the
            // cluster value of the first one, and the values run in one direction through the run.
            hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
            hb_shape(f->font, buf, nullptr, 0);
            unsigned count = 0;
            // Both arrays belong to the buffer, so the values are copied out before it is
            // destroyed. For a right-to-left run HarfBuzz already returns the glyphs from left to
            // right, which leaves just the order of the runs to settle below.
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
            const float scale = pixelSize / float(f->upem);
            run.glyphs.reserve(count);
            for (unsigned g = 0; g < count; ++g) {
                ShapedGlyph sg;
                sg.glyphId = info[g].codepoint;
                sg.cluster = info[g].cluster;
                sg.xAdvance = float(pos[g].x_advance) * scale;
                sg.yAdvance = float(pos[g].y_advance) * scale;
                sg.xOffset = float(pos[g].x_offset) * scale;
                sg.yOffset = float(pos[g].y_offset) * scale;
                run.width += sg.xAdvance;
                run.glyphs.push_back(sg);
            }
            hb_buffer_destroy(buf);
        }
        runs.push_back(std::move(run));
        start = end;
    }

    // Visual order: from the highest level down to the lowest odd one, reverse every
    // sequence of runs at that level or above.
    int maxLevel = 0, minOdd = 99;
    for (auto& r : runs) {
        maxLevel = std::max(maxLevel, r.bidiLevel);
        if (r.bidiLevel & 1) minOdd = std::min(minOdd, r.bidiLevel);
    }
    // Runs A, B, C, D with levels 0, 1, 2, 0 are shown as A, C, B, D: level 2 reverses C alone,
    // then level 1 reverses B and C together. If no level is odd, minOdd stays 99 and the order is
    // left as it is.
    for (int level = maxLevel; level >= minOdd && level > 0; --level) {
        size_t i = 0;
        while (i < runs.size()) {
            if (runs[i].bidiLevel < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].bidiLevel >= level) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }

    // Width without trailing spaces (in logical order they are the last characters).
    float trailing = 0.0f;
    // Finds the glyphs of trailing spaces by their cluster, since the runs are now in visual order
    // and these need not come last. The glyphs stay in the runs; just the line width leaves them
    // out.
    for (size_t i = n; i-- > 0 && IsSpace(chars[i].cp);) {
        for (auto& r : runs)
            for (auto& g : r.glyphs)
                if (g.cluster == chars[i].offset) trailing += g.xAdvance;
    }
    for (auto& r : runs) line.width += r.width;
    line.width = std::max(0.0f, line.width - trailing);
    line.runs = std::move(runs);
    return line;
}

std::vector<CharInfo> CharsOf(const std::vector<DecodedChar>& decoded, size_t begin, size_t end) {
    std::vector<CharInfo> chars;
    chars.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        chars.push_back({decoded[i].codepoint, decoded[i].offset, hb_unicode_script(Unicode(), decoded[i].codepoint), 0, -1});
    return chars;
}

// An empty or unknown family falls back to the default one. The result is still -1 if that cannot
// be found either.
int RequestedFont(std::string_view family) {
    int font = FontLibrary::Find(family.empty() ? std::string_view(FontLibrary::kDefaultFamily) : family);
    if (font < 0) font = FontLibrary::Find(FontLibrary::kDefaultFamily);
    return font;
}

// Characters that should not start a line. The break rule in LayoutText refuses a break in front
// of them unless a space comes before.
bool IsClosingPunct(uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0x300D: case 0x300F: case 0xFF09:
        case 0xFF01: case 0xFF1F: case 0x30FC: case 0x2026: case 0x3009: case 0x300B: case 0x3011:
        case '.': case ',': case '!': case '?': case ')': case ':': case ';':
            return true;
        default:
            return false;
    }
}

// Characters that should not end a line, so no break is allowed directly after them.
bool IsOpeningPunct(uint32_t c) {
    return c == 0x300C || c == 0x300E || c == 0xFF08 || c == 0x3008 || c == 0x300A || c == 0x3010 || c == '(';
}

}  // namespace

// ============================================================================================
// FontLibrary
// ============================================================================================

namespace FontLibrary {

int Find(std::string_view family) {
    FontTable& t = Table();
    // The key is the full pattern text, so the same family with another style is a separate entry.
    // Failures are stored too, which limits the warning below to one per pattern.
    if (auto it = t.byPattern.find(family); it != t.byPattern.end()) return it->second;
    int index = -1;
    if (t.fcReady) {
        std::string pattern(family);
        FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (p) {
            std::string wanted;
            FcChar8* fam = nullptr;
            // Copied before Match, which extends this pattern with substitute families.
            if (FcPatternGetString(p, FC_FAMILY, 0, &fam) == FcResultMatch) wanted = reinterpret_cast<const char*>(fam);
            index = Match(p, wanted, true);
            FcPatternDestroy(p);
        }
    }
    if (index < 0) VX_WARN("no font of family \"" << family << "\"");
    t.byPattern.emplace(std::string(family), index);
    return index;
}

std::string GetFamily(int font) {
    LoadedFont* f = Get(font);
    return f ? f->family : std::string();
}

std::string GetPath(int font) {
    LoadedFont* f = Get(font);
    return f ? f->path : std::string();
}

// Glyph 0 is the font's missing-glyph slot, so 0 serves as "not in this font", and also as the
// answer for an invalid font index.
uint32_t GetGlyphIndex(int font, uint32_t codepoint) {
    LoadedFont* f = Get(font);
    hb_codepoint_t glyph = 0;
    if (f && hb_font_get_nominal_glyph(f->font, codepoint, &glyph)) return glyph;
    return 0;
}

bool HasGlyph(int font, uint32_t codepoint) { return GetGlyphIndex(font, codepoint) != 0; }

// Tries the preferred font, then the family for the character's script, then a search of the
// installed fonts by coverage. If all fail it returns the preferred font, so the result may lack
// the glyph, or be -1 if that was passed in.
int FontFor(uint32_t codepoint, int preferred) {
    if (HasGlyph(preferred, codepoint) || IsSpace(codepoint) || codepoint < 0x20) return preferred;
    hb_script_t script = hb_unicode_script(Unicode(), codepoint);
    if (IsRealScript(script)) {
        int byScript = Find(FamilyForScript(script));
        if (HasGlyph(byScript, codepoint)) return byScript;
    }
    FontTable& t = Table();
    // The cache holds the outcome of the search and not the final answer, because the font
    // returned after a failed search depends on the caller's preferred one.
    if (auto it = t.coverageFallback.find(codepoint); it != t.coverageFallback.end())
        return it->second >= 0 ? it->second : preferred;
    int found = -1;
    if (t.fcReady) {
        FcPattern* p = FcPatternCreate();
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, codepoint);
        FcPatternAddCharSet(p, FC_CHARSET, cs);
        found = Match(p, "", false);
        FcCharSetDestroy(cs);
        FcPatternDestroy(p);
        // The nearest match may still not contain the character, so the loaded font is asked
        // directly.
        if (found >= 0 && !HasGlyph(found, codepoint)) found = -1;
    }
    t.coverageFallback[codepoint] = found;
    return found >= 0 ? found : preferred;
}

void GetMetrics(int font, float pixelSize, float& ascender, float& descender, float& lineHeight) {
    LoadedFont* f = Get(font);
    // Estimates used when there is no font or it has no horizontal metrics. At 20 pixels they give
    // 18 above the baseline, 5 below it and a line height of 26.
    ascender = pixelSize * 0.9f;
    descender = pixelSize * 0.25f;
    lineHeight = pixelSize * 1.3f;
    if (!f) return;
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(f->font, &ext)) {
        float scale = pixelSize / float(f->upem);
        ascender = float(ext.ascender) * scale;
        // HarfBuzz gives the descender as a negative number below the baseline; callers here get a
        // positive distance. With 1000 units per em, -250 at 20 pixels becomes 5.
        descender = float(-ext.descender) * scale;
        lineHeight = ascender + descender + float(ext.line_gap) * scale;
    }
}

}  // namespace FontLibrary

namespace detail {

// Opens the FreeType face on first use and returns it, as an FT_Face behind void*, or null on
// failure. The table keeps ownership, so callers must not close it. No size is set on the face
// here, and a failed open is tried again on the next call.
void* GetFreeTypeFace(int font) {
    LoadedFont* f = Get(font);
    if (!f) return nullptr;
    if (!f->ftFace) {
        FontTable& t = Table();
        if (!t.ft && FT_Init_FreeType(&t.ft) != 0) {
            VX_ERROR("FreeType could not be initialised");
            return nullptr;
        }
        if (FT_New_Face(t.ft, f->path.c_str(), f->faceIndex, &f->ftFace) != 0) {
            VX_WARN("FreeType cannot open " << f->path);
            f->ftFace = nullptr;
        }
    }
    return f->ftFace;
}

}  // namespace detail

// ============================================================================================
// UTF-8
// ============================================================================================

std::vector<DecodedChar> DecodeUtf8(std::string_view s) {
    std::vector<DecodedChar> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6) {
            len = 2;
        } else if ((b >> 4) == 0xE) {
            len = 3;
        } else if ((b >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // Keeps the payload bits of the first byte: five for two bytes, four for three, three
            // for four. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
            uint32_t v = b & (0xFFu >> (len + 1));
            for (size_t k = 1; ok && k < len; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c >> 6) != 0x2) ok = false;
                else v = (v << 6) | (c & 0x3F);
            }
            // Smallest value that needs each length. A lower value is an overlong form and is
            // rejected, so C0 80 does not decode to zero.
            static const uint32_t minOf[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= minOf[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
            else if (!ok) len = 1;
        }
        out.push_back({cp, uint32_t(i)});
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values past the Unicode range have no valid UTF-8 form, so the replacement
    // character is written instead.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits give 2, the middle six 2 and the low six
        // 0x2C.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// ============================================================================================
// Shaping and layout entry points
// ============================================================================================

ShapedLine ShapeLine(std::string_view utf8, std::string_view family, float pixelSize) {
    auto decoded = DecodeUtf8(utf8);
    auto chars = CharsOf(decoded, 0, decoded.size());
    int para = 0;
    // Line breaks are not treated specially here; ShapeChars draws them as spaces.
    return ShapeChars(chars, uint32_t(utf8.size()), RequestedFont(family), std::max(pixelSize, 1.0f), para);
}

TextLayout LayoutText(std::string_view utf8, const TextLayoutDef& def) {
    TextLayout layout;
    const float size = std::max(def.pixelSize, 1.0f);
    const int font = RequestedFont(def.family);
    // Line metrics come from the requested font alone, so lines keep an even distance even when
    // some characters use a fallback font.
    FontLibrary::GetMetrics(font, size, layout.ascender, layout.descender, layout.lineHeight);
    layout.lineHeight *= std::max(def.lineSpacing, 0.0f);

    auto decoded = DecodeUtf8(utf8);
    const size_t n = decoded.size();
    // Index n stands for the end of the text, so a range of characters can be turned into bytes
    // without a special case at the end.
    auto endOffset = [&](size_t i) { return i < n ? decoded[i].offset : uint32_t(utf8.size()); };
    bool firstParagraph = true;

    // Shapes and stores characters b to e as one line. Trimming also removes a carriage return in
    // front of a line feed, so both styles of line ending work.
    auto emit = [&](size_t b, size_t e) {
        // Lines are shaped without their trailing spaces.
        size_t trimmed = e;
        while (trimmed > b && IsSpace(decoded[trimmed - 1].codepoint)) --trimmed;
        auto chars = CharsOf(decoded, b, trimmed);
        int para = 0;
        ShapedLine line = ShapeChars(chars, endOffset(trimmed), font, size, para);
        if (chars.empty()) line.textBegin = line.textEnd = endOffset(b);
        // The byte range includes the trimmed spaces, although they have no glyphs in the line.
        line.textEnd = endOffset(e);
        if (firstParagraph) layout.paragraphDirection = para == 1 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
        layout.lines.push_back(std::move(line));
    };

    size_t p = 0;
    while (true) {
        size_t pe = p;
        while (pe < n && decoded[pe].codepoint != '\n') ++pe;
        // An empty paragraph still produces a line, so blank lines take up height and empty text
        // gives a layout of one line.
        if (def.maxWidth <= 0.0f || pe == p) {
            emit(p, pe);
        } else {
            // Per-character advances from shaping the whole paragraph once (a cluster's width
            // goes to its first character).
            auto chars = CharsOf(decoded, p, pe);
            int para = 0;
            ShapedLine whole = ShapeChars(chars, endOffset(pe), font, size, para);
            std::map<uint32_t, float> clusterWidth;
            for (auto& r : whole.runs)
                for (auto& g : r.glyphs) clusterWidth[g.cluster] += g.xAdvance;
            // Later characters of a cluster keep width 0, so a ligature counts once. These widths
            // only choose the breaks; emit shapes each line again and its result gives the final
            // width.
            std::vector<float> w(pe - p, 0.0f);
            for (size_t i = p; i < pe; ++i)
                if (auto it = clusterWidth.find(decoded[i].offset); it != clusterWidth.end()) w[i - p] = it->second;
            auto scriptOf = [&](size_t i) { return hb_unicode_script(Unicode(), decoded[i].codepoint); };
            // Reads the character before i, so i must not be the first one. The order of the tests
            // matters: a break is allowed after a space even before closing punctuation, but not
            // before the space itself, which keeps spaces at the end of the line where emit trims
            // them.
            auto canBreakBefore = [&](size_t i) {
                uint32_t c = decoded[i].codepoint, prev = decoded[i - 1].codepoint;
                if (IsSpace(c)) return false;
                if (IsSpace(prev)) return true;
                if (IsClosingPunct(c) || IsMark(c) || IsOpeningPunct(prev)) return false;
                if (prev == '-' && !IsSpace(c)) return true;
                return IsCjk(scriptOf(i)) || IsCjk(scriptOf(i - 1));
            };

            size_t lineStart = p;
            // Zero means no break found yet. It cannot clash with a real break, which lies after
            // lineStart and is therefore at least 1.
            size_t lastBreak = 0;
            float x = 0.0f;
            for (size_t i = p; i < pe; ++i) {
                if (i > lineStart && canBreakBefore(i)) lastBreak = i;
                // Spaces may run past the edge, and the first character of a line is accepted
                // whatever its width, so each line makes progress. With 10 pixels per character
                // and a limit of 50, "ab cdef" overflows at "e"; the break goes before "c" and x
                // restarts at 20 for "cd".
                if (!IsSpace(decoded[i].codepoint) && i > lineStart && x + w[i - p] > def.maxWidth) {
                    // A word that is too long for a line has no break point, so it is cut before
                    // the character that does not fit.
                    size_t br = lastBreak > lineStart ? lastBreak : i;
                    emit(lineStart, br);
                    firstParagraph = false;
                    lineStart = br;
                    while (lineStart < i && IsSpace(decoded[lineStart].codepoint)) ++lineStart;
                    lastBreak = 0;
                    x = 0.0f;
                    for (size_t k = lineStart; k < i; ++k) x += w[k - p];
                }
                x += w[i - p];
            }
            emit(lineStart, pe);
        }
        firstParagraph = false;
        if (pe >= n) break;
        p = pe + 1;
        if (p == n) {  // a final line break leaves an empty last line
            emit(p, p);
            break;
        }
    }

    for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
    // Without a wrapping width the widest line acts as the box, so centred and right-aligned lines
    // still line up with each other.
    const float box = def.maxWidth > 0.0f ? def.maxWidth : layout.width;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        ShapedLine& l = layout.lines[i];
        l.x = def.align == TextHAlign::Left ? 0.0f : def.align == TextHAlign::Center ? (box - l.width) * 0.5f : box - l.width;
        l.baseline = layout.ascender + float(i) * layout.lineHeight;
    }
    if (!layout.lines.empty())
        layout.height = float(layout.lines.size() - 1) * layout.lineHeight + layout.ascender + layout.descender;
    return layout;
}

}  // namespace vx
