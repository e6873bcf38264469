/*
 * Reads the heap total and prepares navigation for benchmark scenes, applying the build settings
 * before the mesh is built.
 */
#include "bench/BenchUtil.h"

#include "content/scenes/BattleScene.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"

#include <malloc.h>

#include <vector>

namespace bench {

// Blocks malloc maps directly with mmap are counted in hblkhd, not uordblks, so large buffers
// would be missed without the sum.
size_t HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void ConfigureBattleNav(vx::Scene& scene) {
    vx::NavSystem& nav = scene.GetOrCreateSystem<vx::NavSystem>();
    nav.SetDeterministic(true);
    nav.SetBuildSettings(content::BattleNavSettings());
}

// The collector holds its own copy of h, so it stays valid after this function returns.
void BuildFlatField(vx::Scene& scene, float size) {
    ConfigureBattleNav(scene);
    const float h = size * 0.5f;
    vx::GameObject* ground = scene.CreateObject("Ground");
    auto* tag = ground->AddComponent<vx::NavMeshSourceTag>();
    tag->SetCollector([h](std::vector<vx::Vec3>& v, std::vector<uint32_t>& t) {
        v = {{-h, 0.0f, -h}, {-h, 0.0f, h}, {h, 0.0f, h}, {h, 0.0f, -h}};
        t = {0, 1, 2, 0, 2, 3};
    });
    // The bounds run from 2 below to 4 above the ground, keeping the flat quad off their faces.
    vx::NavSystem& nav = scene.GetOrCreateSystem<vx::NavSystem>();
    nav.BuildNavMesh(vx::Bounds::FromMinMax(vx::Vec3(-h, -2.0f, -h), vx::Vec3(h, 4.0f, h)));
}

void ConfigureSoldierAgent(vx::NavMeshAgent& agent, float speed) {
    agent.SetRadius(0.5f);
    agent.SetHeight(2.2f);
    agent.SetSpeed(speed);
    agent.SetAcceleration(80.0f);
    agent.SetAngularSpeed(400.0f);
    agent.SetAvoidancePriority(50);
}

}  // namespace bench
