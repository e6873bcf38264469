// The real binaries under hostile command lines and files: one line, exit 2, before anything is
// played; never a crash, a hang or progress lost without a word.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

class HostileInput : public vxtest::TempFolderTest {
protected:
    RunResult Game(const std::string& args) { return RunBinary(VEXILLA_PATH, args); }
    RunResult Sim(const std::string& args) { return RunBinary(VEXILLA_SIM_PATH, args); }
    std::string Data() { return " --data-dir '" + (dir / "data").string() + "'"; }
};

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Case {
    std::string args;
    std::string message;  // part of the one error line
};

TEST_F(HostileInput, CommandLinesThatCannotBePlayedAreRefusedBeforeTheGameStarts) {
    std::ofstream(dir / "a-file") << "not a folder";
    fs::create_directories(dir / "scripts-folder");
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    const std::string head = "--headless --scene Scene_Battle_Plains --frames 5";
    const Case cases[] = {
        {head + " --data-dir ''", "--data-dir needs a value, got an empty one"},
        {head + " --data-dir '" + (dir / "a-file").string() + "'", "is not a folder"},
        {head + " --data-dir '" + (dir / "a-file" / "below").string() + "'", "cannot create data directory"},
        {head + " --data-dir /proc", "cannot write in data directory '/proc'"},
        {head + " --data-dir /dev/null", "data directory '/dev/null' is not a folder"},
        {head + " --data-dir '" + (dir / std::string(5000, 'd')).string() + "'", "longer than 4095"},
        {head + " --data-dir '" + (dir / "a\nb").string() + "'", "control character (byte 0x0a"},
        {"--print-prefs --data-dir '" + (dir / "a-file").string() + "'", "is not a folder"},
        {head + " --frames 99999999999999999999999" + Data(), "--frames needs a whole number"},
        {head + " --frames ' 5'" + Data(), "--frames needs a whole number"},
        {head + " --frames -1" + Data(), "--frames needs a whole number"},
        {head + " --seed 18446744073709551616" + Data(), "--seed needs a whole number"},
        {head + " --seed x" + Data(), "--seed needs a whole number"},
        {"--headless --level ''" + Data(), "--level needs a value, got an empty one"},
        {"--headless --level Level1 --side ''" + Data(), "--side needs a value, got an empty one"},
        {"--headless --scene ''" + Data(), "--scene needs a value, got an empty one"},
        {"--headless --level Level0" + Data(), "no campaign level named 'Level0'"},
        {"--headless --level Level1 --side x" + Data(), "unknown side 'x'"},
        {"--headless --scene ../x" + Data(), "no scene named '../x'"},
        {"--headless --scene 'Scene\n\x1b[2J'" + Data(), "no scene named 'Scene\\n\\x1b[2J'"},
        {head + " --script '" + (dir / "missing.json").string() + "'" + Data(), "missing.json"},
        {head + " --script '" + (dir / "scripts-folder").string() + "'" + Data(), "it is a directory"},
        {head + " --script '" + (dir / "fifo.json").string() + "'" + Data(), "not a regular file"},
        {head + " --report /proc/report.json" + Data(), "--report: cannot write '/proc/report.json'"},
        {head + " --report '" + (dir / "scripts-folder").string() + "'" + Data(), "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.substr(0, 160));
        // A hang would end in `timeout` and fail the exit code check.
        RunResult r = RunBinary("timeout", "60 '" + std::string(VEXILLA_PATH) + "' " + c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PLAYING LEVEL"), std::string::npos) << "the game started: " << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing was made for a data directory that was refused.
    EXPECT_FALSE(fs::exists(dir / "a\nb"));
}

// A headless run with a script and no frame count ends once its last event was played.
TEST_F(HostileInput, AHeadlessScriptWithoutQuitEndsAfterItsLastEvent) {
    const fs::path script = Write("script.json", R"([{"at": 0.25, "pointer_move": [10, 10]},
                                                     {"at": 0.5, "key_down": "Escape"}])");
    const fs::path report = dir / "report.json";
    RunResult r = Game("--headless --scene Scene_Battle_Plains --script '" + script.string() + "' --report '" +
                       report.string() + "'" + Data());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = vxtest::ReadAll(report);
    EXPECT_NE(text.find("\"frames\":30,"), std::string::npos) << text;  // the event is due at frame 30
    // A frame count still wins over the script's end.
    r = Game("--headless --scene Scene_Battle_Plains --frames 50 --script '" + script.string() + "' --report '" +
             report.string() + "'" + Data());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(vxtest::ReadAll(report).find("\"frames\":50,"), std::string::npos);
}

// Numbers beyond a double once ended the process with an uncaught exception.
TEST_F(HostileInput, NumbersBeyondADoubleAreAnErrorWithTheirPlace) {
    const fs::path script = Write("script.json", "[{\"at\": 1e999, \"quit\": true}]");
    RunResult r = Game("--headless --scene Scene_Battle_Plains --script '" + script.string() + "'" + Data());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("script.json:1:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("number out of range '1e999'"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;

    const fs::path scenario = Write("battle.json", "{\"soldiers\": [],\n \"max_seconds\": 1e999}");
    r = Sim("'" + scenario.string() + "'");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("battle.json:2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("number out of range"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

TEST_F(HostileInput, TheSimulatorSaysOneThingPerProblemAndPrintsItsUsageWhenAsked) {
    fs::create_directories(dir / "folder.json");
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    const fs::path scenario = Write("ok.json", R"({"soldiers": []})");
    const Case cases[] = {
        {"", "no scenario file given"},
        {"--bogus", "unknown option '--bogus'"},
        {"''", "empty scenario file name"},
        {"'" + (dir / "folder.json").string() + "'", "it is a directory"},
        {"'" + (dir / "fifo.json").string() + "'", "not a regular file"},
        {"'" + scenario.string() + "' --seed ' 5'", "--seed: expected a whole number"},
        {"'" + scenario.string() + "' --seed 18446744073709551616", "--seed: expected a whole number"},
        {"'" + scenario.string() + "' --max-seconds ' 5'", "--max-seconds: expected"},
        {"'" + scenario.string() + "' --max-seconds inf", "--max-seconds: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Sim(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    RunResult r = Sim("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: vexilla-sim SCENARIO.json", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
