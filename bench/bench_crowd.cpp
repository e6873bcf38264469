// BM_CrowdOnly/N: the battle's agents on the crowd alone - the same two armies, agent settings,
// mesh and walking pattern as BM_BattleFrame, without any game logic: each agent re-plans every
// 15 to 24 frames toward its opposite number once that one is within sight (everyone, once the
// orders to attack are given), a melee agent stops within reach (speed 0.1, as a fighting
// soldier), an archer stops as soon as its opposite number is within shooting range.
// One iteration is one frame of 1/60 s; the run covers the armies facing, closing and engaged.

#include "bench/BattleLayout.h"
#include "bench/BenchUtil.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 8.0f;
constexpr float kReach = 3.0f;
// Frames of the orders, counted like BM_BattleFrame's (after its 40 untimed frames).
constexpr int64_t kOffenseFrame = 60 - 40;
constexpr int64_t kAttackFrame = 90 - 40;

struct Walker {
    vx::NavMeshAgent* agent = nullptr;
    int partner = -1;
    int period = 20;
    float range = bench::kMeleeRange;
    bool archer = false;
};

void BM_CrowdOnly(benchmark::State& state) {
    const size_t heapBefore = bench::HeapInUse();
    bench::LayoutSettings layout;
    layout.perSide = static_cast<int>(state.range(0));
    const std::vector<bench::LayoutSoldier> armies = bench::MakeArmies(layout);

    vx::Scene scene("crowd-bench");
    scene.MakeCurrent();
    bench::BuildFlatField(scene, bench::MapSizeFor(layout));
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> period(15, 24);
    std::vector<Walker> walkers(armies.size());
    const int n = layout.perSide;
    for (size_t i = 0; i < armies.size(); ++i) {
        vx::GameObject* o = scene.CreateObject("Agent");
        o->GetTransform().SetPosition(armies[i].position);
        o->GetTransform().SetRotation(vx::Euler(0.0f, armies[i].yaw, 0.0f));
        Walker& w = walkers[i];
        w.agent = o->AddComponent<vx::NavMeshAgent>();
        bench::ConfigureSoldierAgent(*w.agent, kSpeed);
        w.partner = static_cast<int>(i < static_cast<size_t>(n) ? i + n : i - n);
        w.period = period(rng);
        w.archer = armies[i].archer;
        w.range = w.archer ? bench::kArcherRange : bench::kMeleeRange;
    }
    scene.Step(kFrame);
    size_t peakHeap = bench::HeapInUse();

    vx::NavSystem& nav = *scene.GetSystem<vx::NavSystem>();
    const double crowdBefore = nav.GetCrowdStats().totalSeconds;
    const int64_t updatesBefore = nav.GetCrowdStats().updates;
    int64_t frame = 0;
    double standingSum = 0.0;
    for (auto _ : state) {
        ++frame;
        // The battle's orders: the enemy goes on the offensive at 1.0 s, the player's side
        // attacks at 1.5 s; from then on everyone walks to its opposite number wherever it is.
        if (frame == kOffenseFrame || frame == kAttackFrame)
            for (size_t i = 0; i < walkers.size(); ++i)
                if ((i >= static_cast<size_t>(n)) == (frame == kOffenseFrame)) walkers[i].range = 1e9f;
        for (Walker& w : walkers) {
            if (frame % w.period != 0) continue;
            const vx::Vec3 me = w.agent->GetTransform().GetPosition();
            const vx::Vec3 target = walkers[static_cast<size_t>(w.partner)].agent->GetTransform().GetPosition();
            const float d = vx::Distance(me, target);
            if (d >= w.range) continue;
            const bool stand = (w.archer && d < bench::kArcherRange) || d < kReach;
            w.agent->SetSpeed(stand ? 0.1f : kSpeed);
            if (w.archer && stand) w.agent->SetVelocity(vx::Vec3(0.0f));
            else w.agent->SetDestination(target);
        }
        scene.Step(kFrame);
        standingSum += nav.GetCrowdStats().standing;
        if (frame % 60 == 0) peakHeap = std::max(peakHeap, bench::HeapInUse());
    }
    const vx::NavSystem::CrowdStats& cs = nav.GetCrowdStats();
    const double updates = static_cast<double>(cs.updates - updatesBefore);
    const double crowdMs = updates > 0 ? (cs.totalSeconds - crowdBefore) * 1e3 / updates : 0.0;
    const double soldiers = static_cast<double>(walkers.size());
    state.counters["crowd_ms"] = crowdMs;
    state.counters["crowd_us_per_agent"] = crowdMs * 1e3 / soldiers;
    state.counters["peak_bytes_per_agent"] = static_cast<double>(peakHeap - heapBefore) / soldiers;
    state.counters["agents_on_mesh"] = cs.agents;
    state.counters["standing_share"] = standingSum / static_cast<double>(frame) / soldiers;
    // How far the fight has come: agents within reach of their opposite numbers at the end.
    int inReach = 0;
    for (const Walker& w : walkers)
        inReach += vx::Distance(w.agent->GetTransform().GetPosition(),
                                walkers[static_cast<size_t>(w.partner)].agent->GetTransform().GetPosition()) < kReach + 0.5f;
    state.counters["in_reach_share"] = inReach / soldiers;
}

}  // namespace

BENCHMARK(BM_CrowdOnly)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();
