// A NavMeshSourceTag on a terrain object feeds the terrain's height grid without a collector.
#include "NavTestUtil.h"

#include "engine/terrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

float GroundY(const NavSystem& nav, Vec3 p) {
    NavMeshHit hit;
    return nav.SamplePosition(p, 5.0f, hit) ? hit.position.y : -1000.0f;
}

TEST(NavTerrainSource, TagOnATerrainUsesItsHeightsAndFollowsEdits) {
    navtest::World w;
    NavBuildSettings s;
    s.tileSize = 32;  // 9.6 unit tiles, so a window leaves most of the terrain alone
    w.nav.SetBuildSettings(s);
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({40, 10, 40});
    std::vector<float> heights(33 * 33, 0.1f);  // 1 unit high everywhere
    data->SetHeights(0, 0, 33, 33, heights);
    GameObject* o = w.scene.CreateObject("Terrain");
    o->GetTransform().SetPosition({-20, 0, -20});
    o->AddComponent<Terrain>(data);
    NavMeshSourceTag* tag = o->AddComponent<NavMeshSourceTag>();
    EXPECT_FALSE(tag->GetCollector());

    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    tag->Collect(v, t);
    EXPECT_EQ(t.size(), 3u * 2u * 32u * 32u);

    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {20, 8, 20})));
    EXPECT_NEAR(GroundY(w.nav, {0, 1, 0}), 1.0f, 0.2f);
    NavMeshAgent* a = w.AddAgent({-5, 0, -5});
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 1.0f, 0.2f);

    // The ground is raised to 3 units; a window around the agent follows it, the rest waits.
    std::fill(heights.begin(), heights.end(), 0.3f);
    data->SetHeights(0, 0, 33, 33, heights);
    ASSERT_TRUE(w.nav.RebuildWindow({-5, 1, -5}, {6, 8, 6}));
    EXPECT_NEAR(GroundY(w.nav, {-5, 3, -5}), 3.0f, 0.2f);
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 3.0f, 0.3f);
    EXPECT_NEAR(GroundY(w.nav, {15, 1, 15}), 1.0f, 0.2f);
}

TEST(NavTerrainSource, AgentsWalkOnTheTerrainItselfButKeepToFloorsAboveIt) {
    navtest::World w;
    // A slope rising 6.4 units over 40 along x, and a platform 2.5 units above it.
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({40, 10, 40});
    std::vector<float> heights(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x) heights[static_cast<size_t>(z) * 33 + x] = 0.02f * float(x);
    data->SetHeights(0, 0, 33, 33, heights);
    GameObject* o = w.scene.CreateObject("Terrain");
    o->GetTransform().SetPosition({-20, 0, -20});
    const Terrain* terrain = o->AddComponent<Terrain>(data);
    o->AddComponent<NavMeshSourceTag>();
    const float platformTop = terrain->SampleHeight({10, 0, 10}) + 2.5f;
    w.ground->Box({7, platformTop - 0.5f, 7}, {13, platformTop, 13});
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 5, 0}, {20, 10, 20})));

    // Up the slope: the object stays on the terrain, not on the mesh's voxel steps above it.
    NavMeshAgent* walker = w.AddAgent({-15, terrain->SampleHeight({-15, 0, -5}), -5});
    w.Step(2);
    walker->SetDestination({15, 6, -5});
    float worst = 0.0f, climbed = 0.0f;
    for (int i = 0; i < 600; ++i) {
        w.Step(1);
        const Vec3 p = walker->GetTransform().GetPosition();
        worst = std::max(worst, std::fabs(p.y - terrain->SampleHeight(p)));
        climbed = std::max(climbed, p.y);
    }
    EXPECT_GT(climbed, 4.0f);
    EXPECT_LT(worst, 1e-4f);

    // On the platform the floor is the mesh, far above the terrain below.
    NavMeshAgent* up = w.AddAgent({10, platformTop, 10});
    w.Step(2);
    EXPECT_NEAR(up->GetTransform().GetPosition().y, platformTop, 0.3f);
}

}  // namespace
}  // namespace vx
