// The battle screen in the real game binary: script clicks on the order buttons, a click on a
// name that is not on screen, a screenshot in a window showing the buttons with their labels,
// the options chosen in the pause menu kept for the next start, and the pause menu on screen.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

class BattleScreenApp : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
};

// The two sides' total health in a run report.
struct Healths {
    int64_t ally = -1, enemy = -1;
};

TEST_F(BattleScreenApp, ScriptClicksReachTheOrderButtons) {
    // Level 2 deployed with a row of legionaries and started 1.6 s in, then the given order
    // clicks: the healths at `quit` (6.2 s in unless given).
    auto healthsAfter = [&](const std::string& orders, double quit = 6.2) {
        std::ostringstream s;
        s << R"([{"at": 1.1, "click": "UnitButton0"})";  // once the opening fade has cleared
        for (int c = 0; c < 6; ++c) s << R"(, {"at": )" << 1.2 + 0.05 * c << R"(, "click": "BuildSlot_0_)" << c << "\"}";
        s << R"(, {"at": 1.6, "click": "StartBattleButton"})" << orders << R"(, {"at": )" << quit << R"(, "quit": true}])";
        const fs::path script = Write("orders.json", s.str()), report = dir / "report.json";
        fs::remove(report);
        const RunResult r = Run("--headless --level Level2 --script '" + script.string() + "' --report '" +
                                report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << orders << ": " << r.err;
        std::ifstream in(report);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        Healths h;
        if (j.is_object() && j["mode"] == "rts") h = {j["ally"]["health"].get<int64_t>(), j["enemy"]["health"].get<int64_t>()};
        EXPECT_GE(h.enemy, 0) << orders << ": no report of a running battle";
        return h;
    };
    const std::string attack = R"(, {"at": 1.7, "click": "AttackButton"})";

    // Left alone, the lines have not met yet: both sides as they started.
    const Healths start = healthsAfter("", 1.7), alone = healthsAfter("");
    ASSERT_EQ(alone.ally, start.ally);
    ASSERT_EQ(alone.enemy, start.enemy);
    // The attack sends the legionaries at the enemy: blows have landed.
    const Healths attacked = healthsAfter(attack);
    EXPECT_LT(attacked.enemy, alone.enemy) << "the attack did not reach the enemy";
    EXPECT_LT(attacked.ally, alone.ally);
    // Holding or falling back straight after calls the attack off.
    EXPECT_EQ(healthsAfter(attack + R"(, {"at": 1.9, "click": "HoldButton"})").enemy, alone.enemy) << "hold";
    EXPECT_EQ(healthsAfter(attack + R"(, {"at": 1.9, "click": "FallBackButton"})").enemy, alone.enemy) << "fall back";
}

TEST_F(BattleScreenApp, AClickOnANameNotOnScreenExitsThree) {
    const fs::path script = Write("retreat.json", R"([
        {"at": 0.3, "click": "AttackButton"},
        {"at": 0.5, "click": "RetreatButton"},
        {"at": 0.9, "quit": true}])");
    const RunResult r = Run("--headless --scene Scene_Battle_Plains --script '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("RetreatButton"), std::string::npos) << r.err;
}

// A pixel of the screenshot, row 0 at the top.
struct Shot {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Shot() { stbi_image_free(px); }
    const unsigned char* At(int x, int y) const { return px + (size_t(y) * w + x) * 3; }
};

TEST_F(BattleScreenApp, AScreenshotShowsTheOrderButtonsWithTheirLabels) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    const fs::path png = dir / "battle.png";
    const RunResult r = Run("--scene Scene_Battle_Plains --frames 60 --screenshot '" + png.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Shot shot;
    int channels = 0;
    shot.px = stbi_load(png.string().c_str(), &shot.w, &shot.h, &channels, 3);
    ASSERT_NE(shot.px, nullptr) << stbi_failure_reason();
    ASSERT_EQ(shot.w, 1280);
    ASSERT_EQ(shot.h, 720);

    // At 1280 x 720 the layout authored for 1920 x 1080 is drawn at 2/3: each button is about
    // 213 x 80 pixels, centred 73 pixels above the bottom edge, 230 pixels apart.
    struct Button {
        const char* name;
        int plate[3];  // its colour
        int centreX;
    } buttons[] = {
        {"AttackButton", {184, 41, 31}, 410},
        {"HoldButton", {158, 122, 31}, 640},
        {"FallBackButton", {46, 82, 140}, 870},
    };
    const int centreY = 720 - 73;
    for (const Button& b : buttons) {
        int plate = 0, label = 0, total = 0;
        for (int y = centreY - 30; y <= centreY + 30; ++y)
            for (int x = b.centreX - 95; x <= b.centreX + 95; ++x) {
                const unsigned char* p = shot.At(x, y);
                ++total;
                if (std::abs(p[0] - b.plate[0]) < 30 && std::abs(p[1] - b.plate[1]) < 30 &&
                    std::abs(p[2] - b.plate[2]) < 30)
                    ++plate;
                if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++label;
            }
        EXPECT_GT(plate, total / 2) << b.name << ": the button is not where it should be";
        EXPECT_GT(label, total / 40) << b.name << ": no label drawn on it";
        EXPECT_LT(label, total / 3) << b.name << ": white all over, not a label";
    }
}

// Options chosen in a battle's pause menu are in the store when the game ends, even when the
// store it started from was damaged.
TEST_F(BattleScreenApp, OptionsChosenInThePauseMenuAreKeptForTheNextStart) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << "{\"QualityLevelKey\": {\"int\": 4";
    const fs::path script = Write("options.json", R"([
        {"at": 1.5, "click": "PauseButton"},
        {"at": 1.7, "click": "GoToOptionsMenuButton"},
        {"at": 1.9, "click": "SetQualityButton3"},
        {"at": 2.1, "click": "SoundOffButton"},
        {"at": 2.3, "click": "SetDifficultyButton1"},
        {"at": 2.5, "click": "GoToMainPauseMenuButton"},
        {"at": 2.7, "click": "ContinueGameButton"},
        {"at": 3.0, "quit": true}])");
    RunResult r = Run("--headless --level Level2 --script '" + script.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Run("--print-prefs");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"QualityLevelKey=3\n", "SoundVolumeKey=0\n", "DifficultyKey=1\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "missing from:\n" << r.out;
}

TEST_F(BattleScreenApp, AScreenshotShowsThePauseMenuOverTheBattle) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    const fs::path png = dir / "pause.png";
    const fs::path script = Write("pause.json", R"([{"at": 1.5, "click": "PauseButton"}, {"at": 2.0, "quit": true}])");
    const RunResult r =
        Run("--level Level3 --script '" + script.string() + "' --screenshot '" + png.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Shot shot;
    int channels = 0;
    shot.px = stbi_load(png.string().c_str(), &shot.w, &shot.h, &channels, 3);
    ASSERT_NE(shot.px, nullptr) << stbi_failure_reason();
    ASSERT_EQ(shot.w, 1280);

    // The pause menu's box (760 x 820 at 2/3) in the middle with its gold rim, the continue
    // button (560 x 116) 250 units below the box's top edge, with its label.
    int rim = 0;
    for (int x = 400; x <= 880; ++x) {
        const unsigned char* p = shot.At(x, 360 - 272);
        rim += p[0] > 200 && p[1] > 160 && p[2] < 120;
    }
    EXPECT_GT(rim, 300) << "no gold rim along the box's top edge";
    int plate = 0, label = 0, total = 0;
    for (int y = 254 - 25; y <= 254 + 25; ++y)
        for (int x = 640 - 170; x <= 640 + 170; ++x) {
            const unsigned char* p = shot.At(x, y);
            ++total;
            if (std::abs(p[0] - 158) < 30 && std::abs(p[1] - 107) < 30 && std::abs(p[2] - 31) < 30) ++plate;
            if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++label;
        }
    EXPECT_GT(plate, total / 2) << "the continue button is not where it should be";
    EXPECT_GT(label, total / 40) << "no label on the continue button";
}

// F12 keeps a picture of the battle in the data directory.
TEST_F(BattleScreenApp, F12KeepsAPictureOfTheScreenInTheDataDirectory) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    const fs::path script = Write("capture.json", R"([
        {"at": 1.0, "key_down": "F12"}, {"at": 1.1, "key_up": "F12"},
        {"at": 1.3, "key_down": "F12"}, {"at": 1.4, "key_up": "F12"}, {"at": 1.6, "quit": true}])");
    const RunResult r = Run("--scene Scene_Battle_Plains --script '" + script.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"Vexilla-1.png", "Vexilla-2.png"}) {
        const fs::path picture = dir / "data" / "Screenshots" / name;
        ASSERT_TRUE(fs::exists(picture)) << picture;
        Shot shot;
        int channels = 0;
        shot.px = stbi_load(picture.string().c_str(), &shot.w, &shot.h, &channels, 3);
        ASSERT_NE(shot.px, nullptr) << stbi_failure_reason();
        EXPECT_EQ(shot.w, 1280);
        EXPECT_EQ(shot.h, 720);
    }
}

}  // namespace

// A report's side counts and healths, and the time scale it ended at.
struct BattleState {
    int64_t allyAlive = -1, enemyAlive = -1, allyHealth = -1, enemyHealth = -1;
    double timeScale = -1.0;
    bool operator==(const BattleState& o) const {
        return allyAlive == o.allyAlive && enemyAlive == o.enemyAlive && allyHealth == o.allyHealth &&
               enemyHealth == o.enemyHealth;
    }
};

BattleState ReadState(const fs::path& report) {
    std::ifstream in(report);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    BattleState s;
    if (!j.is_object() || !j.contains("ally")) return s;
    s = {j["ally"]["alive"].get<int64_t>(), j["enemy"]["alive"].get<int64_t>(), j["ally"]["health"].get<int64_t>(),
         j["enemy"]["health"].get<int64_t>(), j.value("time_scale", -1.0)};
    return s;
}

// Level 2 deployed with a row of legionaries, the battle started 1.6 s in and the attack
// ordered at 1.7 s: the opening of a script, without its closing bracket.
std::string DeployedAndAttacking() {
    std::ostringstream s;
    s << R"([{"at": 1.1, "click": "UnitButton0"})";  // once the opening fade has cleared
    for (int c = 0; c < 6; ++c) s << R"(, {"at": )" << 1.2 + 0.05 * c << R"(, "click": "BuildSlot_0_)" << c << "\"}";
    s << R"(, {"at": 1.6, "click": "StartBattleButton"}, {"at": 1.7, "click": "AttackButton"})";
    return s.str();
}

TEST_F(BattleScreenApp, ABattleAtFourTimesTheSpeedIsTheBattleAtOneFrameForFrame) {
    // The attack, then a speed chosen 1.891 s in (its click is the 114th frame's): the state
    // after `frames` frames in all.
    auto stateAt = [&](const std::string& speedButton, int frames) {
        const std::string text = DeployedAndAttacking() + R"(, {"at": 1.891, "click": ")" + speedButton + R"("}])";
        const fs::path script = Write("speed.json", text), report = dir / "report.json";
        fs::remove(report);
        fs::remove_all(dir / "data");  // a battle's end is saved: every run starts from the same data
        const RunResult r = Run("--headless --level Level2 --frames " + std::to_string(frames) + " --script '" +
                                script.string() + "' --report '" + report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << speedButton << ": " << r.err;
        return ReadState(report);
    };
    const int clickFrames = 114, shown = 150;
    const BattleState normal = stateAt("TimeScaleButton1", clickFrames + 4 * shown);
    const BattleState fast = stateAt("TimeScaleButton4", clickFrames + shown);
    ASSERT_GE(normal.enemyHealth, 0) << "no report of a running battle";
    EXPECT_EQ(normal.timeScale, 1.0);
    EXPECT_EQ(fast.timeScale, 4.0);
    EXPECT_TRUE(fast == normal) << "4x: ally " << fast.allyAlive << "/" << fast.allyHealth << " enemy " << fast.enemyAlive
                                << "/" << fast.enemyHealth << "; 1x: ally " << normal.allyAlive << "/"
                                << normal.allyHealth << " enemy " << normal.enemyAlive << "/" << normal.enemyHealth;
    // The battle has moved on: the fight has begun, so the comparison is not of two untouched armies.
    const BattleState early = stateAt("TimeScaleButton1", clickFrames + shown);
    EXPECT_LT(normal.enemyHealth, early.enemyHealth);
    // A different speed gives a different moment.
    EXPECT_FALSE(stateAt("TimeScaleButton2", clickFrames + shown) == normal);
}

TEST_F(BattleScreenApp, ThePauseAndTheBattleStopsWinOverTheChosenSpeedAndContinuingRestoresIt) {
    // The speed keys step from 1x; the pause stops time whatever the speed; continuing brings
    // the chosen speed back; a speed chosen during the pause is kept for its end.
    auto scaleAfter = [&](const std::string& steps) {
        const std::string text = DeployedAndAttacking() + steps + R"(, {"at": 3.0, "quit": true}])";
        const fs::path script = Write("keys.json", text), report = dir / "report.json";
        fs::remove(report);
        const RunResult r = Run("--headless --level Level2 --script '" + script.string() + "' --report '" +
                                report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << steps << ": " << r.err;
        return ReadState(report).timeScale;
    };
    const std::string up = R"(, {"at": 1.8, "key_down": "RightBracket"}, {"at": 1.82, "key_up": "RightBracket"})";
    const std::string down = R"(, {"at": 1.9, "key_down": "LeftBracket"}, {"at": 1.92, "key_up": "LeftBracket"})";
    const std::string upAgain = R"(, {"at": 2.0, "key_down": "RightBracket"}, {"at": 2.02, "key_up": "RightBracket"})";
    const std::string space = R"(, {"at": 2.2, "key_down": "Space"}, {"at": 2.22, "key_up": "Space"})";
    const std::string spaceAgain = R"(, {"at": 2.5, "key_down": "Space"}, {"at": 2.52, "key_up": "Space"})";
    EXPECT_EQ(scaleAfter(""), 1.0);
    EXPECT_EQ(scaleAfter(up), 2.0);
    EXPECT_EQ(scaleAfter(up + upAgain), 4.0);
    EXPECT_EQ(scaleAfter(up + down), 1.0);
    EXPECT_EQ(scaleAfter(down + R"(, {"at": 2.0, "click": "TimeScaleButton0_25"})"), 0.25);
    EXPECT_EQ(scaleAfter(up + space), 0.0) << "Space pauses at 2x";
    EXPECT_EQ(scaleAfter(up + space + spaceAgain), 2.0) << "Space again continues at the chosen speed";
    EXPECT_EQ(scaleAfter(up + R"(, {"at": 2.2, "click": "PauseButton"}, {"at": 2.4, "click": "ContinueGameButton"})"),
              2.0);
    EXPECT_EQ(scaleAfter(std::string(R"(, {"at": 2.2, "click": "PauseButton"})") +
                         R"(, {"at": 2.3, "key_down": "RightBracket"}, {"at": 2.32, "key_up": "RightBracket"})"),
              0.0)
        << "a speed chosen in the pause does not end it";
}
