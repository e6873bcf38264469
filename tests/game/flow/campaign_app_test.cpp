// A campaign level played end to end by the real binary, headless: the script picks the first
// unit type, taps the grid's slots, starts the battle and waits. The stored progress is read
// back with --print-prefs, after the battle and again after a restart.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

class Campaign : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
    // A script: pick unit button 0, tap `rows` x `columns` slots, start, then `extra` events.
    // It begins once the opening fade has cleared (a tap before that lands on the fade).
    fs::path Script(const std::string& name, int rows, int columns, const std::string& extra = "") {
        std::ostringstream s;
        s << "[{\"at\": 1.1, \"click\": \"UnitButton0\"}";
        double t = 1.2;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c, t += 0.05)
                s << ",\n {\"at\": " << t << ", \"click\": \"BuildSlot_" << r << "_" << c << "\"}";
        s << ",\n {\"at\": " << t + 0.2 << ", \"click\": \"StartBattleButton\"}" << extra << "]";
        const fs::path p = dir / name;
        std::ofstream(p) << s.str();
        return p;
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
};

TEST_F(Campaign, DefeatThenVictoryOnLevelOneIsStoredAndSurvivesARestart) {
    // Five tribesmen against the eight placed enemies: a defeat lowers the multiplier.
    RunResult lost = Run("--headless --level Level1 --side barbarians --frames 1500 --script '" +
                         Script("lose.json", 1, 5).string() + "'");
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    auto p = Prefs();
    EXPECT_EQ(p["GoldKey"], "0");
    EXPECT_EQ(p["GamesWonKey"], "0");
    EXPECT_EQ(p["DifficultyMultiplierKey"], "0.7");

    // The full grid of legionaries wins on the Roman side: gold, the next level, one game won
    // and a higher multiplier. The question menu's restart button then rebuilds the level.
    const std::string restart = ",\n {\"at\": 25, \"click\": \"RestartButton\", \"if_present\": true}";
    const fs::path report = dir / "won.report.json";
    RunResult won = Run("--headless --level Level1 --side romans --frames 1800 --report '" + report.string() +
                        "' --script '" + Script("win.json", 3, 6, restart).string() + "'");
    ASSERT_EQ(won.exitCode, 0) << won.err;
    // The run ends in the rebuilt level: deploying again, no winner, an empty grid and the
    // level's enemy back on the field.
    std::ifstream in(report);
    const nlohmann::json end = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(end.is_object()) << "no run report";
    EXPECT_EQ(end.value("scene", ""), "Scene_Battle_Meadow");
    EXPECT_EQ(end.value("mode", ""), "building");
    EXPECT_TRUE(end["winner"].is_null()) << end["winner"];
    EXPECT_EQ(end["panels"], nlohmann::json::array({"DeploymentCanvas", "PauseButtonCanvas"})) << end["panels"];
    EXPECT_EQ(end["ally"].value("alive", -1), 0);
    EXPECT_GT(end["enemy"].value("alive", -1), 0);
    p = Prefs();
    EXPECT_EQ(p["GoldKey"], "50");
    EXPECT_EQ(p["GamesWonKey"], "1");
    EXPECT_EQ(p["LevelUnlockedUkKey"], "2");
    EXPECT_EQ(p["LevelUnlockedUsKey"], "1");
    EXPECT_EQ(p["DifficultyMultiplierKey"], "0.85");
    EXPECT_EQ(p["IsTutorialEndedKey"], "1");

    // A new start of the game keeps all of it.
    RunResult again = Run("--headless --level Level2 --side romans --frames 30");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    auto q = Prefs();
    for (const char* key : {"GoldKey", "GamesWonKey", "LevelUnlockedUkKey", "DifficultyMultiplierKey"})
        EXPECT_EQ(q[key], p[key]) << key;
}

TEST_F(Campaign, LevelOneIsWonByAFullGridOfTheFirstTypeThatAttacksOnEitherSideAtTheHardestDifficulty) {
    // A fresh store at the hardest difficulty: the budget is smallest, the multiplier at its top.
    const std::string attack = ",\n {\"at\": 3.0, \"click\": \"AttackButton\"}";
    // Level 1's grids (level data): 3 x 6 slots for the Romans, 3 x 8 for the barbarians, whose
    // bonus buys more.
    for (const auto& [side, columns] : {std::pair<const char*, int>{"romans", 6}, {"barbarians", 8}}) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json")
            << R"({"format": "vexilla-prefs", "version": 1, "entries": [{"int": 2, "key": "DifficultyKey"}]})";
        RunResult r = Run(std::string("--headless --level Level1 --side ") + side + " --frames 1800 --script '" +
                          Script("attack.json", 3, columns, attack).string() + "'");
        ASSERT_EQ(r.exitCode, 0) << side << ": " << r.err;
        auto p = Prefs();
        EXPECT_EQ(p["DifficultyKey"], "2") << side;
        EXPECT_EQ(p["GamesWonKey"], "1") << side;
        EXPECT_EQ(p["GoldKey"], "50") << side;
    }
}

TEST_F(Campaign, TheOrderButtonsAreTheBattleScreensAndShowOnceTheBattleStarts) {
    // While deploying, the order buttons are not on screen.
    const fs::path early = dir / "early.json";
    std::ofstream(early) << R"([{"at": 0.4, "click": "UnitButton0"}, {"at": 0.5, "click": "AttackButton"}])";
    RunResult r = Run("--headless --level Level2 --frames 60 --script '" + early.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("AttackButton"), std::string::npos) << r.err;

    // After the start (a row of soldiers: before the tutorial ends a battle needs soldiers) every
    // order of the battle screen can be given, and the last one given, the attack, is followed:
    // 6.2 s in, blows have landed where the two lines left alone have not met yet.
    auto enemyHealthAt62 = [&](const std::string& name, const std::string& orders) -> int64_t {
        const fs::path report = dir / (name + ".report.json");
        const RunResult run = Run("--headless --level Level2 --report '" + report.string() + "' --script '" +
                                  Script(name + ".json", 1, 6, orders + R"(, {"at": 6.2, "quit": true})").string() + "'");
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        std::ifstream in(report);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j["mode"] == "rts" ? j["enemy"]["health"].get<int64_t>() : -1;
    };
    const int64_t alone = enemyHealthAt62("alone", "");
    ASSERT_GT(alone, 0);
    const std::string orders = R"(,
 {"at": 1.8, "click": "FallBackButton"}, {"at": 1.9, "click": "HoldButton"}, {"at": 2.0, "click": "AttackButton"})";
    const int64_t ordered = enemyHealthAt62("orders", orders);
    EXPECT_GE(ordered, 0);
    EXPECT_LT(ordered, alone) << "the attack was not followed";

    // The campaign has no order canvas of its own any more.
    const std::string retreat = R"(,
 {"at": 3.0, "click": "RetreatButton"}, {"at": 4.0, "quit": true})";
    r = Run("--headless --level Level2 --script '" + Script("retreat.json", 3, 6, retreat).string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("RetreatButton"), std::string::npos) << r.err;
}

// Level 9 opens with its cutscene in the real binary: until it is skipped the battle's screens
// stand aside (the start button is not on the screen), four taps skip it and the deployment
// goes on as on any level.
TEST_F(Campaign, TheCutsceneOfLevelNineHoldsTheDeploymentUntilFourTapsSkipIt) {
    struct Case {
        const char* name;
        const char* events;
        const char* mode;
        std::vector<std::string> panels;
    } cases[] = {
        {"playing", R"([{"at": 2.0, "quit": true}])", "building", {"CutsceneCanvas"}},
        {"skipped",
         R"([{"at": 1.2, "pointer_down": [640, 360]}, {"at": 1.25, "pointer_up": [640, 360]},
 {"at": 1.4, "pointer_down": [640, 360]}, {"at": 1.45, "pointer_up": [640, 360]},
 {"at": 1.6, "pointer_down": [640, 360]}, {"at": 1.65, "pointer_up": [640, 360]},
 {"at": 1.8, "pointer_down": [640, 360]}, {"at": 1.85, "pointer_up": [640, 360]},
 {"at": 2.2, "click": "UnitButton0"}, {"at": 2.3, "click": "BuildSlot_0_0"}, {"at": 2.4, "click": "BuildSlot_0_1"},
 {"at": 2.5, "click": "BuildSlot_0_2"}, {"at": 2.6, "click": "BuildSlot_0_3"}, {"at": 2.7, "click": "BuildSlot_0_4"},
 {"at": 2.9, "click": "StartBattleButton"}, {"at": 3.5, "quit": true}])",
         "rts", {"PauseButtonCanvas", "StrategyCanvas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path script = dir / (std::string(c.name) + ".json");
        std::ofstream(script) << c.events;
        const fs::path report = dir / (std::string(c.name) + ".report.json");
        const RunResult r = Run("--headless --level Level9 --side romans --report '" + report.string() + "' --script '" +
                                script.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(report);
        const nlohmann::json end = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(end.is_object()) << "no run report";
        EXPECT_EQ(end.value("mode", ""), c.mode);
        std::vector<std::string> panels;
        for (const auto& p : end["panels"]) panels.push_back(p.get<std::string>());
        for (const std::string& p : c.panels)
            EXPECT_NE(std::find(panels.begin(), panels.end(), p), panels.end()) << p << " in " << end["panels"];
        const bool cutscene = std::find(panels.begin(), panels.end(), "CutsceneCanvas") != panels.end();
        const bool deployment = std::find(panels.begin(), panels.end(), "DeploymentCanvas") != panels.end();
        EXPECT_EQ(cutscene, std::string(c.name) == "playing") << end["panels"];
        EXPECT_FALSE(deployment && cutscene) << end["panels"];
    }
    const fs::path early = dir / "early.json";
    std::ofstream(early) << R"([{"at": 1.5, "click": "StartBattleButton"}])";
    const RunResult r = Run("--headless --level Level9 --side romans --script '" + early.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("StartBattleButton"), std::string::npos) << r.err;
}

TEST_F(Campaign, LevelAndSideOptionsAreChecked) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --level Level99", "no campaign level named 'Level99'"},
        {"--headless --level Level2 --side gauls", "unknown side 'gauls'"},
        {"--headless --side romans", "--side needs --level"},
        {"--headless --level", "--level needs a value"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(Campaign, ScriptClicksOnAbsentObjectsMayBeSkipped) {
    const fs::path script = dir / "skip.json";
    std::ofstream(script) << R"([{"at": 0.3, "click": "NoSuchButton", "if_present": true},
        {"at": 0.4, "click": "UnitButton0"}])";
    EXPECT_EQ(Run("--headless --level Level1 --frames 40 --script '" + script.string() + "'").exitCode, 0);
    std::ofstream(script) << R"([{"at": 0.3, "click": "NoSuchButton"}])";
    EXPECT_EQ(Run("--headless --level Level1 --frames 40 --script '" + script.string() + "'").exitCode, 3);
}

TEST_F(Campaign, ThreeMapsDrawUnderAWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    for (const char* level : {"Level1", "Level12", "Level25"}) {
        SCOPED_TRACE(level);
        const fs::path png = dir / (std::string(level) + ".png");
        RunResult r = Run(std::string("--level ") + level + " --frames 30 --screenshot '" + png.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int w = 0, h = 0, channels = 0;
        unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &channels, 3);
        ASSERT_NE(px, nullptr) << stbi_failure_reason();
        // The field between the money display and the unit panel, still fading in from black:
        // ground all over it (not black, not sky), and the tribes' blue tunics on the enemy's line.
        int field = 0, black = 0, blue = 0;
        for (int y = h * 11 / 100; y < h * 76 / 100; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = px + (size_t(y) * w + size_t(x)) * 3;
                ++field;
                black += p[0] + p[1] + p[2] < 30;
                blue += p[2] > p[0] + 40 && p[2] > p[1] + 10;
            }
        stbi_image_free(px);
        EXPECT_LT(black, field / 20) << "black pixels of " << field;
        EXPECT_LT(blue, field / 10) << "sky-blue pixels of " << field;
        EXPECT_GE(blue, 50) << "no enemy soldiers in sight";
    }
}

}  // namespace
