// BM_BattleSetup/N: setting up a battle of N soldiers a side exactly as vexilla-sim does it - the
// content, the battle scene, every soldier placed on the ground through its unit record, the
// frames until the battle starts (0.5 s in: registration, then the group fill of the start).
// One iteration is one whole setup; its figures are wall seconds.
//
// Counters: place_s (content, scene and placement, before the first frame of the soldiers),
// first_frame_ms (their first frame: every soldier's first update), start_frame_ms (the frame that
// starts the battle), setup_s (the three together), soldiers (placed).

#include "apps/vexilla-sim/Scenario.h"
#include "apps/vexilla-sim/SimRunner.h"
#include "bench/BattleLayout.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// The benchmarks' layout as scenario blocks: per side a block of melee in front of a block of
// archers (a quarter of the side), facing the other side across the gap.
sim::Scenario SetupScenario(int perSide) {
    bench::LayoutSettings layout;
    layout.perSide = perSide;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(2.0 * perSide))));
    const int ranks = (perSide + columns - 1) / columns;
    const int archerRanks = std::max(1, static_cast<int>(std::lround(ranks * layout.archerShare)));
    const int meleeRanks = std::max(1, ranks - archerRanks);
    sim::Scenario s;
    s.mapSize = bench::MapSizeFor(layout);
    s.maxSeconds = 0.55f;  // a few frames past the start
    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;
        const float front = layout.gap * 0.5f;
        sim::SoldierBlock melee;
        melee.side = side == 0 ? sim::Side::Ally : sim::Side::Enemy;
        melee.unit = "Peasant";
        melee.columns = columns;
        melee.rows = meleeRanks;
        melee.spacing = layout.spacing;
        melee.yaw = side == 0 ? 90.0f : -90.0f;
        melee.x = dir * (front + 0.5f * static_cast<float>(meleeRanks - 1) * layout.spacing);
        sim::SoldierBlock archers = melee;
        archers.unit = "Archer";
        archers.rows = archerRanks;
        archers.x = dir * (front + (static_cast<float>(meleeRanks) + 0.5f * static_cast<float>(archerRanks - 1)) *
                                       layout.spacing);
        s.soldiers.push_back(melee);
        s.soldiers.push_back(archers);
    }
    return s;
}

void BM_BattleSetup(benchmark::State& state) {
    const sim::Scenario scenario = SetupScenario(static_cast<int>(state.range(0)));
    sim::SimResult r;
    double place = 0.0, first = 0.0, start = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        std::string error;
        if (!sim::RunBattle(scenario, 7, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        place += r.placeSeconds;
        first += r.firstFrameSeconds;
        start += r.startFrameSeconds;
        ++runs;
    }
    const double n = static_cast<double>(std::max<int64_t>(runs, 1));
    state.counters["place_s"] = place / n;
    state.counters["first_frame_ms"] = first * 1e3 / n;
    state.counters["start_frame_ms"] = start * 1e3 / n;
    state.counters["setup_s"] = (place + first + start) / n;
    state.counters["soldiers"] = r.allyStart + r.enemyStart;
}

}  // namespace

BENCHMARK(BM_BattleSetup)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
