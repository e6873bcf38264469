// replay_bench: the replay viewer's timeline. A scrub back starts the battle over and steps up to
// the moment without drawing; this measures how fast that catching up goes (frames of battle
// per second of work) and how long one drawn frame of the viewer waits for it at most.
//
//   build/bench/replay_bench --benchmark_filter=BM_TimelineCatchUp
#include "apps/vexilla/GameHooks.h"
#include "apps/vexilla/ReplayViewer.h"
#include "content/Content.h"
#include "engine/app/Timeline.h"
#include "engine/core/Log.h"
#include "game/battle/BattleReplay.h"
#include "game/battle/FactionController.h"
#include "game/core/GameController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The skirmish scene (two armies drawn up, the battle on from the start) with no input, as a
// replay of `frames` frames.
std::unique_ptr<vx::Timeline> SkirmishTimeline(const vx::AppHooks& hooks, int64_t frames, const fs::path& dir) {
    Replay replay;
    replay.scene = "Scene_Battle_Skirmish";
    replay.frames = frames;
    replay.eventsJson = "[]";
    vx::TimelineRecording recording;
    std::string error;
    if (!MakeReplayRecording(replay, dir.string(), 0, hooks, recording, error)) return nullptr;
    return std::make_unique<vx::Timeline>(std::move(recording), hooks, nullptr);
}

// A scrub back from the end to frame `range(0)`: the start over and the steps up to it, in the
// viewer's bounded portions (counters: battle frames per second of work, soldiers standing at the moment).
void BM_TimelineCatchUp(benchmark::State& state) {
    std::string error;
    if (!content::RegisterContent(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    vx::Log::SetQuiet(true);
    const fs::path dir = fs::temp_directory_path() / "vexilla-replay-bench";
    const vx::AppHooks hooks = MakeGameHooks();
    const int64_t target = state.range(0);
    auto timeline = SkirmishTimeline(hooks, target + 60, dir);
    if (!timeline || !timeline->SeekToward(target + 60, target + 60, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t soldiers = 0;
    double worstPortion = 0.0;
    for (auto _ : state) {
        // Back to the moment, 64 frames at a time as a drawn frame of the viewer would.
        timeline->SeekToward(0, 0, error);
        while (timeline->Frame() < target) {
            const auto start = std::chrono::steady_clock::now();
            timeline->SeekToward(target, 64, error);
            worstPortion = std::max(worstPortion, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (const GameController* hub = GameController::_I.Get())
            soldiers = static_cast<int64_t>(hub->_Ally->_FactionSoldiers.size() + hub->_Enemy->_FactionSoldiers.size());
        timeline->SeekToward(target + 60, 60, error);
    }
    state.counters["battle_frames_per_s"] =
        benchmark::Counter(static_cast<double>(target) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["soldiers"] = static_cast<double>(soldiers);
    state.counters["worst_64_frames_ms"] = worstPortion * 1000.0;
    std::error_code ec;
    timeline.reset();
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_TimelineCatchUp)->Arg(600)->Arg(1800)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
