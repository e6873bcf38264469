// Replays in the real binaries: a scripted battle played headless keeps a replay in the data
// directory, and vexilla-sim --replay runs it again to the same end as the battle's own report;
// a replay whose recorded end no longer comes out, or that is damaged, is refused with one line.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

class Replays : public vxtest::TempFolderTest {
protected:
    // Level 2 with a row of legionaries, the attack ordered, then `extra` script items, run
    // until the battle has long ended; returns the run report.
    nlohmann::json PlayBattle(const std::string& extra) {
        std::ostringstream s;
        s << R"([{"at": 1.1, "click": "UnitButton0"})";
        for (int c = 0; c < 6; ++c) s << R"(, {"at": )" << 1.2 + 0.05 * c << R"(, "click": "BuildSlot_0_)" << c << "\"}";
        s << R"(, {"at": 1.6, "click": "StartBattleButton"}, {"at": 1.7, "click": "AttackButton"})" << extra << "]";
        const fs::path script = Write("battle.json", s.str()), report = dir / "report.json";
        const RunResult r = RunBinary(VEXILLA_PATH, "--headless --level Level2 --frames 1300 --script '" + script.string() +
                                                        "' --report '" + report.string() + "' --data-dir '" +
                                                        (dir / "data").string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(report);
        return nlohmann::json::parse(in, nullptr, false);
    }
    RunResult Replay(const fs::path& file) { return RunBinary(VEXILLA_SIM_PATH, "--replay '" + file.string() + "' --json"); }
    fs::path Kept(int n) {
        char name[40];
        std::snprintf(name, sizeof name, "replay-%06d.json", n);
        return dir / "data" / "Replays" / name;
    }
};

TEST_F(Replays, AScriptedBattleRunsAgainToTheSameEnd) {
    // Fast forward and back, and a hold order in between, so the replay carries timed input.
    const nlohmann::json report = PlayBattle(R"(, {"at": 2.0, "click": "TimeScaleButton4"}, {"at": 2.5, "click": "HoldButton"},)"
                                             R"( {"at": 2.8, "click": "AttackButton"}, {"at": 3.2, "click": "TimeScaleButton1"})");
    ASSERT_TRUE(report.is_object());
    ASSERT_TRUE(report["winner"].is_string()) << "the battle did not end";
    ASSERT_TRUE(fs::exists(Kept(1)));
    const RunResult r = Replay(Kept(1));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json result = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << r.out;
    EXPECT_EQ(result["winner"], report["winner"]);
    EXPECT_EQ(result["ally_alive"], report["ally"]["alive"]);
    EXPECT_EQ(result["enemy_alive"], report["enemy"]["alive"]);
    std::ifstream in(Kept(1));
    const nlohmann::json kept = nlohmann::json::parse(in, nullptr, false);
    EXPECT_NEAR(result["seconds"].get<double>(), kept["result"]["seconds"].get<double>(), 1e-3);
    EXPECT_GT(result["seconds"].get<double>(), 2.0);
}

TEST_F(Replays, AReplayThatNoLongerComesOutOrIsDamagedIsRefusedWithOneLine) {
    PlayBattle("");
    ASSERT_TRUE(fs::exists(Kept(1)));
    const std::string good = vxtest::ReadAll(Kept(1));
    nlohmann::json j = nlohmann::json::parse(good);
    auto replayOf = [&](const nlohmann::json& doc) {
        const fs::path f = Write("changed.json", doc.dump());
        return Replay(f);
    };
    // Another end recorded than the one this build plays: it says so.
    nlohmann::json otherEnd = j;
    otherEnd["result"]["enemy_alive"] = j["result"]["enemy_alive"].get<int>() + 1;
    RunResult r = replayOf(otherEnd);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("does not match this build"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "no result printed for a replay that does not match";
    // Damaged or hostile files: refused before anything runs.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"version", [](nlohmann::json& d) { d["version"] = 99; }, "version"},
        {"format", [](nlohmann::json& d) { d["format"] = "scene"; }, "not a replay"},
        {"frames", [](nlohmann::json& d) { d["frames"] = -5; }, "frames"},
        {"an option that writes files", [](nlohmann::json& d) { d["arguments"] = {"--report", "/tmp/x"}; }, "--level"},
        {"a click by name", [](nlohmann::json& d) { d["events"] = nlohmann::json::parse(R"([{"at": 1, "click": "X"}])"); },
         "input only"},
        {"a bad event", [](nlohmann::json& d) { d["events"] = nlohmann::json::parse(R"([{"at": 1, "key_down": "NoKey"}])"); },
         "NoKey"},
    };
    for (const Case& c : cases) {
        nlohmann::json d = j;
        c.change(d);
        r = replayOf(d);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    }
    r = Replay(Write("cut.json", good.substr(0, good.size() / 2)));
    EXPECT_EQ(r.exitCode, 2) << "a cut file";
    r = Replay(dir / "missing.json");
    EXPECT_EQ(r.exitCode, 2) << "a missing file";
}

TEST_F(Replays, TheGamePlaysAReplayBackWithItsTimelineAndSaysWhenItsEndNoLongerComesOut) {
    PlayBattle("");
    ASSERT_TRUE(fs::exists(Kept(1)));
    // The viewer's own input: fast forward, past the end, a press on the timeline's middle (a
    // scrub back: the run starts over), then on to the end again.
    const fs::path viewerScript = Write("viewer.json", R"([{"at": 0.1, "click": "ReplaySpeedButton4"},)"
                                                           R"( {"at": 3.5, "click": "ReplayTimelineSlider"},)"
                                                           R"( {"at": 3.6, "click": "TogglePlaybackButton"}])");
    auto play = [&](const fs::path& file) {
        return RunBinary(VEXILLA_PATH, "--replay '" + file.string() + "' --headless --frames 500 --script '" +
                                           viewerScript.string() + "'");
    };
    RunResult r = play(Kept(1));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("does not match"), std::string::npos) << r.err;

    nlohmann::json j = nlohmann::json::parse(vxtest::ReadAll(Kept(1)));
    nlohmann::json otherEnd = j;
    otherEnd["result"]["ally_alive"] = j["result"]["ally_alive"].get<int>() + 3;
    r = play(Write("other-end.json", otherEnd.dump()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("does not match this build"), std::string::npos) << r.err;

    nlohmann::json otherBuild = j;
    otherBuild["build"] = "vexilla-0";
    r = play(Write("other-build.json", otherBuild.dump()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("recorded by build vexilla-0"), std::string::npos) << r.err;

    // A bad replay file, or an option the viewer does not take: one line, exit 2.
    for (const std::string& args : {std::string("--replay '") + (dir / "missing.json").string() + "'",
                                    "--replay '" + Write("cut.json", vxtest::ReadAll(Kept(1)).substr(0, 200)).string() + "'",
                                    "--replay '" + Kept(1).string() + "' --level Level3"}) {
        r = RunBinary(VEXILLA_PATH, args + " --headless --frames 5");
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

// In a window: the battle drawn with the timeline's bar over it - the chosen speed's plate and
// the slider's filled part where they belong (at 1280 x 720 the 1920 x 1080 layout at 2/3).
TEST_F(Replays, TheViewerDrawsTheTimelineOverTheBattle) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the suite runs under xvfb-run)";
    PlayBattle("");
    ASSERT_TRUE(fs::exists(Kept(1)));
    const fs::path png = dir / "viewer.png";
    const RunResult r = RunBinary(VEXILLA_PATH, "--replay '" + Kept(1).string() + "' --frames 240 --screenshot '" +
                                                    png.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w = 0, h = 0, channels = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(px, nullptr) << stbi_failure_reason();
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    auto count = [&](int x0, int y0, int x1, int y1, int red, int green, int blue) {
        int n = 0, total = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++total) {
                const unsigned char* p = px + (size_t(y) * w + x) * 3;
                if (std::abs(p[0] - red) < 30 && std::abs(p[1] - green) < 30 && std::abs(p[2] - blue) < 30) ++n;
            }
        return double(n) / double(total);
    };
    // "1x", the chosen speed, centred 48 pixels above the bottom edge and 429 from the left.
    EXPECT_GT(count(405, 660, 453, 684, 158, 107, 31), 0.5) << "the chosen speed's plate is not there";
    // The slider's filled part starts at its left end, 107 pixels below the bar's top.
    EXPECT_GT(count(45, 611, 75, 615, 230, 190, 80), 0.3) << "the timeline's fill is not there";
    stbi_image_free(px);
}

}  // namespace
