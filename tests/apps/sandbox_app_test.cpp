// The sandbox in the real game binary, played by the repository's script scripts/sandbox.json:
// soldiers of both sides and scenery dragged from the catalogue, turned, moved, scaled and
// copied, saved as "MyBattle", a path refused as a name, the map loaded again with "MyBattle",
// saved again, the battle fought, and the layout back afterwards. Every saved file holds the
// same layout; the run report tells what stands at the end.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = VX_SOURCE_DIR_PATH;

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// A rotation from the files' Euler angles (z, then x, then y), as a quaternion (w, x, y, z).
std::array<double, 4> Quaternion(const json& r) {
    const double d = 3.14159265358979323846 / 360.0;
    const double x = r["_RotationX"].get<double>() * d, y = r["_RotationY"].get<double>() * d, z = r["_RotationZ"].get<double>() * d;
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z), sz = std::sin(z);
    // q = qy * qx * qz
    return {cy * cx * cz + sy * sx * sz, cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz};
}

double AngleBetween(const json& a, const json& b) {
    const auto qa = Quaternion(a), qb = Quaternion(b);
    double dot = 0.0;
    for (int i = 0; i < 4; ++i) dot += qa[i] * qb[i];
    return 2.0 * std::acos(std::min(1.0, std::fabs(dot))) * 180.0 / 3.14159265358979323846;
}

// Both files hold the same objects: entry, side, place within 1e-4, turn, scale, text.
void ExpectSameLayout(const json& expected, const json& actual, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(expected.is_array() && actual.is_array());
    ASSERT_EQ(actual.size(), expected.size());
    std::vector<bool> used(actual.size(), false);
    for (const json& e : expected) {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i) {
            const json& a = actual[i];
            if (used[i] || a["_IndexOfSandboxItem"] != e["_IndexOfSandboxItem"]) continue;
            double d = 0.0;
            for (const char* k : {"_PositionX", "_PositionY", "_PositionZ"})
                d = std::max(d, std::fabs(a[k].get<double>() - e[k].get<double>()));
            if (d > 1e-4) continue;
            found = used[i] = true;
            EXPECT_LT(AngleBetween(a, e), 0.01) << e.dump();
            for (const char* k : {"_ScaleX", "_ScaleY", "_ScaleZ"}) EXPECT_NEAR(a[k].get<double>(), e[k].get<double>(), 1e-5) << k;
            EXPECT_EQ(a["_Faction"], e["_Faction"]);
            EXPECT_EQ(a["_CheckpointText"], e["_CheckpointText"]);
        }
        EXPECT_TRUE(found) << "missing: " << e.dump();
    }
}

class SandboxApp : public vxtest::TempFolderTest {};

TEST_F(SandboxApp, AScriptedBattleIsBuiltSavedLoadedFoughtAndComesBackAsItWas) {
    const fs::path data = dir / "data", report = dir / "report.json";
    const vxtest::RunResult r =
        RunBinary(VEXILLA_PATH, "--headless --scene Scene_Sandbox --script '" + (kSource / "scripts/sandbox.json").string() +
                                    "' --data-dir '" + data.string() + "' --report '" + report.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // What was built: both sides, scenery, a waypoint and its copy, a turned tree, a scaled rock.
    const json built = ReadJson(data / "Saves/MyBattle.txt")["Items"];
    ASSERT_TRUE(built.is_array()) << vxtest::ReadAll(data / "Saves/MyBattle.txt");
    int allies = 0, enemies = 0, scenery = 0, waypoints = 0, turned = 0, scaled = 0;
    for (const json& o : built) {
        const int side = o["_Faction"];
        allies += side == 0, enemies += side == 1, scenery += side == 2;
        waypoints += o["_CheckpointText"] != "";
        if (side == 2 && std::fabs(o["_RotationY"].get<double>()) > 1.0 && std::fabs(o["_RotationY"].get<double>() - 360.0) > 1.0) ++turned;
        scaled += std::fabs(o["_ScaleX"].get<double>() - 1.0) > 0.01;
    }
    EXPECT_EQ(allies, 3);
    EXPECT_EQ(enemies, 2);
    EXPECT_EQ(scenery, 4);
    EXPECT_EQ(waypoints, 2);
    EXPECT_GE(turned, 1);
    EXPECT_GE(scaled, 1);

    // Loaded again and saved again; the autosave at the battle's start; saved after it.
    ExpectSameLayout(built, ReadJson(data / "Saves/Reloaded.txt")["Items"], "the map loaded with MyBattle");
    ExpectSameLayout(built, ReadJson(data / "AutoSaves/AutoSave.txt")["Items"], "the autosave at the battle's start");
    ExpectSameLayout(built, ReadJson(data / "Saves/AfterBattle.txt")["Items"], "the map after the battle");

    // The path typed as a name wrote nothing, inside the data folder or beside it.
    EXPECT_FALSE(fs::exists(data / "x.txt"));
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
    EXPECT_FALSE(fs::exists(data / "Saves/x.txt"));
    for (const auto& e : fs::directory_iterator(data / "Saves"))
        EXPECT_TRUE(e.path().filename() == "MyBattle.txt" || e.path().filename() == "Reloaded.txt" ||
                    e.path().filename() == "AfterBattle.txt")
            << e.path();

    // The index: one record per named save, on this map.
    const json index = ReadJson(data / "SceneData.txt")["Items"];
    ASSERT_EQ(index.size(), 3u);
    for (const json& rec : index) EXPECT_EQ(rec["_SceneToLoad"], "Scene_Sandbox");

    // The report's sandbox fields.
    const json rep = ReadJson(report);
    ASSERT_TRUE(rep.contains("sandbox")) << rep.dump();
    const json& s = rep["sandbox"];
    ASSERT_TRUE(s["catalogue"].is_array());
    EXPECT_EQ(s["catalogue"].size(), 32u);
    EXPECT_EQ(s["catalogue"][0], "Soldier_Roman_Legionary");
    EXPECT_EQ(s["catalogue"][14], "Sandbox_Oak");
    EXPECT_EQ(s["items"], 4);
    EXPECT_EQ(s["soldiers"]["ally"], 3);
    EXPECT_EQ(s["soldiers"]["enemy"], 2);
    EXPECT_EQ(rep["mode"], "sandbox");
}

// The second map opens on its own, with the sea where the placement rays need it, and its
// report lists the same catalogue.
TEST_F(SandboxApp, TheCoastOpensWithTheSameCatalogue) {
    const fs::path report = dir / "report.json";
    const vxtest::RunResult r = RunBinary(VEXILLA_PATH, "--headless --scene Scene_SandboxCoast --frames 30 --data-dir '" +
                                                            (dir / "data").string() + "' --report '" + report.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json rep = ReadJson(report);
    EXPECT_EQ(rep["scene"], "Scene_SandboxCoast");
    EXPECT_EQ(rep["mode"], "sandbox");
    EXPECT_EQ(rep["sandbox"]["catalogue"].size(), 32u);
    EXPECT_EQ(rep["sandbox"]["items"], 0);
}

// Both maps drawn in a window with a battle placed by the brush: the field between the
// catalogue bar and the toolbar shows the ground, the water and both sides' soldiers - red
// Romans on one bank, blue tribesmen on the other - and no black.
TEST_F(SandboxApp, BothMapsDrawTheirGroundWaterAndAPlacedBattle) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    const fs::path script = Write("battle.json", R"([
        {"at": 1.02, "click": "ChangeBrushRowsButton"}, {"at": 1.04, "click": "ChangeBrushRowsButton"},
        {"at": 1.06, "click": "ChangeBrushColumnsButton"},
        {"at": 1.1, "drag_from": "SandboxItemButton_Soldier_Roman_Legionary", "to": [300, 380], "seconds": 0.1},
        {"at": 1.3, "click": "OpenEnemyFactionButton"},
        {"at": 1.35, "drag_from": "SandboxItemButton_Soldier_Barbarian_Tribesman", "to": [880, 380], "seconds": 0.1}])");
    for (const char* map : {"Scene_Sandbox", "Scene_SandboxCoast"}) {
        SCOPED_TRACE(map);
        const fs::path png = dir / (std::string(map) + ".png");
        const vxtest::RunResult r = RunBinary(VEXILLA_PATH, std::string("--scene ") + map + " --frames 96 --script '" +
                                                                script.string() + "' --data-dir '" + (dir / "data").string() +
                                                                "' --screenshot '" + png.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int w = 0, h = 0, channels = 0;
        unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &channels, 3);
        ASSERT_NE(px, nullptr) << stbi_failure_reason();
        int field = 0, black = 0, water = 0, red = 0, blue = 0, ground = 0;
        for (int y = h * 20 / 100; y < h * 74 / 100; ++y)
            for (int x = w * 5 / 100; x < w * 85 / 100; ++x) {
                const unsigned char* p = px + (size_t(y) * w + size_t(x)) * 3;
                const int r8 = p[0], g8 = p[1], b8 = p[2];
                ++field;
                black += r8 + g8 + b8 < 30;
                water += b8 > r8 + 30 && b8 > g8 && g8 > r8;                 // blue-green water
                red += r8 > 130 && r8 > g8 + 70 && r8 > b8 + 70;             // Roman tunics
                blue += b8 > 120 && b8 > r8 + 70 && 10 * b8 > 18 * g8;        // tribal tunics, bluer than the sea
                ground += (g8 > b8 + 20 && g8 >= r8 - 10) || (r8 > b8 + 40 && g8 > b8 + 30);  // grass or sand
            }
        stbi_image_free(px);
        EXPECT_LT(black, field / 50) << "black pixels of " << field;
        EXPECT_GT(water, field / 50) << "water pixels of " << field;
        EXPECT_GT(ground, field / 3) << "ground pixels of " << field;
        EXPECT_GT(red, 80) << "no Romans in sight: " << red;
        EXPECT_GT(blue, 80) << "no tribesmen in sight: " << blue;
    }
}

}  // namespace
