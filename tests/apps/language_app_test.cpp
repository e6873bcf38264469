// The game binary's language options: --list-texts in every language and --language.
#include "BinaryRun.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vxtest::RunResult;

// Checks the translations through the game's own command line: `--list-texts` prints one key and
// text per line, which the fixture parses into a map and compares with English, the reference.
// Further tests cover refused codes and a language choice that must survive into a second process.
// The order of the codes agrees with the other expectations here: the error message lists them the
// same way, and "hi", at index 10 counted from 0, is stored as 10.
const std::vector<std::string> kCodes = {"en", "fr", "de", "pl", "es", "it", "ja",
                                         "cs", "ko", "zh", "hi", "ar", "tr", "ru"};

class LanguageApp : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) { return RunBinary(VEXILLA_PATH, args); }
    // key -> text of a --list-texts run; fails the test on a malformed line.
    std::map<std::string, std::string> Texts(const std::string& code) {
        const RunResult r = Run("--list-texts " + code);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, std::string> texts;
        std::istringstream in(r.out);
        // Splits at the first tab, so a text may hold further tabs. EXPECT doesn't stop the loop,
        // hence the `continue`: with `npos` the whole line would become both key and text.
        // `emplace` refuses a key already present, which exposes duplicates.
        for (std::string line; std::getline(in, line);) {
            const size_t tab = line.find('\t');
            EXPECT_NE(tab, std::string::npos) << code << ": " << line;
            if (tab == std::string::npos) continue;
            EXPECT_TRUE(texts.emplace(line.substr(0, tab), line.substr(tab + 1)).second) << "twice: " << line;
        }
        return texts;
    }
};

// Names (of units and of the game) are the only texts that may read as in English.
bool IsName(const std::string& key) {
    // Accepts a "name." prefix or a ".name" suffix. The size test comes first because `size() - 5`
    // would wrap around on a shorter key.
    return key.rfind("name.", 0) == 0 || (key.size() > 5 && key.compare(key.size() - 5, 5, ".name") == 0);
}

TEST_F(LanguageApp, ListTextsGivesTheSameKeysInEveryLanguageNoneEmpty) {
    const std::map<std::string, std::string> english = Texts("en");
    // Stops early on a listing that is nearly empty, since comparing other languages with it would
    // prove little.
    ASSERT_GT(english.size(), 40u);
    EXPECT_EQ(english.at("pause.title"), "Paused");
    for (const std::string& code : kCodes) {
        SCOPED_TRACE(code);
        const std::map<std::string, std::string> texts = code == "en" ? english : Texts(code);
        std::set<std::string> keys, englishKeys;
        for (const auto& [key, text] : texts) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << key;
            // The `count` guard keeps `at` from throwing on a key that English lacks; the
            // comparison of the key sets below reports such a key, and missing ones too.
            if (code != "en" && english.count(key) && english.at(key) == text) EXPECT_TRUE(IsName(key)) << key << ": " << text;
        }
        for (const auto& [key, text] : english) englishKeys.insert(key);
        EXPECT_EQ(keys, englishKeys);
    }
}

TEST_F(LanguageApp, ABadCodeIsOneLineAndExitTwo) {
    // "EN" differs from a valid code only in case, so codes are matched exactly.
    for (const std::string& args : {std::string("--language xx --headless --frames 1"), std::string("--list-texts EN")}) {
        SCOPED_TRACE(args);
        const RunResult r = Run("--data-dir '" + dir.string() + "' " + args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("en fr de pl es it ja cs ko zh hi ar tr ru"), std::string::npos) << r.err;
    }
}

TEST_F(LanguageApp, LanguageIsStoredForTheNextStart) {
    const std::string data = "--data-dir '" + dir.string() + "' ";
    RunResult r = Run(data + "--headless --language hi --level Level1 --frames 2");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No `--language` this time, so the value printed can only come from what the first run saved
    // in the shared data folder.
    r = Run(data + "--print-prefs");
    EXPECT_NE(r.out.find("_Language=10"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("_LanguageChoosed=1"), std::string::npos) << r.out;
}

}  // namespace
