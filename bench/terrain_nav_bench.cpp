// How soon navigation follows a terrain stroke on a 513 x 513 map (one 512-unit patch), with
// 300 agents walking across the map the whole time. Each round raises a hill with a stroke of a
// 65-sample brush (30 applications along a line, as 30 physics steps would; the last round 300,
// across the map), ends the stroke
// and steps 60 Hz frames, paced in real time, until a path over the hill follows the new
// ground. Reported per round: the wall time from the stroke's end to the tiles' landing and to
// the first path over the hill, the tiles rebuilt (of the whole mesh), the slowest frame while
// the rebuild ran, and whether every walking agent moved in every frame meanwhile.
//
//   terrain_nav_bench [rounds]        default 7 rounds; prints one line per round and a summary
#include "content/scenes/BattleScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/LocalNavMeshBuilder.h"
#include "game/terrain/RuntimeTerrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Groundwright;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 1.0f / 60.0f;

vx::Image ConeImage() {
    constexpr int n = 64;
    vx::Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            const float w = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
            const uint8_t v = static_cast<uint8_t>(std::lround(w * 255.0f));
            img.Set(x, y, {v, v, v, 255});
        }
    return img;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    vx::Log::SetQuiet(true);
    vx::Random::Seed(1);
    vx::Scene scene("Scene_Terrain_Nav_Bench");
    scene.MakeCurrent();
    vx::NavSystem& nav = scene.GetOrCreateSystem<vx::NavSystem>();
    nav.SetDeterministic(true);
    nav.SetBuildSettings(content::BattleNavSettings());

    GlobalSettings settings;
    settings.size = TerrainSize::Size512;
    settings.brushTextures = {ConeImage()};
    RuntimeTerrain* core = scene.CreateObject("Groundwright")->AddComponent<RuntimeTerrain>();
    core->settings = &settings;
    core->Init(nullptr);
    core->CreateGrid(1, 1);
    core->SetBrushIndex(0);
    core->SetBrushSize(65);
    core->SetBrushStrength(0.35f);
    core->SetMode(BrushMode::RAISE);
    vx::Terrain* patch = core->Terrains()[0];

    vx::GameObject* builderObject = scene.CreateObject("NavMeshBuilder");
    builderObject->GetTransform().SetPosition({256.0f, 0.0f, 256.0f});
    auto* builder = builderObject->AddComponent<LocalNavMeshBuilder>();
    builder->m_Size = {512.0f, 80.0f, 512.0f};
    builder->SetRuntimeTerrain(core);
    const Clock::time_point firstAt = Clock::now();
    for (int i = 0; i < 12; ++i) scene.Step(kDt);  // the first build at 0.16 s
    const double firstBuild = nav.GetLastBuild().seconds;
    const int allTiles = nav.GetTileCount();
    std::printf("map 513 x 513, mesh of %d tiles (%.1f units each); first build %.2f s (%.2f s with the frames)\n",
                allTiles, nav.GetBuildSettings().TileWorldSize(), firstBuild, Seconds(Clock::now() - firstAt));

    // Walkers going back and forth across the map in rows.
    std::vector<vx::NavMeshAgent*> walkers;
    for (int i = 0; i < 300; ++i) {
        vx::GameObject* o = scene.CreateObject("Walker");
        const float x = 20.0f + 4.0f * float(i % 20), z = 30.0f + 30.0f * float(i / 20);
        o->GetTransform().SetPosition({x, 0.0f, z});
        auto* a = o->AddComponent<vx::NavMeshAgent>();
        a->SetSpeed(3.5f);
        walkers.push_back(a);
    }
    scene.Step(kDt);
    for (size_t i = 0; i < walkers.size(); ++i) {
        const vx::Vec3 p = walkers[i]->GetTransform().GetPosition();
        walkers[i]->SetDestination({512.0f - p.x, 0.0f, p.z});
    }
    for (int i = 0; i < 30; ++i) scene.Step(kDt);

    std::vector<double> landings, follows;
    double worstFrame = 0.0;
    double lowestMovedShare = 1.0;  // of the agents still walking, the share that moved in a frame
    double baselineFrame = 0.0;     // slowest of 60 frames with no rebuild
    for (int i = 0; i < 60; ++i) {
        const Clock::time_point f0 = Clock::now();
        scene.Step(kDt);
        baselineFrame = std::max(baselineFrame, Seconds(Clock::now() - f0));
    }
    for (int r = 0; r < rounds; ++r) {
        const bool longStroke = r == rounds - 1;  // the last round: a long stroke across the map
        const float cx = longStroke ? 256.0f : 120.0f + 55.0f * float(r % 5), cz = longStroke ? 300.0f : 140.0f + 47.0f * float(r % 4);
        const int steps = longStroke ? 300 : 30;
        // The stroke: one application a unit along a line, one per physics step.
        for (int i = 0; i < steps; ++i) {
            core->UseBrush(patch, {cx + float(i) - float(steps) * 0.5f, 0.0f, cz});
            scene.Step(kDt);
        }
        const float top = patch->SampleHeight({cx, 0.0f, cz});
        const vx::Vec3 from{cx, 0.0f, cz - 60.0f}, to{cx, 0.0f, cz + 60.0f};
        const int64_t before = nav.GetLastBuild().count;
        const Clock::time_point end = Clock::now();
        core->ClearModifiedData();  // the stroke ends
        double landed = -1.0, followed = -1.0, slowest = 0.0;
        std::vector<vx::Vec3> last(walkers.size());
        for (size_t i = 0; i < walkers.size(); ++i) last[i] = walkers[i]->GetTransform().GetPosition();
        Clock::time_point next = Clock::now();
        while (followed < 0.0 && Seconds(Clock::now() - end) < 10.0) {
            next += std::chrono::microseconds(16667);
            const Clock::time_point f0 = Clock::now();
            scene.Step(kDt);
            const double frame = Seconds(Clock::now() - f0);
            if (nav.IsBuilding() || landed < 0.0) slowest = std::max(slowest, frame);
            int walking = 0, moved = 0;
            for (size_t i = 0; i < walkers.size(); ++i) {
                const vx::Vec3 p = walkers[i]->GetTransform().GetPosition();
                if (walkers[i]->HasPath() && walkers[i]->GetRemainingDistance() > 1.0f) {
                    ++walking;
                    if (vx::Distance(p, last[i]) > 0.01f) ++moved;
                }
                last[i] = p;
            }
            if (walking > 0 && nav.IsBuilding()) lowestMovedShare = std::min(lowestMovedShare, double(moved) / walking);
            if (landed < 0.0 && nav.GetLastBuild().count > before) landed = Seconds(Clock::now() - end);
            if (landed >= 0.0) {
                std::vector<vx::Vec3> corners;
                float high = -1e9f;
                if (nav.CalculatePath(from, to, corners))
                    for (size_t i = 1; i < corners.size(); ++i)
                        for (int k = 0; k <= 16; ++k) {
                            vx::NavMeshHit hit;
                            const vx::Vec3 p = corners[i - 1] + (corners[i] - corners[i - 1]) * (k / 16.0f);
                            if (nav.SamplePosition(p + vx::Vec3(0, 30, 0), 60.0f, hit)) high = std::max(high, hit.position.y);
                        }
                if (high > top - 1.5f) followed = Seconds(Clock::now() - end);
            }
            std::this_thread::sleep_until(next);
        }
        std::printf("round %d: %d-unit stroke, hill %.1f units at (%.0f, %.0f); landed %.3f s (worker %.3f s), path over it %.3f s; %d of %d tiles; slowest frame while rebuilding %.1f ms\n",
                    r + 1, steps, top, cx, cz, landed, nav.GetLastBuild().workerSeconds, followed, nav.GetLastBuild().tiles,
                    allTiles, slowest * 1000.0);
        landings.push_back(landed);
        follows.push_back(followed);
        worstFrame = std::max(worstFrame, slowest);
        for (int i = 0; i < 20; ++i) scene.Step(kDt);
    }
    std::sort(follows.begin(), follows.end());
    const bool allFollowed = follows.front() >= 0.0;
    std::printf("navigation followed the stroke in %.3f s median, %.3f s at worst (goal 1.5 s); slowest frame while rebuilding %.1f ms (%.1f ms without); walking agents that moved in each frame of a rebuild: at least %.0f%%\n",
                follows[follows.size() / 2], follows.back(), worstFrame * 1000.0, baselineFrame * 1000.0, lowestMovedShare * 100.0);
    return allFollowed && follows.back() <= 1.5 ? 0 : 1;
}
