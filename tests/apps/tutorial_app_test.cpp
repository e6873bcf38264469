// The first level's tutorial in the real game binary, headless, played by the repository's
// script scripts/tutorial.json: a new player is led through every step - the camera dragged and
// zoomed, a unit chosen and held for its information box, soldiers placed and painted, the
// battle started, attack and hold ordered, a soldier taken over - to the tutorial's end and on
// to victory; the next start has no tutorial. The start button stays locked until enough
// soldiers stand, and R steps forward. Under a display, the hand and a mode box as drawn.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using vxtest::RunResult;

const fs::path kSource = VX_SOURCE_DIR_PATH;

class TutorialApp : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
    // Level 1 on the Roman side with a script for `frames` frames; the run report.
    json Play(const fs::path& script, int frames) {
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const RunResult r = Run("--headless --level Level1 --side romans --frames " + std::to_string(frames) +
                                " --script '" + script.string() + "' --report '" + report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(report);
        return json::parse(in, nullptr, false);
    }
    std::map<std::string, std::string> Prefs() {
        const RunResult r = Run("--print-prefs");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, std::string> m;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
        return m;
    }
};

std::vector<std::string> Steps(int from, int to) {
    std::vector<std::string> s;
    for (int i = from; i <= to; ++i) s.push_back(std::to_string(i));
    return s;
}

TEST_F(TutorialApp, TheScriptLeadsANewPlayerThroughEveryStepToTheEndOfTheTutorialAndToVictory) {
    const fs::path script = kSource / "scripts/tutorial.json";
    // 15.5 s in: the soldier taken over and handed back has ended the tutorial on its own two
    // seconds later - every step done, stored, and no battle won yet.
    json r = Play(script, 15 * 60 + 30);
    ASSERT_TRUE(r.is_object()) << "no run report";
    EXPECT_EQ(r["mode"], "rts");
    EXPECT_TRUE(r["winner"].is_null());
    EXPECT_EQ(r["tutorial"]["done"], json(Steps(1, 12)));
    EXPECT_EQ(r["tutorial"]["ended"], true);
    auto p = Prefs();
    EXPECT_EQ(p["IsTutorialEndedKey"], "1");
    EXPECT_EQ(p["GamesWonKey"], "0");

    // The whole script, from a new player again: the battle is won.
    fs::remove_all(dir / "data");
    r = Play(script, 30 * 60);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["winner"], "ally");
    EXPECT_EQ(r["tutorial"]["done"], json(Steps(1, 12)));
    p = Prefs();
    EXPECT_EQ(p["IsTutorialEndedKey"], "1");
    EXPECT_EQ(p["GamesWonKey"], "1");

    // Not shown again: the next start of Level 1 has no tutorial and no hands on the screen.
    const fs::path wait = Write("wait.json", R"([{"at": 1.5, "quit": true}])");
    r = Play(wait, 200);
    EXPECT_TRUE(r["tutorial"].is_null()) << r["tutorial"];
    EXPECT_EQ(r["panels"], json::array({"DeploymentCanvas", "PauseButtonCanvas"}));
}

TEST_F(TutorialApp, TheStartStaysLockedUntilEnoughSoldiersStandAndRStepsForward) {
    std::ostringstream s;
    s << R"([{"at": 1.2, "click": "UnitButton0"},)";
    for (int c = 0; c < 3; ++c) s << R"( {"at": )" << 1.3 + 0.1 * c << R"(, "click": "BuildSlot_0_)" << c << "\"},";
    s << R"( {"at": 1.7, "click": "StartBattleButton"},)";
    // R three times: steps 1 and 2, the chosen unit (3) passed with them, then 4.
    for (int i = 0; i < 3; ++i)
        s << R"( {"at": )" << 2.0 + 0.2 * i << R"(, "key_down": "R"}, {"at": )" << 2.1 + 0.2 * i << R"(, "key_up": "R"},)";
    s << R"( {"at": 3.0, "quit": true}])";
    const fs::path early = Write("early.json", s.str());
    json r = Play(early, 400);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], "building") << "the locked start button started the battle";
    EXPECT_EQ(r["tutorial"]["step"], 4);

    // A fourth soldier: the button stays locked (step 5 not reported) and a press leaves the
    // deployment on.
    std::string text = s.str();
    text.resize(text.rfind(R"(, {"at": 3.0, "quit": true}])"));
    const std::string fourth = R"(, {"at": 3.0, "click": "BuildSlot_0_3"},
        {"at": 3.4, "click": "StartBattleButton"}, {"at": 4.0, "quit": true}])";
    r = Play(Write("fourth.json", text + fourth), 400);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], "building");
    EXPECT_EQ(r["tutorial"]["done"], json::array({"1", "2", "3", "4"}));

    // The fifth soldier reports step 5 and unlocks the button as the battle may start now,
    // and the start goes to step 7.
    const std::string more = R"(, {"at": 3.0, "click": "BuildSlot_0_3"}, {"at": 3.1, "click": "BuildSlot_0_4"},
        {"at": 3.4, "click": "StartBattleButton"}, {"at": 4.0, "quit": true}])";
    r = Play(Write("later.json", text + more), 400);
    EXPECT_EQ(r["mode"], "rts");
    EXPECT_EQ(r["tutorial"]["step"], 7);
    EXPECT_EQ(r["tutorial"]["done"], json::array({"1", "2", "3", "4", "5", "7"}));
}

// A screenshot's pixels (RGB, top row first).
struct Shot {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Shot() { stbi_image_free(px); }
    // Pixels of the box (top-left x0, y0 to x1, y1) whose colour passes `test`.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const unsigned char* p = px + (size_t(y) * w + x) * 3;
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
};

TEST_F(TutorialApp, AScreenshotShowsTheHandOverTheUnitButtonAndAModeBox) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    const auto skin = [](int r, int g, int b) { return r > 225 && g > 180 && g < 235 && b > 130 && b < 200 && r > g + 15; };
    const auto gold = [](int r, int g, int b) { return r > 200 && g > 150 && g < 215 && b < 110; };
    const auto take = [&](const std::string& name, const std::string& events, Shot& shot) {
        fs::remove_all(dir / "data");
        const fs::path png = dir / (name + ".png");
        const RunResult r = Run("--level Level1 --side romans --script '" + Write(name + ".json", events).string() +
                                "' --screenshot '" + png.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int channels = 0;
        shot.px = stbi_load(png.string().c_str(), &shot.w, &shot.h, &channels, 3);
        ASSERT_NE(shot.px, nullptr) << stbi_failure_reason();
        ASSERT_EQ(shot.w, 1280);
        ASSERT_EQ(shot.h, 720);
    };
    // R twice: the hand asks for a unit type and stands over the first unit button (its middle
    // 113 pixels from the left, its top 150 pixels above the bottom edge at 1280 x 720).
    Shot hand;
    take("hand", R"([{"at": 1.2, "key_down": "R"}, {"at": 1.3, "key_up": "R"},
        {"at": 1.4, "key_down": "R"}, {"at": 1.5, "key_up": "R"}, {"at": 2.3, "quit": true}])", hand);
    EXPECT_GT(hand.Count(50, 430, 176, 572, skin), 1500) << "no hand over the unit button";
    EXPECT_LT(hand.Count(640, 430, 766, 572, skin), 50) << "skin where no hand should be";
    // The deployment's mode button opens its box: the header in gold over the dark box, beside
    // the illustration. (The long press is played headless above: a window's press may be let go
    // when another window takes the display's focus.)
    Shot box;
    take("box", R"([{"at": 1.2, "click": "LightBoxViewButtonBuildMode"}, {"at": 1.8, "quit": true}])", box);
    EXPECT_GT(box.Count(490, 165, 700, 186, gold), 300) << "no header";
    EXPECT_LT(hand.Count(490, 165, 700, 186, gold), 30);
    const auto dark = [](int r, int g, int b) { return r < 50 && g < 45 && b < 40; };
    EXPECT_GT(box.Count(250, 470, 470, 520, dark), 220 * 50 * 3 / 4) << "the box is not drawn";
}

}  // namespace
