// The battle screen in the real game binary: script clicks on the order buttons, a click on a
// name that is not on screen, and a screenshot in a window showing the buttons with their
// labels.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>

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

TEST_F(BattleScreenApp, ScriptClicksReachTheOrderButtons) {
    const fs::path script = Write("orders.json", R"([
        {"at": 0.3, "click": "AttackButton"},
        {"at": 0.5, "click": "HoldButton"},
        {"at": 0.7, "click": "FallBackButton"},
        {"at": 0.9, "quit": true}])");
    const RunResult r = Run("--headless --scene Scene_Battle_Plains --script '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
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

}  // namespace
