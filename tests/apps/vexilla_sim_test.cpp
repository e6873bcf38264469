// vexilla-sim end to end: the binary on the sample scenarios and on broken ones.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using vxtest::ReadAll;
using vxtest::RunResult;

std::string SourceDir() {
    const char* d = std::getenv("VX_SOURCE_DIR");
    return d ? d : ".";
}

class Sim : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) { return RunBinary(VEXILLA_SIM_PATH, args); }
    std::string Scenario(const std::string& name) { return "'" + SourceDir() + "/content/scenarios/" + name + "'"; }
};

// Field of the one-line JSON result, as text.
std::string Field(const std::string& json, const std::string& key) {
    std::smatch m;
    std::regex re("\"" + key + "\":(\"[a-z]+\"|[0-9.]+)");
    return std::regex_search(json, m, re) ? m[1].str() : std::string();
}

TEST_F(Sim, AMixedFiftyAgainstFiftyBattleHasAWinner) {
    RunResult r = Run(Scenario("skirmish_50v50.json") + " --json --seed 2 --max-seconds 240");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"re(\{"winner":"(ally|enemy)","seconds":[0-9.]+,"frames":[0-9]+,)re"
                                                   R"re("ally_start":50,"enemy_start":50,"ally_alive":[0-9]+,)re"
                                                   R"re("enemy_alive":[0-9]+,"wall_seconds":[0-9.]+\}\n)re")))
        << r.out;
    const std::string winner = Field(r.out, "winner");
    // The loser's list is empty; the winner has someone left.
    if (winner == "\"ally\"") {
        EXPECT_EQ(Field(r.out, "enemy_alive"), "0");
        EXPECT_NE(Field(r.out, "ally_alive"), "0");
    } else {
        EXPECT_EQ(Field(r.out, "ally_alive"), "0");
        EXPECT_NE(Field(r.out, "enemy_alive"), "0");
    }
    EXPECT_LT(std::stod(Field(r.out, "seconds")), 240.0);
}

TEST_F(Sim, ThreeHundredAgainstThreeHundredRunsToItsTimeLimit) {
    RunResult r = Run(Scenario("large_300v300.json") + " --max-seconds 8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("winner: none\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("seconds: 8.000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ally_start: 300\nenemy_start: 300\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames: 480\n"), std::string::npos) << r.out;
}

TEST_F(Sim, OneSeedGivesOneBattle) {
    const std::string scenario = Write("small.json", R"({"soldiers": [
        {"side": "ally", "unit": "Peasant", "x": -10, "z": 0, "rows": 2, "columns": 4},
        {"side": "ally", "unit": "Archer", "x": -18, "z": 0, "rows": 1, "columns": 4},
        {"side": "enemy", "unit": "Pikeman", "x": 10, "z": 0, "rows": 2, "columns": 4},
        {"side": "enemy", "unit": "Archer", "x": 18, "z": 0, "rows": 1, "columns": 4}],
        "orders": [{"at": 0.5, "order": "enemy_offense"}, {"at": 1.0, "order": "attack"}], "max_seconds": 40})").string();
    auto strip = [](std::string s) { return std::regex_replace(s, std::regex(R"("wall_seconds":[0-9.]+)"), ""); };
    RunResult a = Run("'" + scenario + "' --json --seed 11");
    RunResult b = Run("'" + scenario + "' --json --seed 11");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(strip(a.out), strip(b.out));
    EXPECT_NE(Field(a.out, "frames"), "0");
    // ...and the seed is what decides it: of a few other seeds, not every one fights it alike.
    std::set<std::string> battles{strip(a.out)};
    for (const char* seed : {"12", "13", "14"}) {
        RunResult other = Run("'" + scenario + "' --json --seed " + seed);
        ASSERT_EQ(other.exitCode, 0) << other.err;
        battles.insert(strip(other.out));
    }
    EXPECT_GT(battles.size(), 1u) << "seeds 11 to 14 gave the same battle:\n" << a.out;
}

// The engine's passes run on any number of workers with the same result: a battle of a few
// hundred soldiers (enough for the crowd's passes to be shared out) fought to the end gives
// the same output, wall time aside, with 1, 2 and 8 threads.
TEST_F(Sim, AnyNumberOfThreadsFightsTheSameBattle) {
    const std::string scenario = Write("threads.json", R"({"map": {"size": 200}, "soldiers": [
        {"side": "ally", "unit": "Peasant", "x": -20, "z": 0, "yaw": 90, "rows": 6, "columns": 30, "spacing": 1.8},
        {"side": "ally", "unit": "Archer", "x": -32, "z": 0, "yaw": 90, "rows": 2, "columns": 30, "spacing": 1.8},
        {"side": "enemy", "unit": "Pikeman", "x": 20, "z": 0, "yaw": -90, "rows": 6, "columns": 30, "spacing": 1.8},
        {"side": "enemy", "unit": "Archer", "x": 32, "z": 0, "yaw": -90, "rows": 2, "columns": 30, "spacing": 1.8}],
        "orders": [{"at": 0.6, "order": "enemy_offense"}, {"at": 0.8, "order": "attack"}], "max_seconds": 60})").string();
    auto strip = [](std::string s) { return std::regex_replace(s, std::regex(R"("wall_seconds":[0-9.]+)"), ""); };
    std::string first;
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        RunResult r = Run("'" + scenario + "' --json --seed 5 --threads " + std::to_string(threads));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (first.empty()) first = strip(r.out);
        else EXPECT_EQ(strip(r.out), first);
    }
    EXPECT_EQ(Field(first, "ally_start"), "240");
    EXPECT_NE(Field(first, "ally_alive") + Field(first, "enemy_alive"), "240240");  // they fought
}

// A battle big enough for every pass to be shared out (the soldiers' capsules synced and their
// broadphase leaves moved on the workers, the quiet animators put off): the same output, wall
// time aside, with 1, 2 and 8 threads.
TEST_F(Sim, AnyNumberOfThreadsFightsTheSameBigBattle) {
    const std::string scenario = Write("big.json", R"({"map": {"size": 300}, "soldiers": [
        {"side": "ally", "unit": "Peasant", "x": -25, "z": 0, "yaw": 90, "rows": 8, "columns": 60, "spacing": 1.8},
        {"side": "ally", "unit": "Archer", "x": -45, "z": 0, "yaw": 90, "rows": 2, "columns": 60, "spacing": 1.8},
        {"side": "enemy", "unit": "Pikeman", "x": 25, "z": 0, "yaw": -90, "rows": 8, "columns": 60, "spacing": 1.8},
        {"side": "enemy", "unit": "Archer", "x": 45, "z": 0, "yaw": -90, "rows": 2, "columns": 60, "spacing": 1.8}],
        "orders": [{"at": 0.6, "order": "enemy_offense"}, {"at": 0.8, "order": "attack"}], "max_seconds": 20})").string();
    auto strip = [](std::string s) { return std::regex_replace(s, std::regex(R"("wall_seconds":[0-9.]+)"), ""); };
    std::string first;
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        RunResult r = Run("'" + scenario + "' --json --seed 3 --threads " + std::to_string(threads));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (first.empty()) first = strip(r.out);
        else EXPECT_EQ(strip(r.out), first);
    }
    EXPECT_EQ(Field(first, "ally_start"), "600");
    EXPECT_NE(Field(first, "ally_alive") + Field(first, "enemy_alive"), "600600");  // they fought
}

struct BadCase {
    const char* name;
    const char* scenario;  // nullptr: the file does not exist
    const char* extraArgs;
    const char* expected;  // part of the one error line
};

// Every problem of a scenario file is one line naming the file, the line and the field, also
// for the names checked against the armies after reading.
TEST_F(Sim, InvalidScenariosExitWithTwoAndNameTheProblem) {
    const BadCase cases[] = {
        {"missing file", nullptr, "", "cannot read scenario file"},
        {"not json", "{\"soldiers\": [", "", "bad.json:1:15: syntax error"},
        {"no soldiers", "{\"map\": {\"size\": 100}}", "", "bad.json:1: missing field \"soldiers\""},
        {"unknown unit", "{\"soldiers\": [\n {\"side\": \"ally\",\n  \"unit\": \"Dragon\"}]}", "",
         "bad.json:3: field \"unit\": unknown unit \"Dragon\""},
        {"unknown side", "{\"soldiers\": [\n {\"side\": \"left\", \"unit\": \"Peasant\"}]}", "",
         "bad.json:2: field \"side\": unknown side \"left\""},
        {"text as number", "{\"soldiers\": [{\"side\": \"ally\", \"unit\": \"Peasant\",\n \"x\": \"west\"}]}", "",
         "bad.json:2: field \"x\": bad number"},
        {"no rows", "{\"soldiers\": [\n\n {\"side\": \"ally\", \"unit\": \"Peasant\", \"rows\": 0}]}", "",
         "bad.json:3: field \"rows\": bad number 0"},
        {"unknown field", "{\"soldiers\": [\n {\"side\": \"ally\", \"unit\": \"Peasant\", \"colums\": 3}]}", "",
         "bad.json:2: field \"colums\": unknown field"},
        {"outside the map",
         "{\"map\": {\"size\": 100},\n \"soldiers\": [\n {\"side\": \"enemy\", \"unit\": \"Peasant\", \"x\": 70}]}", "",
         "bad.json:3: block reaches"},
        {"unknown army", "{\"soldiers\": [],\n \"ally_army\": \"gauls\"}", "",
         "bad.json:2: field \"ally_army\": unknown army \"gauls\""},
        {"unknown order", "{\"soldiers\": [], \"orders\": [\n {\"at\": 1, \"order\": \"retreat\"}]}", "",
         "bad.json:2: field \"order\": unknown order \"retreat\""},
        {"negative multiplier", "{\"difficulty_multiplier\": -1, \"soldiers\": []}", "",
         "bad.json:1: field \"difficulty_multiplier\": bad number"},
        {"bad seed", R"({"soldiers": []})", "--seed minus", "--seed: expected a whole number"},
        {"bad time limit", R"({"soldiers": []})", "--max-seconds 0", "--max-seconds: expected"},
        {"no threads", R"({"soldiers": []})", "--threads 0", "--threads: expected a whole number"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.scenario ? Write("bad.json", c.scenario) : dir / "nowhere.json";
        RunResult r = Run("'" + file.string() + "' " + c.extraArgs);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(Sim, AnEmptyFieldEndsAtTheFirstCheckAsAVictory) {
    // Both lists empty at the same check: victory is tested first.
    const fs::path file = Write("empty.json", R"({"soldiers": []})");
    RunResult r = Run("'" + file.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("winner: ally\n"), std::string::npos) << r.out;
}

}  // namespace
