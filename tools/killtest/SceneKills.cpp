#include "tools/killtest/SceneKills.h"

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/RunJournal.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/BattleReplay.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxFiles.h"
#include "game/sandbox/SandboxItem.h"
#include "game/terrain/TerrainFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace killtest {

namespace {

constexpr const char* kScene = "KillMe";
constexpr int kSoldiers = 6, kScenery = 6;

int Lost(const std::string& what) {
    std::fprintf(stderr, "killtest: LOST: %s\n", what.c_str());
    return 1;
}

std::string Shell(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Temporaries of atomic writes in a folder (".<name>.tmp-<pid>-<n>").
int Temporaries(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        n += name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
    }
    return n;
}

// A sandbox map as the game builds it, headless, past its start-up.
struct Map {
    std::unique_ptr<vx::Scene> scene;
    SandboxController* controller = nullptr;

    bool Open(std::string& error) {
        if (!content::RegisterContent(error)) return false;
        vx::SetWorkerCount(1);  // no threads of their own in the children
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        if (!scene->LoadNow("Scene_Sandbox")) {
            error = "the sandbox map does not load";
            return false;
        }
        for (int i = 0; i < 60; ++i) {
            vx::Input::State().BeginFrame({}, 1.0f / 60.0f);
            scene->Step(1.0f / 60.0f);
        }
        GameController* hub = GameController::_I.Get();
        controller = hub != nullptr ? hub->_SandboxController.Get() : nullptr;
        if (controller == nullptr) {
            error = "the sandbox map has no controller";
            return false;
        }
        return true;
    }
};

// ---- the sandbox scene ------------------------------------------------------------------------

// The map's ground says the generation in its first row of height samples (the height
// g / 65536, exact in a float); the rest of the ground stays as the map has it.
constexpr float kGenerationStep = 1.0f / 65536.0f;

void SetGroundGeneration(Map& m, int32_t g) {
    vx::Terrain* ground = m.scene->FindObjectOfType<vx::Terrain>();
    vx::TerrainData* data = ground != nullptr ? ground->GetTerrainData() : nullptr;
    if (data == nullptr) return;
    const int res = data->GetHeightmapResolution();
    data->SetHeights(0, 0, res, 1, std::vector<float>(size_t(res), float(g) * kGenerationStep));
}

// Every placed object and the camera say the generation: the objects' height, the camera's x.
void SetGeneration(Map& m, int32_t g) {
    for (Item* i : m.scene->FindObjectsOfType<Item>()) {
        vx::Vec3 p = i->GetTransform().GetPosition();
        i->GetTransform().SetPosition(vx::Vec3(p.x, float(g), p.z));
    }
    for (Soldier* s : m.scene->FindObjectsOfType<Soldier>()) {
        vx::Vec3 p = s->GetTransform().GetPosition();
        s->GetTransform().SetPosition(vx::Vec3(p.x, float(g), p.z));
    }
    if (vx::Camera* camera = m.controller->_RtsCamera.Get()) {
        vx::Vec3 p = camera->GetTransform().GetPosition();
        camera->GetTransform().SetPosition(vx::Vec3(float(g), p.y, p.z));
    }
    SetGroundGeneration(m, g);
}

// One save of generation g as the game makes it (the terrain first, then the scene's files).
bool SaveScene(Map& m, const vx::DataDirectory&, int32_t g) {
    SetGeneration(m, g);
    return m.controller->SaveSandboxLevel(kScene, false);
}

// The generations the three files hold, each read whole as the game reads it.
struct OnDisk {
    int32_t items = -1, index = -1, terrain = -1;
};

bool ReadScene(const vx::DataDirectory& data, OnDisk& out, std::string& problem) {
    std::string text;
    std::vector<ItemData> records;
    vx::Status st = data.Read(SandboxPaths::SaveFile(kScene), text);
    if (st) st = JsonHelper::FromJson(text, SandboxPaths::SaveFile(kScene), records);
    if (!st) {
        problem = "the item file does not read: " + st.error();
        return false;
    }
    if (records.size() != size_t(kSoldiers + kScenery)) {
        problem = "the item file holds " + std::to_string(records.size()) + " objects";
        return false;
    }
    out.items = int32_t(records.front()._PositionY);
    for (const ItemData& r : records)
        if (int32_t(r._PositionY) != out.items) {
            problem = "the item file mixes two saves";
            return false;
        }
    std::vector<SceneData> index;
    st = data.Read(SandboxPaths::kSceneDataFile, text);
    if (st) st = JsonHelper::FromJson(text, SandboxPaths::kSceneDataFile, index);
    if (!st || index.size() != 1 || index.front()._NameOfSave != kScene) {
        problem = "the list of saved battles does not read or lost the scene" + (st ? std::string() : ": " + st.error());
        return false;
    }
    out.index = int32_t(index.front()._CameraPositionX);
    Groundwright::TerrainFileData t;
    bool found = false;
    if (vx::Status ts = Groundwright::LoadTerrainFile(data, kScene, t, found); !ts || !found || t.terrains.size() != 1) {
        problem = "the terrain file does not read" + (ts ? std::string() : ": " + ts.error());
        return false;
    }
    const Groundwright::TerrainSaveData& ground = t.terrains.front();
    const int32_t columns = ground.heightDims[1];
    if (columns <= 0 || ground.heightMap.size() < size_t(columns)) {
        problem = "the terrain file holds no height grid";
        return false;
    }
    out.terrain = int32_t(std::lround(ground.heightMap[0] / kGenerationStep));
    for (int32_t x = 0; x < columns; ++x)
        if (ground.heightMap[size_t(x)] != float(out.terrain) * kGenerationStep) {
            problem = "the terrain file mixes two saves";
            return false;
        }
    return true;
}

// The game starts on the folder and loads the scene from its list with every object.
bool GameLoadsScene(const std::string& game, const fs::path& dir, std::string& problem) {
    const fs::path root = dir.parent_path();
    const fs::path script = root / "load.json", report = root / "report.json", log = root / "game.log";
    std::ofstream(script) << "[{\"at\": 1.5, \"click\": \"LoadButton\"}, {\"at\": 1.7, \"click\": \"SaveEntry_" << kScene
                          << "\"}, {\"at\": 4.0, \"quit\": true}]";
    fs::remove(report);
    const std::string cmd = Shell(game) + " --headless --scene Scene_Sandbox --data-dir " + Shell(dir.string()) +
                            " --script " + Shell(script.string()) + " --report " + Shell(report.string()) + " >" +
                            Shell(log.string()) + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "the game did not start or load (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                  "): " + Slurp(log).substr(0, 400);
        return false;
    }
    const std::string r = Slurp(report);
    const std::string soldiers = "\"soldiers\":{\"ally\":" + std::to_string(kSoldiers / 2) + ",\"enemy\":" +
                                 std::to_string(kSoldiers / 2) + "}";
    if (r.find(soldiers) == std::string::npos || r.find("\"items\":" + std::to_string(kScenery)) == std::string::npos) {
        const size_t at = r.find("\"sandbox\"");
        problem = "the game loaded another scene: " + r.substr(at == std::string::npos ? 0 : r.find("\"items\"", at), 200);
        return false;
    }
    if (Temporaries(dir) + Temporaries(dir / "Saves") != 0) {
        problem = "the game's start left a dead save's temporary";
        return false;
    }
    return true;
}

// Waits for a child saving forever, kills it at a random moment and returns the last
// generation it told of.
template <typename Save>
int KillOne(std::mt19937& rng, int maxDelayUs, int32_t known, Save save, int32_t& told, std::string& problem) {
    int fds[2];
    if (::pipe(fds) != 0) return Lost("no pipe");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) return Lost("no fork");
    if (child == 0) {
        ::close(fds[0]);
        for (int32_t g = known + 1;; ++g) {
            if (!save(g)) _exit(3);
            if (::write(fds[1], &g, sizeof g) != sizeof g) _exit(4);
        }
    }
    ::close(fds[1]);
    std::uniform_int_distribution<int> delay(0, maxDelayUs);
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    told = known;
    for (int32_t g; ::read(fds[0], &g, sizeof g) == sizeof g;) told = g;
    ::close(fds[0]);
    if (WIFEXITED(status)) {
        problem = "the child stopped by itself (exit " + std::to_string(WEXITSTATUS(status)) + ")";
        return 1;
    }
    return 0;
}

}  // namespace

int SandboxKills(const fs::path& dir, int kills, uint32_t seed, const std::string& game, int gameEvery, PathFigures& f) {
    vx::DataDirectory::SetCurrentRoot(dir);
    const vx::DataDirectory data(dir);
    Map m;
    std::string error;
    if (!m.Open(error)) return Lost("sandbox: " + error);
    // Both sides and scenery, placed as a load places them: the first soldier entry for
    // either side, the first scenery entries one each.
    int soldiers = 0, scenery = 0;
    const std::vector<const SandboxItem*>& catalogue = m.controller->_ListOfSandboxItem;
    int32_t soldierEntry = -1;
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i] != nullptr && catalogue[i]->IsSoldier()) {
            soldierEntry = int32_t(i);
            break;
        }
    auto place = [&](int32_t entry, int32_t faction, float x, float z) {
        ItemData r;
        r._IndexOfSandboxItem = entry;
        r._Faction = faction;
        r._PositionX = x;
        r._PositionZ = z;
        return m.controller->CreateFromRecord(r) != nullptr;
    };
    for (; soldierEntry >= 0 && soldiers < kSoldiers; ++soldiers)
        if (!place(soldierEntry, soldiers % 2, -30.0f + 6.0f * float(soldiers), 10.0f)) break;
    for (size_t i = 0; i < catalogue.size() && scenery < kScenery; ++i)
        if (catalogue[i] != nullptr && !catalogue[i]->IsSoldier() && place(int32_t(i), 2, -30.0f + 8.0f * float(scenery), 22.0f))
            ++scenery;
    if (soldiers != kSoldiers || scenery != kScenery) return Lost("sandbox: the catalogue lacks entries to place");
    // Kills land anywhere from the child's start to about three saves in.
    const auto first = std::chrono::steady_clock::now();
    if (!SaveScene(m, data, 1)) return Lost("sandbox: the first save failed");
    const int maxDelay = std::max(25000, int(3e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count()));

    std::mt19937 rng(seed);
    int32_t known = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= kills; ++k) {
        const std::string at = "sandbox kill " + std::to_string(k) + ": ";
        int32_t told = known;
        std::string problem;
        if (KillOne(rng, maxDelay, known, [&](int32_t g) { return SaveScene(m, data, g); }, told, problem) != 0)
            return Lost(at + problem);
        OnDisk d;
        if (!ReadScene(data, d, problem)) return Lost(at + problem);
        // Written in order - terrain, items, index - each file whole: the last save told of is
        // in all three, and the one it cut may have got into the first ones.
        if (!(told <= d.index && d.index <= d.items && d.items <= d.terrain && d.terrain <= told + 1))
            return Lost(at + "save " + std::to_string(told) + " was told, but the terrain holds save " + std::to_string(d.terrain) +
                        ", the items " + std::to_string(d.items) + " and the list " + std::to_string(d.index));
        if (d.terrain == told)
            ++f.keptOld;
        else
            ++f.keptNew;
        if (d.terrain != d.index) ++f.mixed;
        f.saves += told - known;
        // The next save is the one that was cut, made again (as a player saves again).
        known = told;
        if (Temporaries(dir) + Temporaries(dir / "Saves") > 0) ++f.temporariesLeft;
        if (!game.empty() && (k % gameEvery == 0 || k == kills)) {
            if (!GameLoadsScene(game, dir, problem)) return Lost(at + problem);
            ++f.gameStarts;
        } else {
            // What the map's start does: the dead child's temporaries go.
            for (const char* folder : {"", SandboxPaths::kSaves}) data.RemoveStaleTemporariesIn(folder);
            if (Temporaries(dir) + Temporaries(dir / "Saves") != 0) return Lost(at + "a dead save's temporary survived the next start");
        }
        ++f.kills;
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.scene.reset();
    return 0;
}

int ReplayKills(const fs::path& dir, int kills, uint32_t seed, const std::string& game, int gameEvery, PathFigures& f) {
    vx::DataDirectory::SetCurrentRoot(dir);
    const vx::DataDirectory data(dir);
    Map m;
    std::string error;
    if (!m.Open(error)) return Lost("replay: " + error);
    // A replay of generation g: its seed and frames say g, with g events.
    auto save = [&](int32_t g) {
        vx::RunJournal& j = vx::CurrentRunJournal();
        j = vx::RunJournal{};
        j.seed = uint64_t(g);
        j.scene = "Scene_Sandbox";
        j.frames = g;
        for (int32_t e = 0; e < 40 + g % 50; ++e)
            j.events.push_back("{\"at\": " + std::to_string(0.5 + e) + ", \"key_down\": \"Space\"}");
        return !SaveBattleReplay(*m.scene, true).empty();
    };
    const auto first = std::chrono::steady_clock::now();
    if (!save(1)) return Lost("replay: the first save failed");
    const int maxDelay = std::max(25000, int(3e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count()));
    const fs::path folder = dir / kReplayFolder;

    std::mt19937 rng(seed);
    int32_t known = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= kills; ++k) {
        const std::string at = "replay kill " + std::to_string(k) + ": ";
        int32_t told = known;
        std::string problem;
        if (KillOne(rng, maxDelay, known, save, told, problem) != 0) return Lost(at + problem);
        // Every replay kept reads whole and is the save of its number; the newest is the last
        // told or the next; the numbers run without a gap (a kill between a replay and the
        // removal of the oldest may leave more than 20, which the next whole save trims).
        std::vector<long> numbers;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name[0] == '.' || e.is_directory()) continue;
            Replay r;
            if (!ReadReplay(e.path().string(), r, problem)) return Lost(at + problem);
            const long n = std::stol(name.substr(7, 6));
            if (r.seed != uint64_t(n) || r.frames != n) return Lost(at + name + " holds save " + std::to_string(r.seed));
            numbers.push_back(n);
        }
        std::sort(numbers.begin(), numbers.end());
        if (numbers.empty()) return Lost(at + "no replay left");
        const long newest = numbers.back();
        if (newest != told && newest != told + 1)
            return Lost(at + "the newest replay is save " + std::to_string(newest) + ", " + std::to_string(told) + " was told");
        if (newest - numbers.front() + 1 != long(numbers.size()) || numbers.size() < std::min<size_t>(kReplaysKept, size_t(newest)))
            return Lost(at + std::to_string(numbers.size()) + " replays from " + std::to_string(numbers.front()));
        (newest == told ? f.keptOld : f.keptNew) += 1;
        if (numbers.size() > size_t(kReplaysKept)) ++f.mixed;
        f.saves += int(newest - known);
        known = int32_t(newest);
        if (Temporaries(folder) > 0) ++f.temporariesLeft;
        if (!game.empty() && (k % gameEvery == 0 || k == kills)) {
            // The game starts, and its own reader takes the newest replay (an export reads it whole).
            const fs::path log = dir.parent_path() / "game.log";
            char name[32];
            std::snprintf(name, sizeof name, "replay-%06ld", newest);
            const std::string cmd = Shell(game) + " --headless --frames 3 --data-dir " + Shell(dir.string()) + " >" +
                                    Shell(log.string()) + " 2>&1 && " + Shell(game) + " --data-dir " + Shell(dir.string()) +
                                    " --export-replay " + name + " " + Shell((dir.parent_path() / "r.vexilla").string()) +
                                    " >>" + Shell(log.string()) + " 2>&1";
            const int status = std::system(cmd.c_str());
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return Lost(at + "the game did not start or read the replay: " + Slurp(log).substr(0, 400));
            ++f.gameStarts;
        }
        // What the next replay does first: the dead child's temporaries go.
        data.RemoveStaleTemporariesIn(kReplayFolder);
        if (Temporaries(folder) != 0) return Lost(at + "a dead replay's temporary survived the next save");
        ++f.kills;
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.scene.reset();
    return 0;
}

}  // namespace killtest
