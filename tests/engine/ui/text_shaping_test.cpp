/*
 * Checks how text becomes positioned glyphs: fonts are found by family, a string is split into
 * runs by script and direction, and the shaped runs are wrapped and aligned into lines. Runs and
 * their glyphs are stored in visual order from left to right, while a glyph's cluster is a byte
 * offset into the UTF-8 source, and most checks on direction compare these two orders. Fallback is
 * tested by asking for a Latin family with text it cannot draw. The last test covers the atlas,
 * which takes a font index and glyph index of the same kind and keeps the rasterised images.
 */
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/TextShaping.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

// Flattens the runs in visual order. Glyph numbers belong to one font, so they can be compared
// only between runs that use the same font.
std::vector<uint32_t> GlyphIds(const ShapedLine& line) {
    std::vector<uint32_t> ids;
    for (auto& r : line.runs)
        for (auto& g : r.glyphs) ids.push_back(g.glyphId);
    return ids;
}

// Byte offsets in visual order: they rise through left-to-right text and fall through
// right-to-left text.
std::vector<uint32_t> Clusters(const ShapedLine& line) {
    std::vector<uint32_t> c;
    for (auto& r : line.runs)
        for (auto& g : r.glyphs) c.push_back(g.cluster);
    return c;
}

// Glyph 0 is what a font gives for a character it lacks, so finding it means that fallback did not
// reach a suitable font.
void ExpectNoMissingGlyphs(const ShapedLine& line, const char* what) {
    for (uint32_t id : GlyphIds(line)) EXPECT_NE(id, 0u) << what << ": a .notdef glyph";
}

TEST(TextShapingTest, FontsAreFoundByFamilyAndUnknownFamiliesAreRefused) {
    int sans = FontLibrary::Find("Noto Sans");
    ASSERT_GE(sans, 0);
    EXPECT_EQ(FontLibrary::GetFamily(sans), "Noto Sans");
    // A second lookup must return the same index, because indices stand for fonts in the runs and
    // in the atlas.
    EXPECT_EQ(FontLibrary::Find("Noto Sans"), sans);
    for (const char* family : {"Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans CJK JP", "Noto Sans CJK KR",
                               "Noto Sans CJK SC"}) {
        int f = FontLibrary::Find(family);
        ASSERT_GE(f, 0) << family;
        // Reading the family back catches a substitute font being returned under the requested
        // name.
        EXPECT_EQ(FontLibrary::GetFamily(f), family);
    }
    EXPECT_EQ(FontLibrary::Find("No Such Font Family 123"), -1);
    EXPECT_TRUE(FontLibrary::HasGlyph(sans, 'A'));
    EXPECT_FALSE(FontLibrary::HasGlyph(sans, 0x3042));  // Hiragana is not in Noto Sans
}

TEST(TextShapingTest, EnglishIsOneLeftToRightLatinRun) {
    ShapedLine line = ShapeLine("Hello, world", "Noto Sans", 20.0f);
    // The comma and the space have no script of their own and must join the Latin run; otherwise
    // the line would fall into several runs.
    ASSERT_EQ(line.runs.size(), 1u);
    const ShapedRun& run = line.runs[0];
    EXPECT_EQ(run.script, "Latn");
    EXPECT_EQ(run.direction, TextDirection::LeftToRight);
    // One glyph for each of the 12 characters, so no ligature is formed here.
    EXPECT_EQ(run.glyphs.size(), 12u);
    auto clusters = Clusters(line);
    EXPECT_TRUE(std::is_sorted(clusters.begin(), clusters.end()));
    EXPECT_EQ(clusters.front(), 0u);
    ExpectNoMissingGlyphs(line, "English");
    // Wider at a larger size, in proportion.
    ShapedLine big = ShapeLine("Hello, world", "Noto Sans", 40.0f);
    // The half pixel leaves room for advances being rounded differently at the two sizes.
    EXPECT_NEAR(big.width, 2.0f * line.width, 0.5f);
    EXPECT_GT(line.width, 60.0f);
    EXPECT_LT(line.width, 200.0f);
}

TEST(TextShapingTest, RussianIsCyrillic) {
    ShapedLine line = ShapeLine("Привет, мир", "Noto Sans", 20.0f);
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_EQ(line.runs[0].script, "Cyrl");
    ExpectNoMissingGlyphs(line, "Russian");
}

TEST(TextShapingTest, ArabicRunsRightToLeftWithJoinedForms) {
    // "Hello world" in Arabic, asked for in the Latin family: the Arabic font steps in.
    std::string text = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";
    ShapedLine line = ShapeLine(text, "Noto Sans", 24.0f);
    ASSERT_FALSE(line.runs.empty());
    for (auto& r : line.runs) {
        EXPECT_EQ(r.script, "Arab");
        EXPECT_EQ(r.direction, TextDirection::RightToLeft);
        EXPECT_EQ(FontLibrary::GetFamily(r.font), "Noto Sans Arabic");
    }
    ExpectNoMissingGlyphs(line, "Arabic");
    // Visual order runs right to left: the leftmost glyph belongs to the last character.
    auto clusters = Clusters(line);
    // Reversed iteration turns falling offsets into rising ones. Equal neighbours pass too, as
    // several glyphs may share a cluster.
    EXPECT_TRUE(std::is_sorted(clusters.rbegin(), clusters.rend()));
    EXPECT_GT(clusters.front(), clusters.back());
    EXPECT_EQ(clusters.back(), 0u);

    // Joining: beh between two behs takes its medial form, not the isolated glyph.
    int arabic = FontLibrary::Find("Noto Sans Arabic");
    uint32_t isolated = GlyphIds(ShapeLine("\xd8\xa8", "Noto Sans Arabic", 24.0f)).at(0);
    // A letter standing alone keeps the glyph that its code point maps to directly, which makes it
    // a fair reference for the joined forms below.
    EXPECT_EQ(isolated, FontLibrary::GetGlyphIndex(arabic, 0x0628));
    auto joined = GlyphIds(ShapeLine("\xd8\xa8\xd8\xa8\xd8\xa8", "Noto Sans Arabic", 24.0f));
    // Three letters must stay three glyphs, or the positions compared below would not be final,
    // medial and initial.
    ASSERT_EQ(joined.size(), 3u);
    for (uint32_t g : joined) EXPECT_NE(g, isolated);
    EXPECT_NE(joined[0], joined[1]);  // final form (leftmost) differs from medial
    EXPECT_NE(joined[1], joined[2]);  // medial differs from initial (rightmost)
}

TEST(TextShapingTest, NumbersInArabicKeepLeftToRightOrder) {
    // "The number 123": the digits read left to right inside the right-to-left line.
    std::string text = "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xaf\xd8\xaf 123";
    ShapedLine line = ShapeLine(text, "Noto Sans", 20.0f);
    // Only a minimum is asked for, so the space may form a run of its own.
    ASSERT_GE(line.runs.size(), 2u);
    // The number comes first (leftmost) in visual order, its digits in logical order.
    const ShapedRun& digits = line.runs.front();
    EXPECT_EQ(digits.direction, TextDirection::LeftToRight);
    ASSERT_EQ(digits.glyphs.size(), 3u);
    // The five Arabic letters take two bytes each and the space one, so the digits have clusters
    // 11, 12 and 13.
    EXPECT_LT(digits.glyphs[0].cluster, digits.glyphs[1].cluster);
    EXPECT_LT(digits.glyphs[1].cluster, digits.glyphs[2].cluster);
    EXPECT_EQ(line.runs.back().direction, TextDirection::RightToLeft);
    // The rightmost glyph comes from the first letter, at byte 0.
    EXPECT_EQ(line.runs.back().glyphs.back().cluster, 0u);
    ExpectNoMissingGlyphs(line, "Arabic with digits");
}

TEST(TextShapingTest, ANumberWithSeparatorsInArabicStaysOneNumber) {
    // "The cost 2,360" and "3.5": the separator between digits belongs to the number, which
    // reads left to right as written.
    for (const std::string number : {"2,360", "3.5", "12:30"}) {
        SCOPED_TRACE(number);
        const std::string text = "\xd8\xa7\xd9\x84\xd9\x83\xd9\x84\xd9\x81\xd8\xa9 " + number;
        ShapedLine line = ShapeLine(text, "Noto Sans", 20.0f);
        ASSERT_GE(line.runs.size(), 2u);
        const ShapedRun& digits = line.runs.front();
        EXPECT_EQ(digits.direction, TextDirection::LeftToRight);
        // If the separator split the number, the front run would hold only a part of it, for
        // example 3 glyphs instead of 5 for "2,360".
        ASSERT_EQ(digits.glyphs.size(), number.size());
        for (size_t g = 1; g < digits.glyphs.size(); ++g) EXPECT_LT(digits.glyphs[g - 1].cluster, digits.glyphs[g].cluster);
        // textEnd is one past the run's last byte. For "2,360" that is 12 bytes of letters, 1
        // space and 5 more, 18 in all.
        EXPECT_EQ(digits.textEnd, text.size());
    }
}

TEST(TextShapingTest, LatinWithAnArabicWordKeepsTheLatinFirst) {
    std::string text = "Level 5: \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
    TextLayout layout = LayoutText(text, {});
    ASSERT_EQ(layout.lines.size(), 1u);
    // The paragraph takes its direction from the text, whose first letter is Latin, so the Arabic
    // word is reversed in itself but stays at the right.
    EXPECT_EQ(layout.paragraphDirection, TextDirection::LeftToRight);
    const auto& runs = layout.lines[0].runs;
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front().script, "Latn");
    EXPECT_EQ(runs.front().textBegin, 0u);
    EXPECT_EQ(runs.back().script, "Arab");
    EXPECT_EQ(runs.back().direction, TextDirection::RightToLeft);
}

TEST(TextShapingTest, DevanagariReordersTheIMatraAndFormsConjuncts) {
    int deva = FontLibrary::Find("Noto Sans Devanagari");
    ASSERT_GE(deva, 0);
    // "हि": the vowel sign i is written after ha but drawn before it.
    ShapedLine hi = ShapeLine("\xe0\xa4\xb9\xe0\xa4\xbf", "Noto Sans", 24.0f);
    ASSERT_EQ(hi.runs.size(), 1u);
    EXPECT_EQ(hi.runs[0].script, "Deva");
    EXPECT_EQ(FontLibrary::GetFamily(hi.runs[0].font), "Noto Sans Devanagari");
    auto ids = GlyphIds(hi);
    // Looked up in the Devanagari font, which the run was just shown to use, so the number can be
    // searched for among the run's glyphs.
    uint32_t ha = FontLibrary::GetGlyphIndex(deva, 0x0939);
    auto haAt = std::find(ids.begin(), ids.end(), ha);
    ASSERT_NE(haAt, ids.end());
    EXPECT_NE(haAt, ids.begin()) << "the i-matra glyph must come before ha";

    // "हिन्दी" (Hindi): na + virama + da form a conjunct, so there are fewer glyphs than
    // characters and no free-standing virama.
    std::string hindi = "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80";
    ShapedLine word = ShapeLine(hindi, "Noto Sans", 24.0f);
    auto wordIds = GlyphIds(word);
    // The word has six code points of three bytes each; the conjunct merges some of them.
    EXPECT_LT(wordIds.size(), 6u);
    uint32_t virama = FontLibrary::GetGlyphIndex(deva, 0x094D);
    EXPECT_EQ(std::count(wordIds.begin(), wordIds.end(), virama), 0);
    ExpectNoMissingGlyphs(word, "Hindi");
    // Every glyph maps back into the text.
    for (uint32_t c : Clusters(word)) EXPECT_LT(c, hindi.size());
}

TEST(TextShapingTest, JapaneseFallsBackToTheCjkFont) {
    ShapedLine line = ShapeLine("こんにちは世界", "Noto Sans", 24.0f);
    ExpectNoMissingGlyphs(line, "Japanese");
    ASSERT_FALSE(line.runs.empty());
    size_t glyphs = 0;
    for (auto& r : line.runs) {
        // The Latin family was asked for, so this names the font that fallback picks for kana and
        // for these ideographs alike.
        EXPECT_EQ(FontLibrary::GetFamily(r.font), "Noto Sans CJK JP");
        EXPECT_EQ(r.direction, TextDirection::LeftToRight);
        glyphs += r.glyphs.size();
    }
    // Five kana and two ideographs, one glyph each. The change of script splits them into separate
    // runs although the font is the same.
    EXPECT_EQ(glyphs, 7u);
    EXPECT_EQ(line.runs.front().script, "Hira");
    EXPECT_EQ(line.runs.back().script, "Hani");
    // Full-width characters advance by about one em.
    EXPECT_NEAR(line.width, 7 * 24.0f, 2.0f);
}

TEST(TextShapingTest, EveryGameLanguageShapesWithoutMissingGlyphs) {
    const char* samples[] = {
        "Start battle", "Commencer la bataille", "Schlacht beginnen", "Rozpocznij bitwę",
        "Comenzar la batalla", "Inizia la battaglia", "戦闘開始", "Zahájit bitvu", "전투 시작",
        "开始战斗", "\xe0\xa4\xaf\xe0\xa5\x81\xe0\xa4\xa6\xe0\xa5\x8d\xe0\xa4\xa7 \xe0\xa4\xb6\xe0\xa5\x81\xe0\xa4\xb0\xe0\xa5\x82",
        "\xd8\xa7\xd8\xa8\xd8\xaf\xd8\xa3 \xd8\xa7\xd9\x84\xd9\x85\xd8\xb9\xd8\xb1\xd9\x83\xd8\xa9", "Savaşı başlat",
        "Начать битву"};
    // All samples ask for the one Latin family, so the Arabic, Devanagari and CJK ones pass only
    // through fallback. The sample itself is the failure label.
    for (const char* s : samples) ExpectNoMissingGlyphs(ShapeLine(s, "Noto Sans", 18.0f), s);
}

TEST(TextShapingTest, LayoutWrapsAtSpacesAndBetweenCjkCharacters) {
    TextLayoutDef def;
    def.pixelSize = 20.0f;
    def.maxWidth = 120.0f;
    TextLayout en = LayoutText("The legions march at dawn across the river", def);
    ASSERT_GT(en.lines.size(), 2u);
    for (auto& l : en.lines) EXPECT_LE(l.width, def.maxWidth + 0.01f);
    // No word is split: every line starts at a word start.
    std::string text = "The legions march at dawn across the river";
    // The space at a break stays with the line before it, so the byte in front of a new line's
    // start is that space.
    for (auto& l : en.lines) EXPECT_TRUE(l.textBegin == 0 || text[l.textBegin - 1] == ' ');
    // Baselines grow downwards from line to line, by exactly one line height.
    EXPECT_NEAR(en.lines[1].baseline - en.lines[0].baseline, en.lineHeight, 1e-4f);

    TextLayout ja = LayoutText("軍団は夜明けに川を渡って進軍する。", def);
    EXPECT_GT(ja.lines.size(), 2u);
    for (auto& l : ja.lines) EXPECT_LE(l.width, def.maxWidth + 0.01f);
    // The full stop never starts a line.
    std::string jaText = "軍団は夜明けに川を渡って進軍する。";
    // The full stop takes three bytes in UTF-8, hence the three-byte substring at the line's
    // start.
    for (auto& l : ja.lines) EXPECT_NE(jaText.substr(l.textBegin, 3), "。");

    // A word longer than the box is broken rather than overflowing forever.
    TextLayoutDef narrow = def;
    narrow.maxWidth = 30.0f;
    TextLayout longWord = LayoutText("Extraordinarily", narrow);
    EXPECT_GT(longWord.lines.size(), 1u);
}

TEST(TextShapingTest, LineBreaksAndAlignment) {
    TextLayoutDef def;
    def.pixelSize = 16.0f;
    TextLayout two = LayoutText("Gold\nSilver", def);
    ASSERT_EQ(two.lines.size(), 2u);
    // The newline at byte 4 belongs to neither line's visible text, and the next line starts just
    // after it.
    EXPECT_EQ(two.lines[1].textBegin, 5u);
    EXPECT_EQ(two.width, std::max(two.lines[0].width, two.lines[1].width));
    TextLayout trailing = LayoutText("Gold\n", def);
    // A newline at the end opens an empty second line, and empty text still gives one line, so
    // lines[0] exists in both cases.
    EXPECT_EQ(trailing.lines.size(), 2u);
    EXPECT_EQ(LayoutText("", def).lines.size(), 1u);

    // Alignment needs a box to align in, and maxWidth supplies it: the room left over in 200
    // pixels goes half to the left, or wholly to the left for right alignment.
    def.maxWidth = 200.0f;
    def.align = TextHAlign::Center;
    TextLayout centred = LayoutText("Gold", def);
    EXPECT_NEAR(centred.lines[0].x, (200.0f - centred.lines[0].width) / 2, 1e-3f);
    def.align = TextHAlign::Right;
    TextLayout right = LayoutText("Gold   ", def);  // trailing spaces do not count
    EXPECT_NEAR(right.lines[0].x + right.lines[0].width, 200.0f, 1e-3f);
}

TEST(TextShapingTest, Utf8DecodingReplacesInvalidBytes) {
    auto chars = DecodeUtf8("a\xc3\xa9\xff\xe6\x97\xa5");
    // The bytes split as 1 + 2 + 1 + 3. The byte 0xFF can start no sequence and is replaced alone,
    // so decoding picks up again at offset 4.
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].codepoint, uint32_t('a'));
    EXPECT_EQ(chars[1].codepoint, 0xE9u);
    EXPECT_EQ(chars[2].codepoint, 0xFFFDu);
    EXPECT_EQ(chars[3].codepoint, 0x65E5u);
    EXPECT_EQ(chars[3].offset, 4u);
    EXPECT_EQ(DecodeUtf8("\xe6\x97").size(), 2u);  // truncated sequence: two replacements
    std::string out;
    // The four code points need one, two, three and four bytes, which covers the UTF-8 lengths.
    for (uint32_t cp : {0x41u, 0xE9u, 0x65E5u, 0x1F600u}) AppendUtf8(out, cp);
    EXPECT_EQ(out, "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
    // Shaping garbage does not crash and keeps clusters inside the text.
    ShapedLine junk = ShapeLine("\xff\xfe\x80", "Noto Sans", 12.0f);
    // The input has three bytes, so valid clusters are 0 to 2 even where replacement characters
    // were shaped.
    for (uint32_t c : Clusters(junk)) EXPECT_LT(c, 3u);
}

TEST(GlyphAtlasTest, RasterisesCachesAndRefillsWhenFull) {
    // A small atlas, so that the loop near the end can overflow it with a single alphabet.
    GlyphAtlas atlas(128);
    int sans = FontLibrary::Find("Noto Sans");
    uint32_t a = FontLibrary::GetGlyphIndex(sans, 'A');
    const AtlasGlyph* g = atlas.GetGlyph(sans, a, 32);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->width, 10);
    EXPECT_GT(g->height, 15);
    EXPECT_GT(g->bearingY, 15.0f);
    int covered = 0;
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x) covered += atlas.GetImage().Get(g->x + x, g->y + y).a > 128;
    // Counting pixels over half coverage inside the glyph's rectangle shows that an image was
    // really drawn there, not just space reserved.
    EXPECT_GT(covered, 30);
    EXPECT_EQ(atlas.GetImage().Get(0, 0).a, 255);  // the white texel
    size_t count = atlas.GetGlyphCount();
    // The same pointer and an unchanged count show that the second request was served from the
    // cache.
    EXPECT_EQ(atlas.GetGlyph(sans, a, 32), g);
    EXPECT_EQ(atlas.GetGlyphCount(), count);
    const AtlasGlyph* space = atlas.GetGlyph(sans, FontLibrary::GetGlyphIndex(sans, ' '), 32);
    ASSERT_NE(space, nullptr);
    // A blank glyph has an entry of zero width rather than null, so callers can tell it from a
    // failed request.
    EXPECT_EQ(space->width, 0);
    // Many large glyphs overflow the small atlas: it is cleared and keeps working.
    for (uint32_t c = 'A'; c <= 'Z'; ++c) ASSERT_NE(atlas.GetGlyph(sans, FontLibrary::GetGlyphIndex(sans, c), 60), nullptr);
    // The generation rises when the atlas is cleared, which proves that the loop did fill it.
    EXPECT_GT(atlas.GetGeneration(), 0u);
    // A font index that no lookup returns gives null.
    EXPECT_EQ(atlas.GetGlyph(-5, 1, 12), nullptr);
}

}  // namespace
}  // namespace vx
