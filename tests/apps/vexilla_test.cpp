// vexilla end to end: the real binary headless, its options, scripts and stored preferences.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

// Starts vexilla as a child process for each case and judges it by exit code, printed text and the
// files it leaves. Runs within one test that name no data directory share the same one, so a later
// run sees the preferences an earlier one stored. Input comes from JSON scripts of timed steps. A
// click on a name that is not there ends the run with 3 unless the step has if_present, so exit 0
// also proves that the clicked elements existed.
class Vexilla : public vxtest::TempFolderTest {
protected:
    // Runs vexilla with the test's own data directory unless args name one.
    RunResult Run(const std::string& args) {
        std::string all = args;
        if (args.find("--data-dir") == std::string::npos) all += " --data-dir '" + (dir / "data").string() + "'";
        return RunBinary(VEXILLA_PATH, all);
    }
};

TEST_F(Vexilla, HeadlessRunOfARegisteredSceneEndsCleanly) {
    RunResult r = Run("--headless --scene Scene_Battle_Plains --frames 120 --seed 3");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(Vexilla, WithoutASceneItStartsAtTheLobbyWhichLeadsToTheMenu) {
    // The lobby's loading text is up at once; Space leads on to the menu, whose very first
    // start asks for the language.
    const fs::path script = dir / "lobby.json";
    // Neither click has if_present, so exit 0 needs LoadingText present at 0.2 s and
    // LanguageButton0 at 1.8 s. The quit step ends the run, as no --frames is given.
    std::ofstream(script) << R"([{"at": 0.2, "click": "LoadingText"}, {"at": 0.3, "key_down": "Space"},
        {"at": 0.35, "key_up": "Space"}, {"at": 1.8, "click": "LanguageButton0"}, {"at": 2.0, "quit": true}])";
    RunResult r = Run("--headless --script '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The exit code alone would not tell the menu from a battle; a level that starts prints this
    // line to the error stream.
    EXPECT_EQ(r.err.find("PLAYING LEVEL WITH INDEX : 1"), std::string::npos) << "a battle started:\n" << r.err;
}

TEST_F(Vexilla, ListsItsScenes) {
    RunResult r = Run("--list-scenes");
    EXPECT_EQ(r.exitCode, 0);
    // The newline makes the name end its line, so a longer scene name with the same beginning does
    // not count.
    EXPECT_NE(r.out.find("Scene_Battle_Plains\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Scene_Battle_Skirmish\n"), std::string::npos) << r.out;
}

TEST_F(Vexilla, BadCommandLinesGiveOneLineAndExitTwo) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --bogus", "unknown option '--bogus'"},
        {"--headless --scene Scene_Nowhere", "no scene named 'Scene_Nowhere'"},
        {"--headless --frames many", "--frames needs a whole number"},
        {"--headless --scene", "--scene needs a value"},
    };
    // Run() appends the data directory, so the last case reaches the binary as --headless --scene
    // --data-dir '...'. An option following --scene therefore has to count as a missing value and
    // not be taken as the scene's name.
    for (const Case& c : cases) {
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " -> " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(Vexilla, HelpPrintsTheUsageWithOneLinePerOption) {
    RunResult r = Run("--help");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: vexilla", 0), 0u) << r.out;
    for (const char* option : {"--headless", "--scene", "--data-dir", "--script", "--screenshot", "--report", "--frames",
                               "--seed", "--print-prefs", "--list-scenes", "--help", "--level", "--side"}) {
        int lines = 0;
        std::istringstream in(r.out);
        // rfind with position 0 matches only at the start of the line. The blank after the option
        // keeps a longer option with the same beginning from being counted, and each match adds 1,
        // so a sum of 1 means exactly one line.
        for (std::string line; std::getline(in, line);)
            lines += line.rfind(std::string("  ") + option + " ", 0) == 0;
        EXPECT_EQ(lines, 1) << option << " in:\n" << r.out;
    }
    // Wherever it stands, and even in a headless line, it only prints.
    r = Run("--headless --scene Scene_Battle_Plains --help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: vexilla", 0), 0u);
    // Both runs were given this directory by Run(), so its absence shows that asking for help
    // stores nothing.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(Vexilla, MalformedScriptIsRejectedBeforeTheRunWithItsLine) {
    fs::path script = Write("bad.json", "[\n  {\"at\": 0.5, \"pointer_down\": [1, 2]},\n  {\"at\": \"soon\", \"quit\": true}\n]\n");
    RunResult r = Run("--headless --scene Scene_Battle_Plains --script '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(":3"), std::string::npos) << r.err;
}

TEST_F(Vexilla, ScriptClicksOnUnknownNamesExitThreeUnlessOptional) {
    // The script is well formed, so this is exit 3 and not the 2 of a malformed one. It has no
    // quit step and the run no --frames, so the missing name itself has to end the run.
    fs::path missing = Write("missing.json", R"([{"at": 0.2, "click": "NoSuchButton"}])");
    RunResult r = Run("--headless --scene Scene_Battle_Plains --script '" + missing.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("NoSuchButton"), std::string::npos) << r.err;

    // With if_present the click is passed over and the script goes on, so it needs its own quit
    // step to end the run.
    fs::path optional =
        Write("optional.json", R"([{"at": 0.2, "click": "NoSuchButton", "if_present": true}, {"at": 0.5, "quit": true}])");
    r = Run("--headless --scene Scene_Battle_Plains --script '" + optional.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(Vexilla, PrintPrefsOnlyReadsEvenADamagedStore) {
    fs::create_directories(dir / "data");
    const std::string damaged = "{ this is not json";
    std::ofstream(dir / "data" / "prefs.json", std::ios::binary) << damaged;
    RunResult r = Run("--print-prefs");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("prefs.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The damaged text must stay byte for byte as it was, and the listing below shows that no
    // backup or temporary file was put beside it.
    EXPECT_EQ(vxtest::ReadAll(dir / "data" / "prefs.json"), damaged);
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir / "data")) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"prefs.json"});

    // A good store is printed as key=value lines; no store at all prints nothing and creates nothing.
    std::ofstream(dir / "data" / "prefs.json")
        << R"({"format": "vexilla-prefs", "version": 1, "entries": [{"int": 50, "key": "GoldKey"}]})";
    // Opening the file again truncated it, so the good store has fully replaced the damaged text
    // before this run reads it.
    r = Run("--print-prefs");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "GoldKey=50\n");
    // The argument names a directory itself, so Run() does not add its own; nothing has created
    // this one.
    r = Run("--print-prefs --data-dir '" + (dir / "fresh").string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

// A campaign map named without a level opens the first level it hosts, with its enemy on the
// field (the level data says which level that is), instead of an empty deployment.
TEST_F(Vexilla, ACampaignMapWithoutALevelOpensItsFirstHostedLevel) {
    std::ifstream in(std::string(VX_SOURCE_DIR_PATH) + "/content/data/levels/chapter1.json");
    // With exceptions switched off, a parse failure gives a discarded value, which is_object()
    // then turns into a test failure instead of a throw.
    const nlohmann::json chapter = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(chapter.is_object());
    for (const char* map : {"Scene_Battle_Meadow", "Scene_Battle_Forest", "Scene_Battle_Hills", "Scene_Battle_Marsh"}) {
        // 0 means none found yet. The first entry in file order with this scene sets it, and later
        // ones are skipped because it is no longer 0. The expected number thus follows the level
        // data.
        int first = 0;
        for (const nlohmann::json& l : chapter["levels"])
            if (l["scene"] == map && first == 0) first = l["number"];
        ASSERT_GT(first, 0) << map;
        const fs::path report = dir / "report.json";
        RunResult r = Run(std::string("--headless --scene ") + map + " --frames 30 --report '" + report.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << map << ": " << r.err;
        // The newline ends the number, so an expected 1 is not satisfied by a printed 10.
        EXPECT_NE(r.err.find("PLAYING LEVEL WITH INDEX : " + std::to_string(first) + "\n"), std::string::npos)
            << map << ": " << r.err;
        std::ifstream rin(report);
        const nlohmann::json j = nlohmann::json::parse(rin, nullptr, false);
        ASSERT_TRUE(j.is_object()) << map;
        // Every map writes to the same report path, so the scene name also rules out a report left
        // by the map before.
        EXPECT_EQ(j["scene"], map);
        EXPECT_GT(j["enemy"]["alive"].get<int>(), 0) << map;
    }
    // A level and a map that does not host it, or a side without a level, are refused.
    RunResult r = Run("--headless --scene Scene_Battle_Forest --level Level1");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Level1 is played in Scene_Battle_Meadow"), std::string::npos) << r.err;
    r = Run("--headless --scene Scene_Battle_Skirmish --side romans");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--side needs --level"), std::string::npos) << r.err;
}

// The side chosen for a level is stored; a plain start opens the lobby, and the menu it leads
// to stands that side's warrior in the camp.
TEST_F(Vexilla, APlainStartShowsTheSideLastChosenInTheMenu) {
    // An ofstream does not create directories, so the data directory has to exist before the
    // preferences are written into it.
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"format": "vexilla-prefs", "version": 1, "entries": [)"
                                               << R"({"int": 5, "key": "LevelUnlockedUkKey"}, {"int": 2, "key": "LevelUnlockedUsKey"}]})";
    struct Case {
        const char* side;
        const char* stored;
        const char* figure;
    } cases[] = {{"romans", "FactionKey=0", "RomanFigure"}, {"barbarians", "FactionKey=1", "TribalFigure"},
                 {"romans", "FactionKey=0", "RomanFigure"}};
    // The third case goes back to the first side, so a choice that is stored once and then never
    // replaced fails here.
    for (const Case& c : cases) {
        RunResult r = Run(std::string("--headless --level Level1 --side ") + c.side + " --frames 5");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A separate process reads the value back, so the side must have reached the disk during
        // the five-frame run.
        r = Run("--print-prefs");
        EXPECT_NE(r.out.find(std::string(c.stored) + "\n"), std::string::npos) << c.side << ": " << r.out;
        const fs::path script = dir / "menu.json";
        // The language click is optional because only the very first start asks for it, and later
        // rounds reuse the same stored preferences. The click on the figure is not optional: if
        // the menu shows the other side's warrior, the name is not found and the run exits with 3.
        std::ofstream(script) << R"([{"at": 0.3, "key_down": "Space"}, {"at": 0.35, "key_up": "Space"},
            {"at": 1.8, "click": "LanguageButton0", "if_present": true}, {"at": 2.0, "click": ")"
                              << c.figure << R"("}, {"at": 2.2, "quit": true}])";
        // No side is passed here, so the figure can only follow from what the level run stored.
        r = Run("--headless --script '" + script.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << c.side << ": " << r.err;
        EXPECT_EQ(r.err.find("PLAYING LEVEL WITH INDEX : 1"), std::string::npos) << "a battle started: " << r.err;
    }
}

}  // namespace
