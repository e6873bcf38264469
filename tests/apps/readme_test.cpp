// README.md tells a new player how to run the game; every command it shows must work as
// written. The shell blocks' game and simulator command lines run here (windowed ones in their
// headless variant, every one with its own data folder) from a folder laid out like a fresh
// clone, and must exit 0. The script and the report it shows must be what the game reads and
// writes.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using vxtest::RunResult;

const fs::path kSource = VX_SOURCE_DIR_PATH;

struct Block {
    std::string language;
    std::vector<std::string> lines;
};

// A line starting with three backticks opens or closes a block and is not stored itself; on
// opening, the rest of it is the language, so "```sh" gives "sh". An indented fence is not
// recognised, and a block left open at the end of the text is still returned.
std::vector<Block> CodeBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            if (!inside) blocks.push_back({line.substr(3), {}});
            inside = !inside;
        } else if (inside) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

std::string Trim(std::string s) {
    // Cuts a trailing remark: "make test  # quick" becomes "make test ", and the last line drops
    // the space. A # without a space before it stays in the command.
    if (auto hash = s.find(" #"); hash != std::string::npos) s.resize(hash);
    const auto first = s.find_first_not_of(' ');
    // A blank line must return here, since substr with npos as its start would throw.
    if (first == std::string::npos) return "";
    s = s.substr(first);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Only the names are compared, as a set, so key order and the values of a particular run do not
// matter.
std::set<std::string> Keys(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

class Readme : public vxtest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        std::ifstream in(kSource / "README.md");
        std::stringstream text;
        text << in.rdbuf();
        blocks = CodeBlocks(text.str());
        // An unreadable README gives no blocks and stops here, before a test could loop over
        // nothing and pass.
        ASSERT_FALSE(blocks.empty());
        // A fresh clone's layout: the repository's folders and files, without a build.
        clone = dir / "clone";
        fs::create_directories(clone);
        for (const auto& entry : fs::directory_iterator(kSource)) {
            const std::string name = entry.path().filename().string();
            if (name == "build" || name == ".git") continue;
            // Links rather than copies: a relative path such as scripts/orders.json resolves in
            // the clone to the repository's own file.
            fs::create_symlink(entry.path(), clone / name);
        }
    }
    std::vector<Block> blocks;
    fs::path clone;
};

TEST_F(Readme, EveryGameAndSimulatorCommandRunsAsWritten) {
    // The README names the binaries where the build puts them.
    const std::string game = "./build/apps/vexilla/vexilla", sim = "./build/apps/vexilla-sim/vexilla-sim";
    // Three parents up from .../build/apps/vexilla/vexilla is .../build, which leaves
    // apps/vexilla/vexilla; the build folder's own name is not compared.
    ASSERT_EQ(fs::path(VEXILLA_PATH).lexically_relative(fs::path(VEXILLA_PATH).parent_path().parent_path().parent_path()),
              fs::path("apps/vexilla/vexilla"));
    ASSERT_EQ(fs::path(VEXILLA_SIM_PATH).filename(), "vexilla-sim");
    ASSERT_EQ(fs::path(VEXILLA_SIM_PATH).parent_path().filename(), "vexilla-sim");

    std::ifstream makefile(kSource / "Makefile");
    std::stringstream targets;
    targets << makefile.rdbuf();
    // run counts the binaries started, not the make lines; n numbers the data folders, so no game
    // run sees what an earlier one stored.
    int run = 0, n = 0;
    for (const Block& b : blocks) {
        if (b.language != "sh") continue;
        for (const std::string& raw : b.lines) {
            const std::string command = Trim(raw);
            if (command.empty()) continue;
            SCOPED_TRACE(command);
            if (command.rfind("make ", 0) == 0) {
                const std::string target = command.substr(5);
                // Make targets are looked up, not run. For "make test" the text sought is "test:"
                // right after a newline, so the name must begin a line of the Makefile.
                EXPECT_NE(targets.str().find("\n" + target + ":"), std::string::npos) << "no make target " << target;
                continue;
            }
            std::string binary, args;
            // The space after the name keeps a longer path with the same beginning from matching;
            // the bare command is accepted separately.
            if (command.rfind(game + " ", 0) == 0 || command == game) {
                binary = VEXILLA_PATH;
                args = command.substr(std::min(command.size(), game.size()));
                args += " --data-dir '" + (dir / ("data" + std::to_string(n++))).string() + "'";
                // The headless variant of a window run.
                const bool info = args.find("--print-prefs") != std::string::npos ||
                                  args.find("--list-scenes") != std::string::npos || args.find("--help") != std::string::npos;
                // For example, " --level Level1" becomes " --headless --level Level1 --data-dir
                // '...' --frames 30". A command with its own --frames or --script keeps that as
                // its length, and one already headless is left as shown.
                if (!info && args.find("--headless") == std::string::npos) {
                    args = " --headless" + args;
                    if (args.find("--frames") == std::string::npos && args.find("--script") == std::string::npos)
                        args += " --frames 30";
                }
            } else if (command.rfind(sim + " ", 0) == 0) {
                binary = VEXILLA_SIM_PATH;
                args = command.substr(sim.size());
            } else {
                ADD_FAILURE() << "a command the README shows that this test does not know how to run";
                continue;
            }
            // The cd comes first so that relative paths in the arguments start from the clone. The
            // arguments go in unquoted, for the shell to split as it would for a player.
            const std::string line = "cd '" + clone.string() + "' && '" + binary + "'" + args + " >'" +
                                     (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
            const int status = std::system(line.c_str());
            // std::system returns a wait status, not an exit code, hence the macros; anything but
            // a normal exit is printed as -1.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": " << vxtest::ReadAll(dir / "err.txt");
            ++run;
        }
    }
    // Guards against passing with nothing checked, for instance if the blocks' language tag
    // changed.
    EXPECT_GE(run, 9) << "the README's commands were not found";
}

TEST_F(Readme, TheScriptShownIsTheOneInTheRepositoryAndTheReportHasTheShapeShown) {
    std::vector<json> shown;
    for (const Block& b : blocks) {
        if (b.language != "json") continue;
        std::string text;
        for (const std::string& l : b.lines) text += l + "\n";
        // With exceptions off, bad JSON comes back as a discarded value, so the failure can print
        // the block's text.
        shown.push_back(json::parse(text, nullptr, false));
        ASSERT_FALSE(shown.back().is_discarded()) << text;
    }
    // The order in the README matters: the first JSON block is taken as the script, the second as
    // the report.
    ASSERT_EQ(shown.size(), 2u);
    std::ifstream script(kSource / "scripts/orders.json");
    // Compared as parsed values, so spacing and key order may differ from the file.
    EXPECT_EQ(shown[0], json::parse(script, nullptr, false));

    const fs::path report = dir / "report.json";
    const RunResult r = RunBinary(VEXILLA_PATH, "--headless --scene Scene_Battle_Skirmish --frames 60 --data-dir '" +
                                                    (dir / "data").string() + "' --report '" + report.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(report);
    const json real = json::parse(in, nullptr, false);
    const json& example = shown[1];
    EXPECT_EQ(Keys(real), Keys(example));
    for (const char* side : {"ally", "enemy"}) {
        EXPECT_EQ(Keys(real[side]), Keys(example[side])) << side;
        // Needed before the next line, which dereferences begin().
        ASSERT_FALSE(real[side]["units"].empty()) << side;
        // Unit types are keys that depend on the battle, so only the first entry's fields are
        // compared, not the type names.
        EXPECT_EQ(Keys(real[side]["units"].begin().value()), Keys(example[side]["units"].begin().value())) << side;
    }
}

}  // namespace
