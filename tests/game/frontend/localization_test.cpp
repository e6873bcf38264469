// Localized words: the word tables' checks, the size and font a language gives a text, the
// per-language scale and offset, the language menu, and the scenes built in Japanese and Arabic
// shaped with the language's font and no missing glyph.
#include "content/Content.h"
#include "content/levels/CampaignScenes.h"
#include "content/text/Words.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Ui.h"
#include "engine/ui/TextShaping.h"
#include "game/battle/ModeManager.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/Localization.h"
#include "game/frontend/LocalizationMenu.h"
#include "game/frontend/OptionsMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a new temporary folder as the data root and puts SavedValues and
// PlayerPrefs back to their start state both before and after it, so a language chosen in one test
// cannot leak into the next. The suites WordTables and LocalizedText are aliases of it, and
// LocalizedScene derives from it. The scene stays null until TextObject or the test itself creates
// one, so tests that only load tables run without a scene.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        vx::Log::SetQuiet(true);
        std::string pattern = (fs::temp_directory_path() / "vx-localization-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and dir is taken from the string only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Switched before DeleteAll here and switched back after DeleteAll in TearDown, so both
        // clears run while the temporary root is current and not the default one.
        vx::DataDirectory::SetCurrentRoot(dir);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        // The scene goes first, while its folder and data root still exist for whatever its
        // objects do as they are destroyed.
        scene.reset();
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        std::error_code ec;
        // The error_code form reports a failed removal through ec and does not throw, so leftovers
        // on disk do not fail a test.
        fs::remove_all(dir, ec);
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }
    // Fourteen small word tables; `fr` replaces the French one.
    fs::path WriteTables(const std::string& fr) {
        const fs::path tables = dir / "texts";
        fs::create_directories(tables);
        for (const char* code : kLanguageCodes) {
            std::string text = "{\n  \"font\": \"\",\n  \"text_size_percent\": 100,\n  \"texts\": {\n"
                               "    \"a.title\": \"Title " + std::string(code) + "\",\n"
                               "    \"b.line\": \"Line " + std::string(code) + "\"\n  }\n}\n";
            // An empty fr keeps the generated French table, so WriteTables("") yields a fully
            // valid set.
            if (std::string(code) == "fr" && !fr.empty()) text = fr;
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete on disk before a loader opens it.
            std::ofstream(tables / (std::string(code) + ".json")) << text;
        }
        return tables;
    }
    // The first call creates the scene and makes it current; later calls add another canvas to the
    // same scene. Tests of the fitting set their own, smaller sizeDelta afterwards.
    vx::GameObject* TextObject(const std::string& text, int size) {
        if (!scene) {
            scene = std::make_unique<vx::Scene>("Words");
            scene->MakeCurrent();
        }
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        return vx::UiBuilder::CreateText(canvas, "Text", text, size, {0.5f, 0.5f}, {2000.0f, 100.0f});
    }
    fs::path dir;
    std::unique_ptr<vx::Scene> scene;
};

using WordTables = TempDir;

TEST_F(WordTables, GoodTablesLoadWithEveryLanguage) {
    std::array<content::LanguageTable, kLanguageCount> tables;
    ASSERT_TRUE(content::LoadWordTables(WriteTables("").string(), tables));
    // Each generated text ends in its language's code, so these two lines also check that a table
    // lands at its language's index: 6 for ja, 13 for ru.
    EXPECT_EQ(tables[6].texts.at("a.title"), "Title ja");
    EXPECT_EQ(tables[13].texts.at("b.line"), "Line ru");
}

// A bad French table: the message names the file, the line and the field.
TEST_F(WordTables, ABadFieldNamesFileLineAndField) {
    struct Case {
        const char* what;
        std::string text;
        std::string where, field;
    };
    const std::string head = "{\n  \"font\": \"\",\n  \"text_size_percent\": 100,\n  \"texts\": {\n";
    const std::vector<Case> cases = {
        {"a number", head + "    \"a.title\": \"Titre\",\n    \"b.line\": 7\n  }\n}\n", "fr.json:6", "b.line"},
        {"an empty text", head + "    \"a.title\": \"\",\n    \"b.line\": \"Ligne\"\n  }\n}\n", "fr.json:5", "a.title"},
        {"a key English lacks", head + "    \"a.title\": \"Titre\",\n    \"b.line\": \"Ligne\",\n    \"c.extra\": \"X\"\n  }\n}\n",
         "fr.json:7", "c.extra"},
        {"a missing key", head + "    \"a.title\": \"Titre\"\n  }\n}\n", "fr.json:4", "b.line"},
        {"a bad percentage", "{\n  \"font\": \"\",\n  \"text_size_percent\": \"big\",\n  \"texts\": {}\n}\n", "fr.json:3",
         "text_size_percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<content::LanguageTable, kLanguageCount> tables;
        const vx::Status s = content::LoadWordTables(WriteTables(c.text).string(), tables);
        // Has to stop the test here, because the next lines read the error of a failed status.
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(c.where), std::string::npos) << s.error();
        EXPECT_NE(s.error().find(c.field), std::string::npos) << s.error();
    }
}

// The built-in tables: every language has every key, none empty (loading checks it), and the
// unit records' words join them.
TEST(BuiltInWords, EveryKeyInEveryLanguage) {
    std::string error;
    ASSERT_TRUE(content::RegisterWords(error)) << error;
    // These two lookups keep the loop below from passing on an empty table; the second key shows
    // that the unit records' words were added too.
    ASSERT_NE(WordTable::Find("pause.title"), nullptr);
    ASSERT_NE(WordTable::Find("unit.roman_legionary.name"), nullptr);
    for (const auto& [key, texts] : WordTable::All())
        for (int l = 0; l < kLanguageCount; ++l) EXPECT_FALSE(texts[size_t(l)].empty()) << key << " " << kLanguageCodes[size_t(l)];
}

// The tutorial's placing line names, in every language, the number of soldiers the battle
// needs before it may start, and no other number.
TEST(BuiltInWords, TheTutorialsPlacingLineNamesTheSoldiersTheBattleNeeds) {
    std::string error;
    ASSERT_TRUE(content::RegisterWords(error)) << error;
    const LanguageTexts* line = WordTable::Find("tutorial.place");
    ASSERT_NE(line, nullptr);
    const std::string wanted = std::to_string(ModeManager::kSoldiersToStartInTutorial);
    for (int l = 0; l < kLanguageCount; ++l) {
        const std::string& text = (*line)[size_t(l)];
        // Digits from the whole text are joined into one string, so a second number fails the
        // comparison: 5 and 10 would read as "510", and 5 named twice as "55". Only ASCII digits
        // count, so a number written in words or in another script's digits leaves the string
        // empty and fails as well.
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
        EXPECT_EQ(digits, wanted) << kLanguageCodes[size_t(l)] << ": " << text;
    }
}

using LocalizedText = TempDir;

TEST_F(LocalizedText, SizePercentScalesTheDefaultSizeRoundingHalfToEven) {
    vx::GameObject* o = TextObject("x", 30);
    auto* fonts = o->AddComponent<FontsSetup>();
    // 80 percent of the default size 30 gives the 24 expected below.
    fonts->_JapaneseTextSizePercent = 80;
    fonts->_JapaneseFont = "Noto Sans CJK JP";
    fonts->_ArabianTextSizePercent = 50;
    auto* word = o->AddComponent<LocalizationText>();
    word->_JapaneseText = "攻撃";
    // Fitting is off so that the percentage alone decides the size.
    word->_FitWidth = false;
    SavedValues::_Language = 6;
    word->UpdateText();
    const vx::Text* t = o->GetComponent<vx::Text>();
    EXPECT_EQ(t->fontSize, 24);
    EXPECT_EQ(t->text, "攻撃");
    EXPECT_EQ(t->font, "Noto Sans CJK JP");
    // Half of 25 lies exactly between two sizes; rounding half up would give 13, rounding to even
    // gives 12.
    word->_DefaultTextSize = 25;  // 12.5 goes to 12
    SavedValues::_Language = 11;
    word->UpdateText();
    EXPECT_EQ(t->fontSize, 12);
    // A word without a Russian text is empty in Russian; an unknown index changes nothing.
    SavedValues::_Language = 13;
    word->UpdateText();
    EXPECT_EQ(t->text, "");
    EXPECT_EQ(word->GetLocalizedWord(), "");
    // With a Russian text now present, an index of 42 that was clamped to the last language would
    // show it; the text has to stay empty instead.
    word->_RussianText = "Атака";
    SavedValues::_Language = 42;
    word->UpdateText();
    EXPECT_EQ(t->text, "");
    EXPECT_EQ(word->GetLocalizedWord(), "");
}

TEST_F(LocalizedText, ArabicMirrorsASideAlignedText) {
    vx::GameObject* o = TextObject("x", 30);
    o->GetComponent<vx::Text>()->alignment = vx::TextAnchor::MiddleLeft;
    auto* word = o->AddComponent<LocalizationText>();
    word->_ArabianText = "هجوم";
    word->_EnglishText = "Attack";
    SavedValues::_Language = 11;
    word->UpdateText();
    EXPECT_EQ(o->GetComponent<vx::Text>()->alignment, vx::TextAnchor::MiddleRight);
    // Going back to English has to restore the left side, so the mirroring must not lose the
    // alignment the text started with.
    SavedValues::_Language = 0;
    word->UpdateText();
    EXPECT_EQ(o->GetComponent<vx::Text>()->alignment, vx::TextAnchor::MiddleLeft);
}

TEST_F(LocalizedText, ATooWideTextShrinksToItsBox) {
    vx::GameObject* o = TextObject("x", 40);
    o->GetComponent<vx::RectTransform>()->sizeDelta = {160.0f, 50.0f};
    // Without wrapping the text stays on one line, so the box's width of 160 is the limit that
    // forces the smaller size.
    o->GetComponent<vx::Text>()->wrap = false;
    auto* word = o->AddComponent<LocalizationText>();
    word->_GermanText = "Schwierigkeit";
    SavedValues::_Language = 2;
    word->UpdateText();
    const vx::Text* t = o->GetComponent<vx::Text>();
    EXPECT_LT(t->fontSize, 40) << t->fontSize;
    EXPECT_LE(t->GetPreferredSize().x, 160.0f);
    EXPECT_GT(t->GetPreferredSize().x, 120.0f);  // no smaller than needed
}

TEST_F(LocalizedText, AWrappedTextShrinksToItsBoxHeight) {
    vx::GameObject* o = TextObject("x", 27);
    o->GetComponent<vx::RectTransform>()->sizeDelta = {236.0f, 70.0f};
    vx::Text* t = o->GetComponent<vx::Text>();
    // With wrapping on, the lines are broken at the width of 236 and the height of 70 becomes the
    // limit.
    t->wrap = true;
    auto* word = o->AddComponent<LocalizationText>();
    word->_RussianText = "Расставьте ещё пять солдат, чтобы начать сражение";
    SavedValues::_Language = 13;
    word->UpdateText();
    EXPECT_LT(t->fontSize, 27);
    EXPECT_LE(t->GetLayout(t->fontSize, 236.0f).height, 70.0f);
    // A text written by a screen later is fitted again, from the language's size.
    t->text = "Ещё 1";
    // Called directly in place of running a frame. The short text has to grow back to 27; a fit
    // that began at the shrunken size could only keep or lower it.
    word->LateUpdate();
    EXPECT_EQ(t->fontSize, 27);
}

TEST_F(LocalizedText, ScaleChangerAndOffsetFollowTheLanguage) {
    SavedValues::_Language = 6;
    vx::GameObject* o = TextObject("x", 30);
    // Set before the component is added, because the scale changer records its default scale at
    // that moment.
    o->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    auto* scale = o->AddComponent<LocalizationScaleChanger>();
    EXPECT_FLOAT_EQ(scale->_DefaultScale.x, 2.0f);
    // Despite its name this field holds a scale, and it replaces the default without multiplying
    // it: y becomes 0.7, not 2.0 * 0.7 = 1.4.
    scale->_KoreanOffset = {0.5f, 0.7f, 1.0f};
    SavedValues::_Language = 8;
    scale->UpdateScale();
    EXPECT_FLOAT_EQ(o->GetTransform().GetLocalScale().y, 0.7f);
    // Zero vector: the scale at creation.
    SavedValues::_Language = 6;
    scale->UpdateScale();
    EXPECT_FLOAT_EQ(o->GetTransform().GetLocalScale().x, 2.0f);

    auto* offset = o->AddComponent<UiOffset>();
    offset->_JapaneseOffset = {10.0f, -4.0f};
    // Read after the component is added but before the step, so the test requires the shift to be
    // applied by the frame, and once: x gains 10 and y loses 4.
    const vx::Vec2 before = o->GetComponent<vx::RectTransform>()->anchoredPosition;
    scene->Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(o->GetComponent<vx::RectTransform>()->anchoredPosition.x, before.x + 10.0f);
    EXPECT_FLOAT_EQ(o->GetComponent<vx::RectTransform>()->anchoredPosition.y, before.y - 4.0f);
}

TEST_F(LocalizedText, ChoosingALanguageStoresItAndShowsTheMainMenu) {
    vx::GameObject* panel = TextObject("x", 30);
    vx::GameObject* main = TextObject("y", 30);
    // Hidden first, so that finding it active at the end proves the menu switched it on.
    main->SetActive(false);
    auto* menu = scene->CreateObject("LocalizationMenu")->AddComponent<LocalizationMenu>();
    menu->_LocalizationMenuCanvas = panel;
    menu->_MainMenuCanvas = main;
    // A word already on the screen takes the chosen language at once.
    auto* word = panel->AddComponent<LocalizationText>();
    word->_EnglishText = "Attack";
    word->_ChineseText = "进攻";
    word->UpdateText();
    EXPECT_EQ(panel->GetComponent<vx::Text>()->text, "Attack");
    menu->SetLocalizationLanguage(9);
    EXPECT_EQ(panel->GetComponent<vx::Text>()->text, "进攻");
    // The options' words follow on their next refresh.
    std::string error;
    // The options look their words up by key in the word table, so it has to be filled before
    // Refresh.
    ASSERT_TRUE(content::RegisterWords(error)) << error;
    auto* options = scene->CreateObject("Options")->AddComponent<OptionsMenu>();
    options->_LocalizedWordKeys[0] = "options.easy";
    options->Refresh();
    EXPECT_EQ(options->_LocalizedWords[0], "简单");
    EXPECT_FALSE(panel->IsActiveSelf());
    EXPECT_TRUE(main->IsActiveSelf());
    // Wiping the values in memory and loading again proves that the choice was stored, not just
    // held in SavedValues.
    SavedValues::ResetToInitialValues();
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_Language, 9);
}

// The battle scene of Level 1 built in a language: every localized text is shaped without a
// missing glyph, CJK and Arabic runs in that language's font, Arabic right to left.
class LocalizedScene : public TempDir, public ::testing::WithParamInterface<const char*> {};

// Starts the level, stores the language, loads the scene, then lays out each localized text again
// on its own and inspects the shaped runs and glyphs.
TEST_P(LocalizedScene, ShapesEveryTextWithTheLanguagesFont) {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    const int language = LanguageIndex(GetParam());
    SavedValues::_Language = language;
    std::string sceneName;
    ASSERT_TRUE(StartCampaignLevel("Level1", "romans", error, &sceneName)) << error;
    // Set again right before Save, so the stored language is the tested one whatever
    // StartCampaignLevel left in SavedValues.
    SavedValues::_Language = language;
    SaveGame::Save();  // the level's scene reads the stored progress
    scene = std::make_unique<vx::Scene>("Boot");
    scene->MakeCurrent();
    ASSERT_TRUE(scene->LoadNow(sceneName));
    scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
    scene->Step(1.0f / 60.0f);

    const std::string family = content::BuiltInTables()[size_t(language)].font;
    ASSERT_EQ(SavedValues::_Language, language);
    ASSERT_NE(FontsSetup::_I.Get(), nullptr);
    EXPECT_EQ(FontsSetup::_I->Font(language), family);
    size_t checked = 0, languageRuns = 0;
    for (LocalizationText* word : scene->FindObjectsOfType<LocalizationText>(true)) {
        const vx::Text* t = word->_Text.Get();
        ASSERT_NE(t, nullptr);
        // An empty text has no glyphs to check and is left out of the count.
        if (t->text.empty()) continue;
        // A search, not an equality, so a font string that names other families beside the
        // language's own also passes.
        EXPECT_NE(t->font.find(family), std::string::npos) << t->GetGameObject().GetName() << ": " << t->font;
        vx::TextLayoutDef def;
        def.family = t->font;
        def.pixelSize = float(t->fontSize);
        const vx::TextLayout layout = vx::LayoutText(t->text, def);
        if (std::string(GetParam()) == "ar") EXPECT_EQ(layout.paragraphDirection, vx::TextDirection::RightToLeft) << t->text;
        for (const vx::ShapedLine& line : layout.lines)
            for (const vx::ShapedRun& run : line.runs) {
                // Glyph 0 is the font's "missing glyph" box, which shaping yields for a character
                // the font cannot draw.
                for (const vx::ShapedGlyph& g : run.glyphs) EXPECT_NE(g.glyphId, 0u) << t->text;
                // Script codes for Arabic, Han, Hiragana and Katakana. Runs in other scripts, such
                // as Latin letters, may come from another font and are checked only for missing
                // glyphs.
                if (run.script == "Arab" || run.script == "Hani" || run.script == "Hira" || run.script == "Kana") {
                    EXPECT_EQ(vx::FontLibrary::GetFamily(run.font), family) << t->text;
                    ++languageRuns;
                }
            }
        ++checked;
    }
    // Without these floors a scene with no localized text, or one still showing English words,
    // could pass the loops with little or nothing checked.
    EXPECT_GT(checked, 20u);
    EXPECT_GT(languageRuns, 20u);
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndArabic, LocalizedScene, ::testing::Values("ja", "ar"));

}  // namespace
