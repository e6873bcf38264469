// Shared battles in the real game binary: a sandbox scene made by scripts/sandbox.json, with a
// terrain, exported from one data folder (--export) and imported into another (--import), where
// it loads with every object; damaged and hostile files refused with one line, exit 2 and
// nothing changed; a name already there; a replay the same way; a file dropped on the window.
#include "tests/apps/BinaryRun.h"

#include "engine/platform/Bundle.h"
#include "engine/platform/Gzip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = VX_SOURCE_DIR_PATH;
using Bytes = std::vector<uint8_t>;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes Of(std::string_view t) { return {t.begin(), t.end()}; }

// Every file under a folder with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
    return files;
}

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// A bundle's stream written field by field, so that a test can lie in any of them.
struct Raw {
    Bytes b;
    Raw& Text(std::string_view t) {
        b.insert(b.end(), t.begin(), t.end());
        return *this;
    }
    Raw& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Raw& Name(std::string_view t) {
        b.push_back(uint8_t(t.size()));
        b.push_back(uint8_t(t.size() >> 8));
        return Text(t);
    }
    Bytes Gzip() const {
        Bytes out;
        EXPECT_TRUE(vx::GzipCompress(b, out));
        return out;
    }
};

class Sharing : public vxtest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        from = dir / "from";
        to = dir / "to";
        fs::create_directories(to);
        // A scene of both sides and scenery, saved as "MyBattle" (and others) by the script.
        const vxtest::RunResult r = RunBinary(VEXILLA_PATH, "--headless --scene Scene_Sandbox --script '" +
                                                                (kSource / "scripts/sandbox.json").string() + "' --data-dir '" +
                                                                from.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(fs::exists(from / "Saves/MyBattle.txt"));
        // Its own ground.
        Write("ground.json",
              R"({"terrains":[{"posX":-50,"posZ":-50,"mapSizeX":100,"mapSizeY":20,"mapSizeZ":100,)"
              R"("heightMap":[[0,0.5,0.25],[0.25,1,0.75],[0,0,0.125]],"splatMap":[[[1,0]],[[0.5,0.5]]],"detailMap":[[3]]}]})");
        const vxtest::RunResult t = RunBinary(VEXILLA_TERRAIN_PATH, "from-json '" + (dir / "ground.json").string() + "' '" +
                                                                        (from / "MyBattleTERRAIN.txt").string() + "'");
        ASSERT_EQ(t.exitCode, 0) << t.err;
    }
    vxtest::RunResult Vexilla(const fs::path& data, const std::string& args) {
        return RunBinary(VEXILLA_PATH, "--data-dir '" + data.string() + "' " + args + " </dev/null");
    }
    vxtest::RunResult Export(const std::string& name, const fs::path& file) {
        return Vexilla(from, "--export '" + name + "' '" + file.string() + "'");
    }
    vxtest::RunResult Import(const fs::path& file, const std::string& more = "") {
        return Vexilla(to, "--import '" + file.string() + "' " + more);
    }
    // The scene's records of the index in a folder.
    static json Record(const fs::path& data, const std::string& name) {
        const json index = ReadJson(data / "SceneData.txt");
        for (const json& r : index["Items"])
            if (r["_NameOfSave"] == name) return r;
        return nullptr;
    }
    // What stands after the named scene is loaded from the list in `data`.
    json LoadedReport(const fs::path& data, const std::string& name) {
        const fs::path script = Write("load.json", "[{\"at\": 1.5, \"click\": \"LoadButton\"}, {\"at\": 1.7, \"click\": \"SaveEntry_" + name +
                                                       "\"}, {\"at\": 5.0, \"quit\": true}]");
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const vxtest::RunResult r = Vexilla(data, "--headless --scene Scene_SandboxCoast --script '" + script.string() +
                                                      "' --report '" + report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadJson(report);
    }
    fs::path from, to;
};

TEST_F(Sharing, ASceneExportedOnOneDataFolderLoadsOnAnotherWithEveryObjectAndItsTerrain) {
    const fs::path file = dir / "MyBattle.vexilla";
    const vxtest::RunResult e = Export("MyBattle", file);
    ASSERT_EQ(e.exitCode, 0) << e.err;
    EXPECT_NE(e.out.find(file.string()), std::string::npos) << e.out;
    const vxtest::RunResult i = Import(file);
    ASSERT_EQ(i.exitCode, 0) << i.err;
    EXPECT_NE(i.out.find("MyBattle"), std::string::npos) << i.out;

    // The same item file, terrain file and index record (map, army, camera, weather).
    EXPECT_EQ(ReadBytes(to / "Saves/MyBattle.txt"), ReadBytes(from / "Saves/MyBattle.txt"));
    EXPECT_EQ(ReadBytes(to / "MyBattleTERRAIN.txt"), ReadBytes(from / "MyBattleTERRAIN.txt"));
    EXPECT_EQ(Record(to, "MyBattle"), Record(from, "MyBattle"));
    ASSERT_EQ(ReadJson(to / "SceneData.txt")["Items"].size(), 1u);

    // Loaded from the list on the other folder, on its own map, with every object.
    const json there = LoadedReport(to, "MyBattle"), here = LoadedReport(from, "MyBattle");
    ASSERT_TRUE(there.contains("sandbox")) << there.dump();
    EXPECT_EQ(there["scene"], "Scene_Sandbox");
    EXPECT_EQ(there["sandbox"]["items"], here["sandbox"]["items"]);
    EXPECT_EQ(there["sandbox"]["soldiers"], here["sandbox"]["soldiers"]);
    EXPECT_GT(there["sandbox"]["soldiers"]["ally"].get<int>() + there["sandbox"]["soldiers"]["enemy"].get<int>(), 0);
}

TEST_F(Sharing, ANameAlreadyThereIsReplacedOnlyWhenAskedFor) {
    const fs::path file = dir / "MyBattle.vexilla";
    ASSERT_EQ(Export("MyBattle", file).exitCode, 0);
    ASSERT_EQ(Import(file).exitCode, 0);
    // The other folder's own "MyBattle" differs (here: an empty scene).
    std::ofstream(to / "Saves/MyBattle.txt") << "{\"Items\":[]}";
    const auto before = Tree(to);
    const vxtest::RunResult again = Import(file);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("already there"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--replace"), std::string::npos) << again.err;
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1);
    EXPECT_EQ(Tree(to), before);

    const vxtest::RunResult replaced = Import(file, "--replace");
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(ReadBytes(to / "Saves/MyBattle.txt"), ReadBytes(from / "Saves/MyBattle.txt"));
    EXPECT_EQ(ReadJson(to / "SceneData.txt")["Items"].size(), 1u);
}

// Every damaged or hostile file: one line naming the problem, exit 2, and the data folder as it
// was (a scene of the same name already there is left alone too).
TEST_F(Sharing, DamagedAndHostileFilesAreRefusedWithOneLineAndChangeNothing) {
    const fs::path good = dir / "good.vexilla";
    ASSERT_EQ(Export("MyBattle", good).exitCode, 0);
    ASSERT_EQ(Import(good).exitCode, 0);
    const std::string items = ReadBytes(from / "Saves/MyBattle.txt");
    const std::string terrain = ReadBytes(from / "MyBattleTERRAIN.txt");
    const std::string record = "{\"Items\":[" + Record(from, "MyBattle").dump() + "]}";
    auto scene = [](const std::string& index, const std::string& items, const std::string* terrain = nullptr,
                    const char* kind = "scene") {
        vx::Bundle b;
        b.kind = kind;
        b.parts.push_back({"index.txt", Of(index)});
        b.parts.push_back({"items.txt", Of(items)});
        if (terrain != nullptr) b.parts.push_back({"terrain.txt", Of(*terrain)});
        Bytes out;
        EXPECT_TRUE(vx::WriteBundle(b, out));
        return out;
    };
    auto renamed = [&](const std::string& name) {
        json r = Record(from, "MyBattle");
        r["_NameOfSave"] = name;
        return "{\"Items\":[" + r.dump() + "]}";
    };
    Bytes cut = Of(ReadBytes(good));
    cut.resize(cut.size() - 9);
    Bytes flipped = Of(ReadBytes(good));
    flipped[flipped.size() / 2] ^= 0x10;
    std::string badTerrain = terrain;
    badTerrain[badTerrain.size() / 2] ^= 0x55;
    json weather = Record(from, "MyBattle");
    weather["_RainLevel"] = 99;
    json otherMap = Record(from, "MyBattle");
    otherMap["_SceneToLoad"] = "Scene_Menu";
    const std::string badItems = "{\"Items\":[{\"_IndexOfSandboxItem\":100000,\"_PositionX\":0.0,\"_PositionY\":0.0,"
                                 "\"_PositionZ\":0.0,\"_ScaleX\":1.0,\"_ScaleY\":1.0,\"_ScaleZ\":1.0,\"_RotationX\":0.0,"
                                 "\"_RotationY\":0.0,\"_RotationZ\":0.0,\"_Faction\":2,\"_CheckpointText\":\"\"}]}";

    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"plain text", Of("{\"Items\":[]}")},
        {"gzip cut short", cut},
        {"a flipped bit", flipped},
        {"another version", Raw().Text("VXBUNDLE").U32(7).Name("scene").U32(0).Gzip()},
        {"a huge part size", Raw().Text("VXBUNDLE").U32(1).Name("scene").U32(1).Name("items.txt").U32(0xFFFFFF00u).Gzip()},
        {"a traversal part name", Raw().Text("VXBUNDLE").U32(1).Name("scene").U32(1).Name("../../x.txt").U32(0).Gzip()},
        {"a traversal scene name", scene(renamed("../../../tmp/evil"), items)},
        {"an absolute scene name", scene(renamed("/etc/cron.d/x"), items)},
        {"a device name", scene(renamed("con"), items)},
        {"a control character", scene(renamed("My\nBattle"), items)},
        {"a name of 10,000 characters", scene(renamed(std::string(10000, 'a')), items)},
        {"an unknown map", scene("{\"Items\":[" + otherMap.dump() + "]}", items)},
        {"weather out of range", scene("{\"Items\":[" + weather.dump() + "]}", items)},
        {"two index records", scene("{\"Items\":[" + Record(from, "MyBattle").dump() + ", " + Record(from, "MyBattle").dump() + "]}", items)},
        {"items of no catalogue entry", scene(renamed("Other"), badItems)},
        {"items that are no JSON", scene(renamed("Other"), "{\"Items\":[{")},
        {"a damaged terrain", scene(renamed("Other"), items, &badTerrain)},
        {"no index", Raw().Text("VXBUNDLE").U32(1).Name("scene").U32(1).Name("items.txt").U32(2).Text("{}").Gzip()},
        {"another kind", scene(renamed("Other"), items, nullptr, "spreadsheet")},
    };
    const auto before = Tree(to);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "hostile.vexilla";
        WriteBytes(file, c.file);
        const vxtest::RunResult r = Import(file, "--replace");
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("--import: "), std::string::npos) << r.err;
        EXPECT_EQ(Tree(to), before) << r.err;
        EXPECT_FALSE(fs::exists(dir / "tmp")) << r.err;
    }
    // Not a file, and a file too large to be one (sparse: no disk used).
    const fs::path big = dir / "big.vexilla";
    std::ofstream(big).close();
    fs::resize_file(big, uintmax_t(40) << 20);
    for (const fs::path& p : {dir, big, dir / "missing.vexilla"}) {
        const vxtest::RunResult r = Import(p);
        EXPECT_EQ(r.exitCode, 2) << p;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Tree(to), before);
    }
}

TEST_F(Sharing, BadExportsAndOptionsAreOneLineAndExitTwo) {
    const std::string cases[] = {
        "--export Missing '" + (dir / "x.vexilla").string() + "'",
        "--export '../Saves/MyBattle' '" + (dir / "x.vexilla").string() + "'",
        "--export MyBattle '" + (dir / "no/such/folder/x.vexilla").string() + "'",
        "--export-replay replay-999999 '" + (dir / "x.vexilla").string() + "'",
        "--export MyBattle",
        "--import",
        "--replace",
        "--import a --export b c",
    };
    for (const std::string& args : cases) {
        const vxtest::RunResult r = Vexilla(from, args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "x.vexilla"));
}

TEST_F(Sharing, AReplayTravelsTheSameWayAndKeepsItsName) {
    ASSERT_TRUE(fs::exists(from / "Replays/replay-000001.json"));
    const fs::path file = dir / "battle.vexilla";
    const vxtest::RunResult e = Vexilla(from, "--export-replay replay-000001 '" + file.string() + "'");
    ASSERT_EQ(e.exitCode, 0) << e.err;
    const vxtest::RunResult i = Import(file);
    ASSERT_EQ(i.exitCode, 0) << i.err;
    EXPECT_EQ(ReadBytes(to / "Replays/Shared/replay-000001.json"), ReadBytes(from / "Replays/replay-000001.json"));
    // A damaged replay inside a good bundle is refused like a damaged replay file.
    vx::Bundle b{"replay", {{"mine.json", Of("{\"format\": \"vexilla-replay\", \"version\": 1}")}}};
    Bytes bad;
    ASSERT_TRUE(vx::WriteBundle(b, bad));
    WriteBytes(dir / "bad.vexilla", bad);
    const auto before = Tree(to);
    const vxtest::RunResult r = Import(dir / "bad.vexilla");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("mine.json"), std::string::npos) << r.err;
    EXPECT_EQ(Tree(to), before);
}

// In the game: a file dropped on the sandbox joins the list and loads; one whose name is
// already there asks, and "no" keeps the folder's own, "yes" replaces it.
TEST_F(Sharing, AFileDroppedOnTheSandboxJoinsTheListAndAClashAsks) {
    const fs::path mine = dir / "MyBattle.vexilla", other = dir / "Reloaded.vexilla";
    ASSERT_EQ(Export("MyBattle", mine).exitCode, 0);
    ASSERT_EQ(Export("Reloaded", other).exitCode, 0);
    fs::create_directories(to / "Saves");
    std::ofstream(to / "Saves/MyBattle.txt") << "{\"Items\":[]}";
    const std::string own = ReadBytes(to / "Saves/MyBattle.txt");
    auto play = [&](const std::string& events) {
        const fs::path script = Write("drop.json", "[" + events + "]");
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const vxtest::RunResult r = Vexilla(to, "--headless --scene Scene_SandboxCoast --script '" + script.string() +
                                                    "' --report '" + report.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadJson(report);
    };
    auto drop = [](double at, const fs::path& file) {
        return "{\"at\": " + std::to_string(at) + ", \"drop_file\": " + json(file.string()).dump() + "}, ";
    };

    // A new name: imported at once, and it loads with every object.
    const json loaded = play(drop(1.5, other) + R"({"at": 2.0, "click": "LoadButton"}, {"at": 2.3, "click": "SaveEntry_Reloaded"},
                              {"at": 6.0, "quit": true})");
    const json expected = LoadedReport(from, "Reloaded");
    EXPECT_EQ(loaded["scene"], "Scene_Sandbox");
    EXPECT_EQ(loaded["sandbox"]["soldiers"], expected["sandbox"]["soldiers"]);
    EXPECT_EQ(loaded["sandbox"]["items"], expected["sandbox"]["items"]);
    EXPECT_EQ(ReadBytes(to / "Saves/Reloaded.txt"), ReadBytes(from / "Saves/Reloaded.txt"));

    // A name already there: the question comes (its buttons are on the screen), "no" changes nothing.
    const auto before = Tree(to);
    play(drop(1.5, mine) + R"({"at": 2.0, "click": "ImportReplaceNotAcceptButton"}, {"at": 2.5, "quit": true})");
    EXPECT_EQ(Tree(to), before);
    EXPECT_EQ(ReadBytes(to / "Saves/MyBattle.txt"), own);
    // and "yes" replaces it, with its terrain.
    play(drop(1.5, mine) + R"({"at": 2.0, "click": "ImportReplaceAcceptButton"}, {"at": 2.5, "quit": true})");
    EXPECT_EQ(ReadBytes(to / "Saves/MyBattle.txt"), ReadBytes(from / "Saves/MyBattle.txt"));
    EXPECT_EQ(ReadBytes(to / "MyBattleTERRAIN.txt"), ReadBytes(from / "MyBattleTERRAIN.txt"));
    EXPECT_EQ(Record(to, "MyBattle"), Record(from, "MyBattle"));
}

// The save list's export entry writes the scene to the exports folder of the data folder.
TEST_F(Sharing, TheSaveListsExportEntryWritesToTheExportsFolder) {
    const fs::path script = Write("export.json", R"([{"at": 1.5, "click": "LoadButton"}, {"at": 1.8, "click": "ExportEntry_MyBattle"},
                                                    {"at": 2.2, "quit": true}])");
    const vxtest::RunResult r = Vexilla(from, "--headless --scene Scene_Sandbox --script '" + script.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path exported = from / "Exports/MyBattle.vexilla";
    ASSERT_TRUE(fs::exists(exported));
    ASSERT_EQ(Import(exported).exitCode, 0);
    EXPECT_EQ(ReadBytes(to / "Saves/MyBattle.txt"), ReadBytes(from / "Saves/MyBattle.txt"));
    EXPECT_EQ(ReadBytes(to / "MyBattleTERRAIN.txt"), ReadBytes(from / "MyBattleTERRAIN.txt"));
}

}  // namespace
