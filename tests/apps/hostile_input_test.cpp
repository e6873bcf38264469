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

// Starts the game and the simulator as separate processes with awkward arguments and files, and
// judges them by exit code, captured output and what is left on disk. Each test sets up files or
// folders in the fixture's `dir`, builds an argument string and hands it to Game or Sim; tables
// pair the input with a fragment of the expected error. `dir` is shared by the runs of one test,
// so later cases see what earlier ones left there. Paths are put between single quotes, so a path
// with such a quote in it would break the argument string.
class HostileInput : public vxtest::TempFolderTest {
protected:
    RunResult Game(const std::string& args) { return RunBinary(VEXILLA_PATH, args); }
    RunResult Sim(const std::string& args) { return RunBinary(VEXILLA_SIM_PATH, args); }
    // Starts with a space so that it can be appended straight to other arguments. Game runs of one
    // test that use it share the same data folder.
    std::string Data() { return " --data-dir '" + (dir / "data").string() + "'"; }
};

// Counts newline characters, not pieces of text: "x" gives 0 and "x\n" gives 1. Expecting 1
// therefore also demands the closing newline, and a raw newline echoed from a hostile name would
// push the count to 2.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Case {
    std::string args;
    std::string message;  // part of the one error line
};

TEST_F(HostileInput, CommandLinesThatCannotBePlayedAreRefusedBeforeTheGameStarts) {
    std::ofstream(dir / "a-file") << "not a folder";
    fs::create_directories(dir / "scripts-folder");
    // Opening a FIFO for reading blocks until someone writes to it, so the game has to check the
    // file type before it opens the script. The assert matters because without the FIFO its case
    // would only test a missing file.
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    // The small frame count lets a wrongly accepted case end soon. Cases that add their own
    // `--frames` pass the option twice, and the error they expect is about the later value.
    const std::string head = "--headless --scene Scene_Battle_Plains --frames 5";
    // Values sit just past a limit or in a form a loose parser would take: 18446744073709551616 is
    // 2^64, one more than an unsigned 64-bit seed can hold, and ' 5' has a leading blank that
    // strtol-like functions skip. The scene name with a newline and an escape byte must come back
    // as the visible text \n and \x1b, which keeps the error on one line.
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
        // Cut to 160 characters so that the case with a 5000-character folder name doesn't flood
        // the failure output.
        SCOPED_TRACE(c.args.substr(0, 160));
        // A hang would end in `timeout` and fail the exit code check.
        RunResult r = RunBinary("timeout", "60 '" + std::string(VEXILLA_PATH) + "' " + c.args);
        // `timeout` exits with 124 when the 60 seconds run out, so a hang can't be mistaken for a
        // refusal.
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PLAYING LEVEL"), std::string::npos) << "the game started: " << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing was made for a data directory that was refused.
    EXPECT_FALSE(fs::exists(dir / "a\nb"));
}

// Every place where a typed name becomes a path: each hostile name is either refused with one
// line and exit 2 before anything runs (nothing made under it), or taken as the plain path it
// is and written exactly there. Names on the command line may be absolute or hold ".." (the
// player's own choice); device names mean nothing special on this system, and names that differ
// only in case are two names.
TEST_F(HostileInput, HostileNamesForTheFilesOfARunAreRefusedOrTakenLiterally) {
    fs::create_directories(dir / "folder");
    // The old content lets the link case tell a fresh report from a file that was never touched.
    std::ofstream(dir / "real.json") << "old";
    fs::create_symlink(dir / "real.json", dir / "link.json");
    // One row of a table of paths. A row with neither `refusal` nor `lands` still counts as
    // refused in the report loop, only without a check of the wording.
    struct Name {
        std::string path;
        const char* refusal;  // nullptr: taken, written at `lands`
        fs::path lands;
    };
    const std::string d = dir.string();
    // The lengths bracket the limits: a last part of 255 bytes is taken, while 256 plus the 5 of
    // ".json" makes 261 and is refused. The 10000-character name is matched only by "path of 10"
    // because the full length also includes the temp folder's own path. "\x7f" and "b.json" are
    // separate literals since the hex escape would otherwise swallow the b.
    const Name names[] = {
        {"", "needs a value, got an empty one", {}},
        {d + "/a\nb.json", "control character (byte 0x0a", {}},
        {d + "/a\tb.json", "control character (byte 0x09", {}},
        {d + "/a\x1b[2Jb.json", "control character (byte 0x1b", {}},
        {d + "/a\x7f" "b.json", "control character (byte 0x7f", {}},
        {d + "/" + std::string(10000, 'n'), "path of 10", {}},
        {d + "/" + std::string(256, 'n') + ".json", "a part of the path is 261 bytes", {}},
        {d + "/missing/out.json", "no folder", {}},
        {d + "/folder", "it is a folder", {}},
        {d + "/folder/", "no file name", {}},
        {"/dev/null", "not a regular file", {}},
        {"/proc/out.json", "cannot write '/proc/out.json'", {}},
        {d + "/folder/../up.json", nullptr, dir / "up.json"},
        {d + "//double//slash.json", nullptr, {}},  // no folder named "double": refused
        {d + "/CON", nullptr, dir / "CON"},
        {d + "/nul.json", nullptr, dir / "nul.json"},
        {d + "/Case.json", nullptr, dir / "Case.json"},
        {d + "/case.json", nullptr, dir / "case.json"},
        {d + "/link.json", nullptr, dir / "real.json"},  // through the link, which stays
        {d + "/" + std::string(255, 'n'), nullptr, dir / std::string(255, 'n')},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.path.substr(0, 120));
        RunResult r = Game("--headless --scene Scene_Battle_Plains --frames 2 --report '" + n.path + "'" + Data());
        // The double-slash row shows the second half at work: its `refusal` is null and its
        // `lands` empty, so it must give exit 2 and one line, whatever the text says.
        const bool refused = n.refusal != nullptr || n.lands.empty();
        if (refused) {
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_EQ(Lines(r.err), 1) << r.err;
            if (n.refusal) {
                EXPECT_NE(r.err.find(n.refusal), std::string::npos) << r.err;
            }
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // Reads `lands`, not the typed path, to prove where the report ended up. For link.json
            // that is real.json, which held "old" before, so finding the scene name shows that the
            // write went through the link.
            EXPECT_NE(vxtest::ReadAll(n.lands).find("\"scene\":\"Scene_Battle_Plains\""), std::string::npos);
        }
    }
    // Replacing the path by renaming a new file over it would turn the link into a plain file; the
    // target has to be written instead.
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Nothing was made under a refused name.
    for (const auto& e : fs::directory_iterator(dir)) {
        // Only the top level of `dir` is walked, which is where the control-character names and
        // the "missing" folder would appear.
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find_first_of("\n\t\x1b\x7f"), std::string::npos) << name;
        EXPECT_NE(name, "missing");
    }

    // The data folder: the same rules, and it is made where it is named.
    const Name folders[] = {
        {"", "needs a value, got an empty one", {}},
        {d + "/data\nx", "control character (byte 0x0a", {}},
        {d + "/" + std::string(10000, 'n'), "path of 10", {}},
        {d + "/real.json", "is not a folder", {}},
        {"/dev/null", "is not a folder", {}},
        {"/proc", "cannot write in data directory '/proc'", {}},
        {d + "/folder/../Data", nullptr, dir / "Data"},
        {d + "/DATA", nullptr, dir / "DATA"},
        {d + "/data/CON/aux", nullptr, dir / "data" / "CON" / "aux"},
    };
    for (const Name& n : folders) {
        SCOPED_TRACE(n.path.substr(0, 120));
        // Plays a campaign level, and each accepted folder must then hold a prefs.json. The
        // data/CON/aux row also needs parent folders to be made on the way.
        RunResult r = Game("--headless --level Level1 --frames 2 --data-dir '" + n.path + "'");
        if (n.refusal) {
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_EQ(Lines(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(n.refusal), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(fs::is_regular_file(n.lands / "prefs.json")) << n.lands;
        }
    }
    // Compares the identity of the files, not their content. Both must exist, or `equivalent`
    // throws, so this relies on the Data and DATA rows having run before it.
    EXPECT_FALSE(fs::equivalent(dir / "Data" / "prefs.json", dir / "DATA" / "prefs.json")) << "two names, two folders";

    // The screenshot of a window run: refused before the run, or written where it is named.
    const Name shots[] = {
        {d + "/shot\n.png", "control character (byte 0x0a", {}},
        {"/dev/null", "--screenshot: cannot write '/dev/null': not a regular file", {}},
        {d + "/folder", "--screenshot: cannot write", {}},
        {d + "/missing/shot.png", "no folder", {}},
        {d + "/folder/../Shot.png", nullptr, dir / "Shot.png"},
    };
    for (const Name& n : shots) {
        SCOPED_TRACE(n.path);
        // There is no `--headless` here, so accepted rows open a real window and the machine
        // running the test needs a display.
        RunResult r = Game("--scene Scene_Battle_Plains --frames 2 --screenshot '" + n.path + "'" + Data());
        if (n.refusal) {
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_NE(r.err.find(n.refusal), std::string::npos) << r.err;
            EXPECT_EQ(Lines(r.err), 1) << "refused before the window opens: " << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_GT(fs::file_size(n.lands), 100u);
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A headless run with a script and no frame count ends once its last event was played.
TEST_F(HostileInput, AHeadlessScriptWithoutQuitEndsAfterItsLastEvent) {
    // The last event is at 0.5 s, which at 60 frames a second is frame 30.
    const fs::path script = Write("script.json", R"([{"at": 0.25, "pointer_move": [10, 10]},
                                                     {"at": 0.5, "key_down": "Escape"}])");
    const fs::path report = dir / "report.json";
    RunResult r = Game("--headless --scene Scene_Battle_Plains --script '" + script.string() + "' --report '" +
                       report.string() + "'" + Data());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = vxtest::ReadAll(report);
    // The comma is part of the search so that 30 can't match the start of a longer number such as
    // 300.
    EXPECT_NE(text.find("\"frames\":30,"), std::string::npos) << text;  // the event is due at frame 30
    // A frame count still wins over the script's end.
    r = Game("--headless --scene Scene_Battle_Plains --frames 50 --script '" + script.string() + "' --report '" +
             report.string() + "'" + Data());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(vxtest::ReadAll(report).find("\"frames\":50,"), std::string::npos);
}

// Numbers beyond a double once ended the process with an uncaught exception.
TEST_F(HostileInput, NumbersBeyondADoubleAreAnErrorWithTheirPlace) {
    // 1e999 is valid JSON syntax but far above the largest double, about 1.8e308, so the failure
    // comes from converting the number, not from the grammar.
    const fs::path script = Write("script.json", "[{\"at\": 1e999, \"quit\": true}]");
    RunResult r = Game("--headless --scene Scene_Battle_Plains --script '" + script.string() + "'" + Data());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("script.json:1:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("number out of range '1e999'"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;

    // The newline puts the number on the second line, so the expected "battle.json:2:" proves that
    // lines are counted and not just reported as 1.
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
    // The first row passes no argument at all and the third passes one that is empty; each has its
    // own message. The ' 5' and inf rows matter because strtod would accept both.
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
    // `rfind` with position 0 can match only at the very start, so the usage must be the first
    // thing printed.
    EXPECT_EQ(r.out.rfind("usage: vexilla-sim SCENARIO.json", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
