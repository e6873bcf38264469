// BM_CrowdOnly/N: the battle's agents on the crowd alone - the same two armies, agent settings,
// mesh and walking pattern as BM_BattleFrame, without any game logic: each agent re-plans every
// 15 to 24 frames toward its opposite number once that one is within sight (everyone, once the
// orders to attack are given), a melee agent stops within reach (speed 0.1, as a fighting
// soldier), an archer stops as soon as its opposite number is within shooting range.
// One iteration is one frame of 1/60 s; the run covers the armies facing, closing and engaged.
//
// BM_CrowdReference/N: the same agents, mesh and walking pattern on DetourCrowd as the library
// ships it - its default obstacle avoidance, every agent updated every frame, the same
// radius, height, speed, acceleration and neighbour range - as the yardstick of our crowd.

#include "bench/BattleLayout.h"
#include "bench/BenchUtil.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 8.0f;
constexpr float kReach = 3.0f;
// Frames of the orders, counted like BM_BattleFrame's (after its 6 frames of the empty field and
// 40 untimed ones).
constexpr int64_t kOffenseFrame = 60 - 46;
constexpr int64_t kAttackFrame = 90 - 46;

struct Walker {
    int partner = -1;
    int period = 20;
    float range = bench::kMeleeRange;
    bool archer = false;
};

// The armies' walkers and their pattern of orders; `Crowd` moves them:
//   Vec3 Position(i); void Go(i, target, speed); void Hold(i); void Step(); double Seconds();
//   int Standing().
struct Walkers {
    std::vector<bench::LayoutSoldier> armies;
    std::vector<Walker> walkers;
    int perSide = 0;

    explicit Walkers(int n) : perSide(n) {
        bench::LayoutSettings layout;
        layout.perSide = n;
        armies = bench::MakeArmies(layout);
        std::mt19937 rng(99);
        std::uniform_int_distribution<int> period(15, 24);
        walkers.resize(armies.size());
        for (size_t i = 0; i < armies.size(); ++i) {
            Walker& w = walkers[i];
            w.partner = static_cast<int>(i < static_cast<size_t>(n) ? i + n : i - n);
            w.period = period(rng);
            w.archer = armies[i].archer;
            w.range = w.archer ? bench::kArcherRange : bench::kMeleeRange;
        }
    }

    template <class Crowd>
    void Run(benchmark::State& state, Crowd& crowd) {
        int64_t frame = 0;
        double standingSum = 0.0;
        size_t peakHeap = bench::HeapInUse();
        for (auto _ : state) {
            ++frame;
            // The battle's orders: the enemy goes on the offensive at 1.0 s, the player's side
            // attacks at 1.5 s; from then on everyone walks to its opposite number wherever it is.
            if (frame == kOffenseFrame || frame == kAttackFrame)
                for (size_t i = 0; i < walkers.size(); ++i)
                    if ((i >= static_cast<size_t>(perSide)) == (frame == kOffenseFrame)) walkers[i].range = 1e9f;
            for (size_t i = 0; i < walkers.size(); ++i) {
                const Walker& w = walkers[i];
                if (frame % w.period != 0) continue;
                const vx::Vec3 me = crowd.Position(i);
                const vx::Vec3 target = crowd.Position(static_cast<size_t>(w.partner));
                const float d = vx::Distance(me, target);
                if (d >= w.range) continue;
                const bool stand = (w.archer && d < bench::kArcherRange) || d < kReach;
                if (w.archer && stand) crowd.Hold(i);
                else crowd.Go(i, target, stand ? 0.1f : kSpeed);
            }
            crowd.Step();
            standingSum += crowd.Standing();
            if (frame % 60 == 0) peakHeap = std::max(peakHeap, bench::HeapInUse());
        }
        const double soldiers = static_cast<double>(walkers.size());
        const double crowdMs = crowd.Seconds() * 1e3 / static_cast<double>(std::max<int64_t>(frame, 1));
        state.counters["crowd_ms"] = crowdMs;
        state.counters["crowd_us_per_agent"] = crowdMs * 1e3 / soldiers;
        state.counters["standing_share"] = standingSum / static_cast<double>(std::max<int64_t>(frame, 1)) / soldiers;
        state.counters["peak_heap_growth_per_agent"] = static_cast<double>(peakHeap) / soldiers;
        // How far the fight has come: agents within reach of their opposite numbers at the end.
        int inReach = 0;
        for (size_t i = 0; i < walkers.size(); ++i)
            inReach += vx::Distance(crowd.Position(i), crowd.Position(static_cast<size_t>(walkers[i].partner))) < kReach + 0.5f;
        state.counters["in_reach_share"] = inReach / soldiers;
    }
};

// Our crowd: NavMeshAgent components on scene objects, stepped by the scene's NavSystem.
struct AgentCrowd {
    vx::Scene& scene;
    vx::NavSystem& nav;
    std::vector<vx::NavMeshAgent*> agents;
    double before = 0.0;
    int64_t updatesBefore = 0;

    vx::Vec3 Position(size_t i) const { return agents[i]->GetTransform().GetPosition(); }
    void Go(size_t i, vx::Vec3 target, float speed) {
        agents[i]->SetSpeed(speed);
        agents[i]->SetDestination(target);
    }
    void Hold(size_t i) {
        agents[i]->SetSpeed(0.1f);
        agents[i]->SetVelocity(vx::Vec3(0.0f));
    }
    void Step() { scene.Step(kFrame); }
    int Standing() const { return nav.GetCrowdStats().standing; }
    // Crowd time per frame is summed over the crowd's own updates (PostUpdate).
    double Seconds() const { return nav.GetCrowdStats().totalSeconds - before; }
};

void BM_CrowdOnly(benchmark::State& state) {
    const size_t heapBefore = bench::HeapInUse();
    Walkers walk(static_cast<int>(state.range(0)));
    bench::LayoutSettings layout;
    layout.perSide = walk.perSide;
    vx::Scene scene("crowd-bench");
    scene.MakeCurrent();
    bench::BuildFlatField(scene, bench::MapSizeFor(layout));
    vx::NavSystem& nav = scene.GetOrCreateSystem<vx::NavSystem>();
    AgentCrowd crowd{scene, nav, {}};
    for (const bench::LayoutSoldier& s : walk.armies) {
        vx::GameObject* o = scene.CreateObject("Agent");
        o->GetTransform().SetPosition(s.position);
        o->GetTransform().SetRotation(vx::Euler(0.0f, s.yaw, 0.0f));
        vx::NavMeshAgent* agent = o->AddComponent<vx::NavMeshAgent>();
        bench::ConfigureSoldierAgent(*agent, kSpeed);
        crowd.agents.push_back(agent);
    }
    scene.Step(kFrame);
    crowd.before = nav.GetCrowdStats().totalSeconds;
    crowd.updatesBefore = nav.GetCrowdStats().updates;
    walk.Run(state, crowd);
    state.counters["peak_bytes_per_agent"] =
        state.counters["peak_heap_growth_per_agent"] - static_cast<double>(heapBefore) / walk.walkers.size();
    state.counters.erase("peak_heap_growth_per_agent");
    state.counters["agents_on_mesh"] = nav.GetCrowdStats().agents;
    state.counters["threads"] = vx::WorkerCount();
}

// DetourCrowd itself on the same mesh.
struct DetourReference {
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::vector<int> ids;
    std::vector<dtCrowdAgentParams> params;
    double seconds = 0.0;

    ~DetourReference() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    vx::Vec3 Position(size_t i) const {
        const float* p = crowd->getAgent(ids[i])->npos;
        return {p[0], p[1], p[2]};
    }
    void SetSpeed(size_t i, float speed) {
        if (params[i].maxSpeed == speed) return;
        params[i].maxSpeed = speed;
        crowd->updateAgentParameters(ids[i], &params[i]);
    }
    void Go(size_t i, vx::Vec3 target, float speed) {
        SetSpeed(i, speed);
        const float ext[3] = {2.0f, 8.0f, 2.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&target.x, ext, crowd->getFilter(0), &ref, nearest);
        if (ref) crowd->requestMoveTarget(ids[i], ref, nearest);
    }
    void Hold(size_t i) {
        SetSpeed(i, 0.1f);
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        crowd->requestMoveVelocity(ids[i], zero);
    }
    void Step() {
        const auto t0 = std::chrono::steady_clock::now();
        crowd->update(kFrame, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    int Standing() const { return 0; }
    double Seconds() const { return seconds; }
};

void BM_CrowdReference(benchmark::State& state) {
    const size_t heapBefore = bench::HeapInUse();
    Walkers walk(static_cast<int>(state.range(0)));
    bench::LayoutSettings layout;
    layout.perSide = walk.perSide;
    vx::Scene scene("crowd-reference-bench");
    scene.MakeCurrent();
    bench::BuildFlatField(scene, bench::MapSizeFor(layout));
    dtNavMesh* mesh = scene.GetOrCreateSystem<vx::NavSystem>().GetDetourMesh();
    if (!mesh) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    DetourReference ref;
    ref.crowd = dtAllocCrowd();
    ref.query = dtAllocNavMeshQuery();
    if (!ref.crowd->init(static_cast<int>(walk.armies.size()), 0.5f, mesh) ||
        dtStatusFailed(ref.query->init(mesh, 2048))) {
        state.SkipWithError("DetourCrowd could not be made");
        return;
    }
    for (const bench::LayoutSoldier& s : walk.armies) {
        // The soldier's agent (bench::ConfigureSoldierAgent), with the library's own steering.
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.2f;
        p.maxAcceleration = 80.0f;
        p.maxSpeed = kSpeed;
        p.collisionQueryRange = p.radius * 5.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 1.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        p.obstacleAvoidanceType = 0;  // the parameters DetourCrowd starts with
        const float ext[3] = {2.0f, 8.0f, 2.0f};
        dtPolyRef poly = 0;
        float at[3];
        ref.query->findNearestPoly(&s.position.x, ext, ref.crowd->getFilter(0), &poly, at);
        ref.ids.push_back(ref.crowd->addAgent(at, &p));
        ref.params.push_back(p);
    }
    ref.Step();
    ref.seconds = 0.0;
    walk.Run(state, ref);
    state.counters["peak_bytes_per_agent"] =
        state.counters["peak_heap_growth_per_agent"] - static_cast<double>(heapBefore) / walk.walkers.size();
    state.counters.erase("peak_heap_growth_per_agent");
    state.counters.erase("standing_share");
}

}  // namespace

BENCHMARK(BM_CrowdOnly)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdReference)->Arg(1000)->Arg(5000)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();
