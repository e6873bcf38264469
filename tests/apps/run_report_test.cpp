// The run report of the real game binary (--report FILE): what a headless run shows at its end,
// checked against the content it ran (level data, unit records) rather than the code's own
// numbers; a run to the battle's end names the winner; a bad path fails before the run.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using vxtest::RunResult;

const fs::path kSource = VX_SOURCE_DIR_PATH;

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

class RunReport : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
    // Runs and reads the report; fails the test when there is none.
    json RunForReport(const std::string& args) {
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const RunResult r = Run(args + " --report '" + report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << args << ": " << r.err;
        json j = ReadJson(report);
        EXPECT_TRUE(j.is_object()) << args << ": no report, or not one JSON object";
        return j.is_object() ? j : json::object();
    }
    // The unit records by display name.
    static std::map<std::string, json> Units() {
        std::map<std::string, json> out;
        const json records = ReadJson(kSource / "content/data/units.json");
        for (const json& u : records["units"]) out[u["name"]] = u;
        return out;
    }
};

// Per side: alive is the sum of the types' counts, and every type is a unit record.
void ExpectSideIsConsistent(const json& side, const char* name) {
    ASSERT_TRUE(side.is_object()) << name;
    int64_t counted = 0;
    for (const auto& [type, u] : side["units"].items()) {
        counted += u["count"].get<int64_t>();
        EXPECT_GT(u["count"].get<int64_t>(), 0) << name << " " << type;
        EXPECT_TRUE(u.contains("health") && u.contains("damage")) << name << " " << type;
    }
    EXPECT_EQ(side["alive"].get<int64_t>(), counted) << name;
    if (counted == 0) {
        EXPECT_EQ(side["health"].get<int64_t>(), 0) << name;
    }
}

TEST_F(RunReport, ADeploymentShowsTheLevelsPlacedEnemyAndNoWinner) {
    // The level's data says how many enemies stand on the field.
    int64_t placed = 0;
    const json chapter = ReadJson(kSource / "content/data/levels/chapter1.json");
    for (const json& level : chapter["levels"])
        if (level["name"] == "Level1")
            for (const json& block : level["enemy"]) placed += block["rows"].get<int64_t>() * block["columns"].get<int64_t>();
    ASSERT_GT(placed, 0);

    const json r = RunForReport("--headless --level Level1 --side romans --frames 90");
    EXPECT_EQ(r["scene"], "Scene_Battle_Meadow");
    EXPECT_EQ(r["frames"], 90);
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 1.5);
    EXPECT_EQ(r["mode"], "building");
    EXPECT_TRUE(r["winner"].is_null());
    // The fade-in is over; a new player has the tutorial's hands over the deployment.
    EXPECT_EQ(r["panels"], json::array({"DeploymentCanvas", "PauseButtonCanvas", "TutorialCanvas"}));
    EXPECT_EQ(r["tutorial"]["step"], 0);
    EXPECT_TRUE(r["info_box"].is_null());
    EXPECT_EQ(r["ally"]["alive"], 0);
    EXPECT_EQ(r["enemy"]["alive"], placed);
    ExpectSideIsConsistent(r["ally"], "ally");
    ExpectSideIsConsistent(r["enemy"], "enemy");
    // Each enemy fights with its unit record's numbers (a fresh store: multiplier 1).
    const auto units = Units();
    for (const auto& [type, u] : r["enemy"]["units"].items()) {
        auto record = units.find(type);
        ASSERT_NE(record, units.end()) << "'" << type << "' is no unit record's name";
        EXPECT_EQ(u["health"], record->second["health"]) << type;
        EXPECT_EQ(u["damage"], record->second["damage"]) << type;
    }
}

TEST_F(RunReport, ABattleShowsEachUnitTypeWithItsRecordsNumbers) {
    // Two thirds of a second in: the battle has started and nobody has been hit yet, so the
    // first soldier of each type carries its record's numbers (unit level 0, multiplier 1).
    const json r = RunForReport("--headless --scene Scene_Battle_Skirmish --frames 40");
    EXPECT_EQ(r["mode"], "rts");
    EXPECT_TRUE(r["winner"].is_null());
    EXPECT_EQ(r["panels"], json::array({"StrategyCanvas", "PauseButtonCanvas"}));
    const auto units = Units();
    for (const char* side : {"ally", "enemy"}) {
        ExpectSideIsConsistent(r[side], side);
        EXPECT_GT(r[side]["alive"].get<int64_t>(), 0) << side;
        int64_t health = 0;
        for (const auto& [type, u] : r[side]["units"].items()) {
            auto record = units.find(type);
            ASSERT_NE(record, units.end()) << side << ": '" << type << "' is no unit record's name";
            EXPECT_EQ(u["health"], record->second["health"]) << side << " " << type;
            EXPECT_EQ(u["damage"], record->second["damage"]) << side << " " << type;
            health += u["count"].get<int64_t>() * u["health"].get<int64_t>();
        }
        EXPECT_EQ(r[side]["health"].get<int64_t>(), health) << side;  // all unhurt
    }
}

TEST_F(RunReport, ABattleRunToItsEndNamesTheWinner) {
    const json r = RunForReport("--headless --scene Scene_Battle_Skirmish --frames 2400");
    ASSERT_TRUE(r["winner"].is_string()) << r.dump();
    const std::string winner = r["winner"];
    ASSERT_TRUE(winner == "ally" || winner == "enemy") << winner;
    const std::string loser = winner == "ally" ? "enemy" : "ally";
    EXPECT_EQ(r[loser]["alive"], 0);
    EXPECT_GT(r[winner]["alive"].get<int64_t>(), 0);
    EXPECT_NE(std::find(r["panels"].begin(), r["panels"].end(), "BattleEndCanvas"), r["panels"].end()) << r["panels"];
    ExpectSideIsConsistent(r[winner], winner.c_str());
}

TEST_F(RunReport, AScriptsQuitEndsTheRunAndTheReportSaysWhen) {
    const fs::path script = Write("quit.json", R"([{"at": 0.5, "quit": true}])");
    const json r = RunForReport("--headless --scene Scene_Battle_Skirmish --script '" + script.string() + "'");
    EXPECT_EQ(r["frames"], 30);
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 0.5);
}

// F3 switches the frame-time readout on and off, headless too; the report's panels show it.
TEST_F(RunReport, F3ShowsTheFrameTimePanelAndHidesItAgain) {
    const fs::path once = Write("f3.json", R"([{"at": 0.2, "key_down": "F3"}, {"at": 0.3, "key_up": "F3"}, {"at": 1.5, "quit": true}])");
    json r = RunForReport("--headless --scene Scene_Battle_Skirmish --script '" + once.string() + "'");
    EXPECT_EQ(r["panels"], json::array({"StrategyCanvas", "PauseButtonCanvas", "FrameTimeCanvas"}));
    const fs::path twice = Write("f3twice.json", R"([{"at": 0.2, "key_down": "F3"}, {"at": 0.3, "key_up": "F3"},
        {"at": 0.6, "key_down": "F3"}, {"at": 0.7, "key_up": "F3"}, {"at": 1.5, "quit": true}])");
    r = RunForReport("--headless --scene Scene_Battle_Skirmish --script '" + twice.string() + "'");
    EXPECT_EQ(r["panels"], json::array({"StrategyCanvas", "PauseButtonCanvas"}));
}

TEST_F(RunReport, APathThatCannotBeWrittenFailsBeforeTheRun) {
    fs::create_directories(dir / "folder");
    for (const fs::path& bad : {dir / "missing" / "report.json", dir / "folder"}) {
        // A run of a hundred million frames would never end: the check comes first.
        const RunResult r = Run("--headless --scene Scene_Battle_Skirmish --frames 100000000 --report '" + bad.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(RunReport, AWindowRunWritesItToo) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    const json r = RunForReport("--scene Scene_Battle_Skirmish --frames 60");
    EXPECT_EQ(r["scene"], "Scene_Battle_Skirmish");
    EXPECT_EQ(r["frames"], 60);
    EXPECT_EQ(r["mode"], "rts");
}

}  // namespace

namespace {

// Levels from both sides with a stored difficulty multiplier: every enemy unit type fights with its
// record's health and damage scaled by it (nearest integer of the single-precision product). Every
// third level and the last; VEXILLA_ALL_LEVELS=1 runs all 54.
TEST_F(RunReport, EveryLevelsEnemyFightsWithItsRecordScaledByTheStoredMultiplier) {
    constexpr float kMultiplier = 0.55f;
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json")
        << R"({"format": "vexilla-prefs", "version": 1, "entries": [{"float": "0.55", "key": "DifficultyMultiplierKey"}]})";
    const auto units = Units();
    const bool all = std::getenv("VEXILLA_ALL_LEVELS") != nullptr;
    int checked = 0;
    for (int level = 1; level <= 54; ++level) {
        if (!all && level % 3 != 1 && level != 54) continue;
        for (const char* side : {"romans", "barbarians"}) {
            const std::string args = "--headless --level Level" + std::to_string(level) + " --side " + side + " --frames 20";
            const json r = RunForReport(args);
            ASSERT_TRUE(r.contains("enemy")) << args;
            EXPECT_GT(r["enemy"]["alive"].get<int64_t>(), 0) << args;
            for (const auto& [type, u] : r["enemy"]["units"].items()) {
                auto record = units.find(type);
                ASSERT_NE(record, units.end()) << args << ": '" << type << "' is no unit record's name";
                // The enemy is the other side's army.
                EXPECT_EQ(record->second["id"].get<std::string>().rfind(std::string(side) == "romans" ? "barbarian" : "roman", 0), 0u)
                    << args << ": " << type;
                const auto scaled = [&](const char* field) {
                    return static_cast<int64_t>(std::nearbyint(kMultiplier * record->second[field].get<float>()));
                };
                EXPECT_EQ(u["health"].get<int64_t>(), scaled("health")) << args << ": " << type;
                EXPECT_EQ(u["damage"].get<int64_t>(), scaled("damage")) << args << ": " << type;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
