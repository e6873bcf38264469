// BM_BattleFrame/N: a running battle of N soldiers a side, stepped frame by frame headless as
// vexilla-sim steps it: the battle scene on a flat field, the two armies of BattleLayout (melee
// in front, archers behind) placed 0.1 s in and facing each other, the battle started 0.5 s in, the enemy sent on
// the offensive at 1.0 s and the player's side at 1.5 s, so the timed frames cover the armies
// facing, closing and engaged. One iteration is one frame of 1/60 s.
//
// Counters: frame_ms and us_per_soldier (whole frames), crowd_ms (the navigation crowd update
// inside them), game_ms (everything else: soldiers, searches, physics, animation, scheduler),
// peak_bytes_per_soldier (heap growth from the empty scene, after its first frames, to the
// run's peak, per soldier),
// start_frame_ms (the untimed frame in which the battle starts and groups are formed).
//
// Threads: VEXILLA_THREADS (unset: one per core; 1: everything on the calling thread).
//
// BM_RenderPrepare/N: the same battle 2 s after the warm-up; one iteration steps a frame
// (untimed) and prepares its drawing with no display - culling, instance buffers and shadow
// casters for a strategy view of the whole field (Renderer::PrepareFrame). Counters: prepare_ms,
// instances, shadow_casters, batches, quality, first_prepare_ms (the untimed first preparation,
// which takes every renderer into the renderer's groups).
//
// BM_BattleFrameLate/N: the same battle with 25 s more untimed first, so that the timed frames
// show the end of the fighting with most of the fallen lying on the field (us_per_soldier and
// peak_bytes_per_soldier still count the soldiers the battle started with).

#include "bench/BattleLayout.h"
#include "bench/BenchUtil.h"
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Parallel.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildEnemyFormation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 40;  // registration and the battle start, untimed
constexpr int kLateFrames = 1500;  // 25 s more, untimed, for the late battle

const Ranks* Unit(Army* army, const char* rankName) {
    GlobalEnums::Rank rank;
    if (!army || !RankFromName(rankName, rank)) return nullptr;
    const size_t r = static_cast<size_t>(rank);
    return r < army->_AllRanks.size() ? army->_AllRanks[r] : nullptr;
}

// What the timed iterations measure: whole frames, or the render preparation of each frame.
enum class Timed { Frames, RenderPrepare };

// One benchmark run of the battle: `untimed` frames after the warm-up, then the timed ones.
void RunBattle(benchmark::State& state, int untimed, Timed timed = Timed::Frames) {
    std::string error;
    vx::Log::SetQuiet(true);
    if (!content::RegisterContent(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ArmyData& armies = ArmyData::Default();
    Army* romans = armies.FindArmy(ArmyData::kRomans);
    Army* barbarians = armies.FindArmy(ArmyData::kBarbarians);
    const Ranks* allyMelee = Unit(romans, "Peasant");
    const Ranks* allyArcher = Unit(romans, "Archer");
    const Ranks* enemyMelee = Unit(barbarians, "Peasant");
    const Ranks* enemyArcher = Unit(barbarians, "Archer");
    if (!allyMelee || !allyArcher || !enemyMelee || !enemyArcher) {
        state.SkipWithError("content: the armies lack their melee or archer units");
        return;
    }

    char dirPattern[] = "/tmp/vexilla-bench-XXXXXX";
    const char* dir = mkdtemp(dirPattern);
    if (!dir) {
        state.SkipWithError("cannot create a temporary data directory");
        return;
    }
    vx::DataDirectory::SetCurrentRoot(dir);
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_DifficultyMultiplier = 1.0f;
    SavedValues::_SetArmy = romans;
    SavedValues::_Faction = 0;
    vx::Random::Seed(2024);

    bench::LayoutSettings layout;
    layout.perSide = static_cast<int>(state.range(0));
    const std::vector<bench::LayoutSoldier> soldiers = bench::MakeArmies(layout);
    double crowdMs = 0.0, frameMs = 0.0;
    size_t heapBase = 0, heapPeak = 0;
    {
        vx::Scene scene(content::kBattlePlainsScene);
        scene.MakeCurrent();
        content::BattleSceneOptions options;
        options.mapSize = bench::MapSizeFor(layout);
        options.hillHeight = 0.0f;
        content::BuildBattleScene(scene, options);
        scene.GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        vx::AudioMixer::Main().SetMixSamples(false);  // nobody listens to a headless battle
        GameController* hub = GameController::_I.Get();
        ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
        BuildEnemyFormation* builder = hub ? hub->_BuildEnemyFormation.Get() : nullptr;
        if (!modes || !builder || !hub->_Ally || !hub->_Enemy) {
            state.SkipWithError("content: the battle scene is missing its controllers");
            return;
        }
        // As vexilla-sim: the scene's own first frames (its controllers start, the enemy army
        // builder replaces placed enemies at 0.06 s) run on the empty field, the soldiers come at
        // 0.1 s. The heap is counted from there: what the soldiers add.
        while (scene.GetTime().time < 0.1 - 1e-6) scene.Step(kFrame);
        heapBase = bench::HeapInUse();
        for (const bench::LayoutSoldier& s : soldiers) {
            const vx::Quat rot = vx::Euler(0.0f, s.yaw, 0.0f);
            const int index = static_cast<int>(&s - soldiers.data());
            if (s.ally) {
                if (Soldier* made = modes->CreateSoldierAt(s.archer ? *allyArcher : *allyMelee, s.position, index, 0,
                                                           nullptr))
                    made->GetTransform().SetRotation(rot);
            } else {
                builder->createEnemySoldier(s.archer ? *enemyArcher : *enemyMelee, s.position, rot);
            }
        }

        bool started = false, enemyOrdered = false, allyOrdered = false;
        auto frame = [&] {
            const double now = scene.GetTime().time;
            if (!started && now >= 0.5) {
                modes->StartBattle();
                started = true;
            }
            if (!enemyOrdered && now >= 1.0) {
                if (BattleCommands* c = hub->_Enemy->_BattleCommands.Get()) c->SetEnemyOffense();
                enemyOrdered = true;
            }
            if (!allyOrdered && now >= 1.5) {
                if (BattleCommands* c = hub->_Ally->_BattleCommands.Get()) c->SetCommandOffensiveUserEvent();
                allyOrdered = true;
            }
            scene.Step(kFrame);
        };
        double startMs = 0.0;  // the frame that starts the battle (groups are formed in it)
        for (int i = 0; i < kWarmupFrames; ++i) {
            const bool starting = !started;
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            if (starting && started)
                startMs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
        }
        state.counters["start_frame_ms"] = startMs;
        heapPeak = bench::HeapInUse();

        for (int i = 0; i < untimed; ++i) frame();
        heapPeak = std::max(heapPeak, bench::HeapInUse());

        vx::NavSystem& nav = scene.GetOrCreateSystem<vx::NavSystem>();
        const vx::NavSystem::CrowdStats before = nav.GetCrowdStats();
        int64_t frames = 0;
        // For the render preparation: a strategy view of the whole field from behind the
        // player's lines, at the quality level the game starts at.
        vx::Renderer* renderer = scene.GetSystem<vx::Renderer>();
        vx::RenderStats prepared;
        double prepareMs = 0.0;
        if (timed == Timed::RenderPrepare) {
            vx::Camera* camera = vx::Camera::Main();
            if (!camera || !renderer) {
                state.SkipWithError("the battle scene has no main camera or renderer");
                return;
            }
            const float size = bench::MapSizeFor(layout);
            camera->GetTransform().SetPosition(vx::Vec3(-0.55f * size, 0.3f * size, 0.0f));
            camera->GetTransform().SetRotation(vx::Euler(35.0f, 90.0f, 0.0f));
            // The first preparation takes every renderer into the renderer's groups (as the
            // game's first drawn frame does): counted on its own, untimed.
            const auto t0 = std::chrono::steady_clock::now();
            renderer->PrepareFrame();
            state.counters["first_prepare_ms"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            frame();
            ++frames;
            if (timed == Timed::RenderPrepare) {
                const auto t0 = std::chrono::steady_clock::now();
                prepared = renderer->PrepareFrame();
                const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                state.SetIterationTime(secs);
                prepareMs += secs * 1e3;
            } else if (frames % 60 == 0) {
                heapPeak = std::max(heapPeak, bench::HeapInUse());
            }
        }
        if (timed == Timed::RenderPrepare) {
            state.counters["prepare_ms"] = prepareMs / static_cast<double>(std::max<int64_t>(frames, 1));
            state.counters["instances"] = prepared.instances;
            state.counters["shadow_casters"] = prepared.shadowCasters;
            state.counters["batches"] = prepared.drawCalls;
            state.counters["threads"] = vx::WorkerCount();
            state.counters["quality"] = vx::QualitySettings::GetQualityLevel();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const vx::NavSystem::CrowdStats& after = nav.GetCrowdStats();
        frameMs = wall * 1e3 / static_cast<double>(std::max<int64_t>(frames, 1));
        crowdMs = (after.totalSeconds - before.totalSeconds) * 1e3 /
                  static_cast<double>(std::max<int64_t>(after.updates - before.updates, 1));
        state.counters["ally_alive"] = static_cast<double>(hub->_Ally->_FactionSoldiers.size());
        state.counters["enemy_alive"] = static_cast<double>(hub->_Enemy->_FactionSoldiers.size());
    }
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    if (timed != Timed::Frames) return;
    const double count = static_cast<double>(soldiers.size());
    state.counters["frame_ms"] = frameMs;
    state.counters["us_per_soldier"] = frameMs * 1e3 / count;
    state.counters["crowd_ms"] = crowdMs;
    state.counters["game_ms"] = frameMs - crowdMs;
    state.counters["game_over_crowd"] = crowdMs > 0.0 ? (frameMs - crowdMs) / crowdMs : 0.0;
    state.counters["peak_bytes_per_soldier"] = static_cast<double>(heapPeak - heapBase) / count;
    state.counters["threads"] = vx::WorkerCount();
}

void BM_BattleFrame(benchmark::State& state) { RunBattle(state, 0); }

// The same battle 25 s later, most of the fallen lying on the field: what the dead cost.
void BM_BattleFrameLate(benchmark::State& state) { RunBattle(state, kLateFrames); }

// The render preparation of the same battle, 2 s on (the armies closing), with no display.
void BM_RenderPrepare(benchmark::State& state) { RunBattle(state, 120, Timed::RenderPrepare); }

}  // namespace

BENCHMARK(BM_BattleFrame)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BattleFrameLate)->Arg(1000)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPrepare)->Arg(1000)->Arg(5000)->Iterations(120)->Unit(benchmark::kMillisecond)->UseManualTime();
