// BM_TargetSearch/N and BM_FullScan/N: the twice-a-second target search of one soldier over
// the opposing side of N soldiers, through the side's index and by scanning the whole list.
// Both run the same searches in the same order on the same battle (the armies a few paces
// apart, part of each side already in a fight); one iteration is one soldier's search. The
// index is rebuilt as often as the game rebuilds it: once per frame, i.e. after every N/30
// searches (each soldier searches every 0.5 s, 30 frames at 60 frames per second).

#include "bench/BattleLayout.h"
#include "game/battle/TargetGrid.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using battle::EntryState;

struct SearchWorld {
    std::vector<vx::Vec3> searchers;
    std::vector<float> ranges;
    std::vector<vx::Vec3> enemies;
    std::vector<uint8_t> alive;
    std::vector<uint8_t> startFighting;  // the fight states every round starts from
    std::vector<uint8_t> fighting;
    std::vector<int32_t> partner;
    std::vector<float> partnerDistance;

    explicit SearchWorld(int perSide) {
        bench::LayoutSettings s;
        s.perSide = perSide;
        s.gap = 10.0f;
        std::mt19937 rng(12345);
        std::bernoulli_distribution engaged(0.4);
        for (const bench::LayoutSoldier& so : bench::MakeArmies(s)) {
            if (so.ally) {
                searchers.push_back(so.position);
                ranges.push_back(so.archer ? bench::kArcherRange : bench::kMeleeRange);
            } else {
                enemies.push_back(so.position);
                alive.push_back(1);
                startFighting.push_back(engaged(rng) ? 1 : 0);
            }
        }
        partner.assign(enemies.size(), -1);
        partnerDistance.assign(enemies.size(), 0.0f);
        Reset();
    }
    void Reset() { fighting = startFighting; }
    EntryState State(size_t i) const { return fighting[i] ? EntryState::Engaged : EntryState::Free; }
    void Pair(size_t i, int32_t who, float d) {
        partner[i] = who;
        partnerDistance[i] = d;
        fighting[i] = 1;
    }
};

void BuildIndex(battle::TargetGrid& grid, const SearchWorld& w) {
    std::vector<uint8_t> hint(w.enemies.size());
    for (size_t i = 0; i < hint.size(); ++i) hint[i] = w.fighting[i] ? 0 : 1;
    grid.Build(w.enemies.data(), w.alive.data(), hint.data(), w.enemies.size());
}

size_t SearchesPerFrame(size_t perSide) { return std::max<size_t>(1, perSide / 30); }

void BM_TargetSearch(benchmark::State& state) {
    SearchWorld w(static_cast<int>(state.range(0)));
    battle::TargetGrid grid;
    BuildIndex(grid, w);
    const size_t n = w.searchers.size(), perFrame = SearchesPerFrame(n);
    size_t next = 0, found = 0;
    uint64_t visits = 0;
    for (auto _ : state) {
        const int32_t who = static_cast<int32_t>(next);
        const battle::SearchResult r = grid.Search(
            w.searchers[next], w.ranges[next], [&](size_t i) { return w.State(i); },
            [&](size_t i, float d) { w.Pair(i, who, d); });
        found += r.slot >= 0;
        visits += grid.GetLastVisits();
        benchmark::DoNotOptimize(r);
        if (++next == n) {  // a new round starts from the same fight states
            next = 0;
            w.Reset();
            BuildIndex(grid, w);
        } else if (next % perFrame == 0) {
            BuildIndex(grid, w);  // a new frame: positions are read again
        }
    }
    state.counters["found_share"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
    state.counters["visits"] = benchmark::Counter(static_cast<double>(visits) / state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_FullScan(benchmark::State& state) {
    SearchWorld w(static_cast<int>(state.range(0)));
    const size_t n = w.searchers.size();
    size_t next = 0, found = 0;
    for (auto _ : state) {
        const int32_t who = static_cast<int32_t>(next);
        const battle::SearchResult r = battle::FullScanSearch(
            w.enemies.data(), w.alive.data(), w.enemies.size(), w.searchers[next], w.ranges[next],
            [&](size_t i) { return w.State(i); }, [&](size_t i, float d) { w.Pair(i, who, d); });
        found += r.slot >= 0;
        benchmark::DoNotOptimize(r);
        if (++next == n) {
            next = 0;
            w.Reset();
        }
    }
    state.counters["found_share"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TargetSearch)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullScan)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
