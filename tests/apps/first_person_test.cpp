// First person in the real game binary, headless, played by script on the skirmish: a double
// tap on "AllySoldier0" takes it over (the run report says "fps" and names the unit), a
// soldier walks past its own line to the enemy's and fells someone, a hunter shoots someone down,
// and Escape hands back to the strategy view ("rts"). The scripts' moves are fixed, like a
// recording; the runs step fixed frames, so they play the same battle every time.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = VX_SOURCE_DIR_PATH;

class FirstPersonApp : public vxtest::TempFolderTest {
protected:
    // Runs the skirmish headless with a script and reads the run report.
    json Play(const json& script) {
        const fs::path file = dir / "script.json";
        std::ofstream(file) << script.dump();
        return PlayFile(file);
    }
    json PlayFile(const fs::path& file) {
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const vxtest::RunResult r =
            RunBinary(VEXILLA_PATH, "--headless --scene Scene_Battle_Skirmish --script '" + file.string() +
                                        "' --report '" + report.string() + "' --data-dir '" + (dir / "data").string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(report);
        json j = json::parse(in, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "no report";
        return j.is_object() ? j : json::object();
    }
    // Two taps 0.1 s apart on a soldier, once the battle runs.
    static json TakeOver(const std::string& name) {
        return json::array({{{"at", 0.6}, {"click", name}}, {{"at", 0.7}, {"click", name}}});
    }
    static void Add(json& script, json event) { script.push_back(std::move(event)); }
    static void End(json& script, double at) { Add(script, {{"at", at}, {"quit", true}}); }
};

TEST_F(FirstPersonApp, ADoubleTapOnAllySoldier0TakesItOver) {
    json script = TakeOver("AllySoldier0");
    End(script, 2.5);
    const json r = Play(script);
    EXPECT_EQ(r["mode"], "fps");
    EXPECT_EQ(r["panels"], json::array({"FpsCanvas", "PauseButtonCanvas"}));
    ASSERT_TRUE(r["fps"].is_object());
    EXPECT_EQ(r["fps"]["unit"], "Tribesman");
    EXPECT_EQ(r["fps"]["health"], 85);
    EXPECT_EQ(r["fps"]["kills"], 0);
}

TEST_F(FirstPersonApp, EscapeGoesBackToTheStrategyView) {
    json script = TakeOver("AllySoldier0");
    Add(script, {{"at", 2.2}, {"key_down", "Escape"}});
    Add(script, {{"at", 2.3}, {"key_up", "Escape"}});
    End(script, 2.6);
    const json r = Play(script);
    EXPECT_EQ(r["mode"], "rts");
    EXPECT_EQ(r["panels"], json::array({"StrategyCanvas", "PauseButtonCanvas"}));
    ASSERT_TRUE(r["fps"].is_object()) << "the report keeps what the last character did";
    EXPECT_EQ(r["fps"]["health"], 85);
}

// The script shipped with the game (scripts/first_person.json), on either side: AllySoldier0,
// at the right end of the front rank, walks along the open flank past its own line (a blow
// hurts whoever stands first in the sight, friend or foe), turns a little into the enemy line,
// strikes with the held mouse button, fells someone, steps back and leaves by Escape, alive,
// with a soldier of its unit type back on the field.
TEST_F(FirstPersonApp, AMeleeSoldierWalkingForwardAndStrikingFellsAnEnemy) {
    struct Side {
        const char* side;  // stored before the run (by the barracks), or the first start's
        const char* unit;
    };
    for (const Side c : {Side{nullptr, "Tribesman"}, Side{"romans", "Legionary"}}) {
        SCOPED_TRACE(c.unit);
        if (c.side) {
            const vxtest::RunResult r = RunBinary(VEXILLA_PATH, std::string("--headless --scene Scene_Barracks --side ") +
                                                                    c.side + " --frames 2 --data-dir '" +
                                                                    (dir / "data").string() + "'");
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        const json r = PlayFile(kSource / "scripts/first_person.json");
        ASSERT_TRUE(r["fps"].is_object());
        EXPECT_EQ(r["fps"]["unit"], c.unit);
        EXPECT_GE(r["fps"]["kills"].get<int>(), 1) << "the soldier felled nobody";
        // The battle report counts the kills of the one soldier taken over.
        EXPECT_EQ(r["report"]["first_person_kills"], r["fps"]["kills"]);
        EXPECT_GT(r["fps"]["health"].get<int>(), 0) << "the soldier fell instead of leaving";
        EXPECT_EQ(r["mode"], "rts") << "Escape did not bring the strategy view back";
        EXPECT_EQ(r["panels"], json::array({"StrategyCanvas", "PauseButtonCanvas"}));
        EXPECT_GE(r["ally"]["units"][c.unit]["count"].get<int>(), 1) << "no soldier of its type back on the field";
    }
}

TEST_F(FirstPersonApp, ABowmanShootingFellsAnEnemy) {
    json script = TakeOver("AllySoldier49");  // a hunter in the back line
    Add(script, {{"at", 2.0}, {"pointer_down", {640, 360}}});  // the held button shoots on and on
    Add(script, {{"at", 14.0}, {"pointer_up", {640, 360}}});
    End(script, 14.1);
    const json r = Play(script);
    EXPECT_EQ(r["mode"], "fps");
    ASSERT_TRUE(r["fps"].is_object());
    EXPECT_EQ(r["fps"]["unit"], "Hunter");
    EXPECT_GE(r["fps"]["kills"].get<int>(), 1);
    EXPECT_EQ(r["report"]["first_person_kills"], r["fps"]["kills"]);
}

}  // namespace
