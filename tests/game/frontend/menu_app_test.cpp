// The front end played end to end by the real binary, headless, from a fresh data directory:
// the lobby's tap, the language choice, the main menu, the side, Level 1 won with a full grid,
// the battle's "Menu" button back to the level selection, where the run report shows Level 1
// crowned and Level 2 open. The stored progress is read back with --print-prefs, and the next
// start plays Level 2 from the level selection.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using vxtest::RunResult;

class FrontEnd : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
    std::map<std::string, std::string> Prefs() {
        RunResult r = Run("--print-prefs");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, std::string> m;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
        return m;
    }
    static std::string Click(double at, const std::string& name) {
        std::ostringstream s;
        s << ",\n {\"at\": " << at << ", \"click\": \"" << name << "\"}";
        return s.str();
    }
};

TEST_F(FrontEnd, FromTheLobbyThroughTheMenuToAWonLevelAndBackToTheLevelSelection) {
    std::ostringstream s;
    // The lobby takes a tap once its loading pause is over; its fade leads to the menu.
    s << R"([{"at": 6.0, "pointer_down": [640, 360]}, {"at": 6.05, "pointer_up": [640, 360]})";
    // The menu fades in; the very first start asks for the language, then the side.
    s << Click(8.6, "LanguageButton0") << Click(9.0, "GotoArmyChoiseArmyMenuButton") << Click(9.4, "PlayAsUkButton")
      << Click(9.8, "LevelButton1");  // fixed times: no side effects in this chain
    // Level 1 fades in: a full grid of legionaries, then the battle.
    double t = 12.4;
    s << Click(t, "UnitButton0");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) s << Click(t += 0.05, "BuildSlot_" + std::to_string(r) + "_" + std::to_string(c));
    s << Click(t += 0.3, "StartBattleButton");
    // The victory's question menu; its "Menu" button leads back to the level selection, where
    // a locked level does nothing.
    s << Click(t += 26.0, "MenuButton");
    s << Click(t += 2.6, "LevelButton3");
    s << ",\n {\"at\": " << t + 0.5 << ", \"quit\": true}]";
    const fs::path script = Write("front_end.json", s.str());
    const fs::path report = dir / "report.json";

    RunResult r = Run("--headless --script '" + script.string() + "' --report '" + report.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("PLAYING LEVEL WITH INDEX : 1"), std::string::npos) << r.err;
    const json end = json::parse(vxtest::ReadAll(report));
    EXPECT_EQ(end["scene"], "Scene_Menu");
    const json& menu = end["menu"];
    EXPECT_EQ(menu["panel"], "LevelMenu") << end.dump();
    EXPECT_EQ(menu["chapter"], 1);
    EXPECT_EQ(menu["side"], "romans");
    const json& levels = menu["levels"];
    ASSERT_EQ(levels.size(), 27u) << end.dump();
    struct Mark {
        const char* button;
        bool open, crown, battle;
    } marks[] = {{"LevelButton1", true, true, false}, {"LevelButton2", true, false, true}, {"LevelButton3", false, false, false}};
    for (const Mark& m : marks) {
        const json& b = levels[m.button];
        EXPECT_EQ(b["open"], m.open) << m.button;
        EXPECT_EQ(b["crown"], m.crown) << m.button;
        EXPECT_EQ(b["battle"], m.battle) << m.button;
    }

    auto p = Prefs();
    EXPECT_EQ(p["_LanguageChoosed"], "1");
    EXPECT_EQ(p["_Language"], "0");
    EXPECT_EQ(p["LevelUnlockedUkKey"], "2");
    EXPECT_EQ(p["LevelUnlockedUsKey"], "1");
    EXPECT_EQ(p["GamesWonKey"], "1");
    EXPECT_EQ(p["GoldKey"], "50");

    // The next start passes the language choice by; the level selection leads to the barracks,
    // which leads back to the level selection, where Level 2 starts and Level 3 does not.
    const fs::path next = Write("next.json", R"([{"at": 0.3, "key_down": "Space"}, {"at": 0.35, "key_up": "Space"},
        {"at": 1.8, "click": "GotoArmyChoiseArmyMenuButton"}, {"at": 2.1, "click": "PlayAsUkButton"},
        {"at": 2.4, "click": "BarracksButton"}, {"at": 5.2, "click": "LeaveBarracksMenuButton"},
        {"at": 7.6, "click": "LevelButton3"}, {"at": 7.9, "click": "LevelButton2"}, {"at": 10.6, "click": "UnitButton0"},
        {"at": 10.9, "quit": true}])");
    r = Run("--headless --script '" + next.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("PLAYING LEVEL WITH INDEX : 2"), std::string::npos) << "Level 2 did not start:\n" << r.err;
    EXPECT_EQ(r.err.find("PLAYING LEVEL WITH INDEX : 3"), std::string::npos) << "a locked level started:\n" << r.err;
}

TEST_F(FrontEnd, TheQuitQuestionEndsTheProgram) {
    const fs::path script = Write("quit.json", R"([{"at": 0.3, "key_down": "Space"}, {"at": 0.35, "key_up": "Space"},
        {"at": 2.0, "click": "LanguageButton2"}, {"at": 2.3, "key_down": "Escape"}, {"at": 2.35, "key_up": "Escape"},
        {"at": 2.6, "click": "ExitGameButton"}, {"at": 30.0, "click": "NoSuchButton"}])");
    RunResult r = Run("--headless --script '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << "the program did not end at the quit button:\n" << r.err;
    EXPECT_EQ(Prefs()["_Language"], "2");
}

TEST_F(FrontEnd, TheLevelSelectionAndTheMenuDrawUnderAWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    // The first start: the language, the side, its level selection; then the next start's menu.
    const fs::path levels = Write("levels.json", R"([{"at": 1.2, "click": "LanguageButton0"},
        {"at": 1.35, "click": "GotoArmyChoiseArmyMenuButton"}, {"at": 1.5, "click": "PlayAsUsButton"}])");
    struct Shot {
        const char* what;
        int frames;
        std::string script;
    } shots[] = {{"levels", 110, " --script '" + levels.string() + "'"}, {"menu", 80, ""}};
    for (const Shot& shot : shots) {
        const fs::path png = dir / (std::string(shot.what) + ".png");
        RunResult r = Run("--scene Scene_Menu --frames " + std::to_string(shot.frames) + " --screenshot '" + png.string() +
                          "'" + shot.script);
        ASSERT_EQ(r.exitCode, 0) << shot.what << ": " << r.err;
        ASSERT_TRUE(fs::exists(png)) << shot.what;
        EXPECT_GT(fs::file_size(png), 200000u) << shot.what << ": a drawn camp, not a flat fill";
    }
}

}  // namespace
