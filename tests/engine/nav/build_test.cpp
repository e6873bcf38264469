// Mesh builds: synchronous, background, windows, sources and queries.
#include "NavTestUtil.h"

#include "engine/nav/NavTileBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace vx {
namespace {

using navtest::Box;
using navtest::HorizontalDistance;
using navtest::World;

float GroundY(const NavSystem& nav, Vec3 p) {
    NavMeshHit hit;
    if (!nav.SamplePosition(p, 5.0f, hit)) return -1000.0f;
    return hit.position.y;
}

TEST(NavBuild, EmptySceneAndBadSettings) {
    World w;
    EXPECT_FALSE(w.nav.HasNavMesh());
    NavMeshHit hit;
    EXPECT_FALSE(w.nav.SamplePosition({0, 0, 0}, 10.0f, hit));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 10.0f, hit));

    // No sources: a mesh without tiles, and nothing to stand on.
    EXPECT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {10, 5, 10})));
    EXPECT_EQ(w.nav.GetTileCount(), 0);
    EXPECT_FALSE(w.nav.SamplePosition({0, 0, 0}, 10.0f, hit));

    struct Case { const char* what; NavBuildSettings s; };
    std::vector<Case> bad;
    { NavBuildSettings s; s.cellSize = 0; bad.push_back({"zero cell", s}); }
    { NavBuildSettings s; s.agentRadius = -1; bad.push_back({"negative radius", s}); }
    { NavBuildSettings s; s.agentMaxSlope = 120; bad.push_back({"slope over 90", s}); }
    { NavBuildSettings s; s.tileSize = 4; bad.push_back({"tiny tiles", s}); }
    { NavBuildSettings s; s.cellHeight = NAN; bad.push_back({"nan cell height", s}); }
    for (const Case& c : bad) {
        EXPECT_FALSE(w.nav.BuildNavMesh(c.s, Box({0, 0, 0}, {10, 5, 10}))) << c.what;
        EXPECT_FALSE(w.nav.BuildNavMeshAsync(c.s, Box({0, 0, 0}, {10, 5, 10}))) << c.what;
    }
    EXPECT_FALSE(w.nav.IsBuilding());
}

TEST(NavBuild, SourceGeometryWithBadIndicesIsSkipped) {
    navbuild::Geometry g;
    g.Append({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 0, 1, 7, 5});  // one good, one bad, one partial
    EXPECT_EQ(g.TriangleCount(), 1);
    g.Append({{2, 0, 0}, {2, 0, 1}, {3, 0, 1}}, {0, 1, 2});
    ASSERT_EQ(g.TriangleCount(), 2);
    EXPECT_EQ(g.tris[3], 3);  // indices of later sources are offset past earlier vertices
}

TEST(NavBuild, TileRectangles) {
    struct Case { Vec3 mn, mx; int x0, y0, x1, y1; };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 10}, 0, 0, 0, 0},    // exactly one tile
        {{0, 0, 0}, {10.5f, 0, 10}, 0, 0, 1, 0}, // just past the edge
        {{-1, 0, -1}, {1, 0, 1}, -1, -1, 0, 0},  // around the origin
        {{3, 0, 3}, {3, 0, 3}, 0, 0, 0, 0},      // a point
    };
    for (const Case& c : cases) {
        const navbuild::TileRect r = navbuild::TilesOverlapping({0, 0, 0}, 10.0f, c.mn, c.mx);
        EXPECT_EQ(r.x0, c.x0);
        EXPECT_EQ(r.y0, c.y0);
        EXPECT_EQ(r.x1, c.x1);
        EXPECT_EQ(r.y1, c.y1);
    }
}

TEST(NavBuild, SlopesStepsAndDisabledSources) {
    World w;
    // Ramp of 30 degrees (walkable), cliff of 60 degrees (not), both off a flat floor.
    w.ground->Quad(-20, -20, 20, 0, 0);
    const float t30 = std::tan(30 * kDeg2Rad), t60 = std::tan(60 * kDeg2Rad);
    w.ground->HeightField(-20, 0, -5, 6, 6, [&](float, float z) { return z * t30; });
    w.ground->HeightField(5, 0, 20, 3, 6, [&](float, float z) { return z * t60; });
    NavMeshSourceTag* tag = w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 10, 20})));
    EXPECT_NEAR(GroundY(w.nav, {-12, 2, 4}), 4 * t30, 0.35f);
    NavMeshHit hit;
    EXPECT_FALSE(w.nav.SamplePosition({12, 2 * t60, 2}, 0.5f, hit));
    std::vector<Vec3> path;
    EXPECT_TRUE(w.nav.CalculatePath({-12, 0, -5}, {-12, 5 * t30, 5}, path));
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.back().y, 5 * t30, 0.35f);

    // A disabled tag does not feed builds.
    tag->SetEnabled(false);
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 10, 20})));
    EXPECT_EQ(w.nav.GetTileCount(), 0);
}

TEST(NavBuild, QueriesAroundAWall) {
    World w;
    w.ground->Quad(-20, -20, 20, 20, 0);
    w.ground->Box({-10, 0, -0.5f}, {10, 3, 0.5f});
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 5, 20})));
    EXPECT_GT(w.nav.GetTileCount(), 1);

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, 6}, 2.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.3f);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 0.5f, hit));  // inside the wall

    EXPECT_TRUE(NavMesh::Raycast({0, 0, -6}, {0, 0, 6}, hit));  // blocked by the wall
    EXPECT_NEAR(hit.position.z, -0.5f - 0.5f, 0.35f);           // wall face minus the agent radius
    EXPECT_NEAR(std::fabs(hit.normal.z), 1.0f, 0.1f);
    EXPECT_FALSE(NavMesh::Raycast({-15, 0, -6}, {-15, 0, 6}, hit));  // clear past the wall's end
    EXPECT_NEAR(hit.position.z, 6.0f, 1e-3f);

    std::vector<Vec3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 6}, corners));
    ASSERT_GE(corners.size(), 3u);
    float widest = 0;
    for (const Vec3& c : corners) widest = std::max(widest, std::fabs(c.x));
    EXPECT_GT(widest, 10.0f);
    EXPECT_LT(HorizontalDistance(corners.back(), {0, 0, 6}), 0.1f);
}

// Ground that is later replaced by a 1-in-10 slope along x.
float Slope(float x, float) { return 0.1f * x + 1.0f; }

TEST(NavBuild, BackgroundRebuildMakesAgentsWalkOnTheNewGround) {
    World w;
    w.ground->Quad(-20, -20, 20, 20, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 6, 20})));
    NavMeshAgent* a = w.AddAgent({-15, 0, 0});
    ASSERT_TRUE(a->SetDestination({15, 0, 0}));
    w.Step(30);
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 0.0f, 0.2f);

    // The ground changes; the build runs on a worker while frames go on.
    *w.ground = navtest::Mesh{};
    w.ground->HeightField(-20, -20, 20, 20, 40, Slope);
    ASSERT_TRUE(w.nav.BuildNavMeshAsync(Box({0, 0, 0}, {20, 6, 20})));
    EXPECT_TRUE(w.nav.IsBuilding());
    const float xBefore = a->GetTransform().GetPosition().x;
    // Frames go on at their own pace while the worker builds; give it up to ten real seconds.
    int frames = 0;
    while (w.nav.IsBuilding() && frames < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(w.nav.GetBuildProgress(), 0.0f);
        EXPECT_LE(w.nav.GetBuildProgress(), 1.0f);
        if (w.nav.IsBuilding()) {
            EXPECT_NEAR(GroundY(w.nav, {0, 0, 5}), 0.0f, 0.2f);  // old mesh until applied
        }
        w.Step(1);
        ++frames;
    }
    ASSERT_FALSE(w.nav.IsBuilding());
    EXPECT_EQ(w.nav.GetBuildProgress(), 1.0f);
    EXPECT_GT(a->GetTransform().GetPosition().x, xBefore);  // kept walking meanwhile
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_TRUE(a->HasPath());

    float worst = 0;
    const bool arrived = w.StepUntil(
        [&] {
            const Vec3 p = a->GetTransform().GetPosition();
            worst = std::max(worst, std::fabs(p.y - Slope(p.x, p.z)));
            return HorizontalDistance(p, {15, 0, 0}) < 0.3f;
        },
        60 * 20);
    EXPECT_TRUE(arrived);
    EXPECT_LT(worst, 0.35f);  // on the new surface the whole way
}

TEST(NavBuild, DeterministicBackgroundBuildLandsOnTheNextFrame) {
    World w;
    w.nav.SetDeterministic(true);
    w.ground->Quad(-20, -20, 20, 20, 2.0f);
    w.AddGroundSource();
    NavMeshAgent* a = w.AddAgent({0, 5, 0});
    ASSERT_TRUE(w.nav.BuildNavMeshAsync(Box({0, 0, 0}, {20, 6, 20})));
    ASSERT_TRUE(w.nav.BuildNavMeshAsync(Box({0, 0, 0}, {10, 6, 10})));  // queued behind the first
    EXPECT_TRUE(w.nav.IsBuilding());
    EXPECT_FALSE(w.nav.HasNavMesh());
    w.Step(1);
    EXPECT_TRUE(w.nav.HasNavMesh());
    EXPECT_TRUE(w.nav.IsBuilding());  // the second request started
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 2.0f, 0.3f);
    EXPECT_NEAR(GroundY(w.nav, {15, 2, 15}), 2.0f, 0.2f);
    w.Step(1);
    EXPECT_FALSE(w.nav.IsBuilding());
    NavMeshHit hit;
    EXPECT_FALSE(w.nav.SamplePosition({15, 2, 15}, 1.0f, hit));  // the smaller mesh replaced it
    EXPECT_TRUE(a->IsOnNavMesh());
}

// A window build that names its landing frame lands in exactly that frame in deterministic
// mode: the frames before it never wait for the worker (agents walk on with the old tiles), a
// result done early is held back, and a slow one is waited for in its frame.
TEST(NavBuild, AWindowLandsInItsFrameAndTheFramesBeforeNeverWait) {
    for (const bool slow : {true, false}) {
        SCOPED_TRACE(slow ? "a build slower than its frames" : "a build done early");
        World w;
        w.nav.SetDeterministic(true);
        NavBuildSettings s;
        if (slow) {  // fine voxels: far longer than a few frames of stepping
            s.cellSize = 0.05f;
            s.cellHeight = 0.05f;
            s.tileSize = 128;
        }
        w.nav.SetBuildSettings(s);
        w.ground->HeightField(-30, -30, 30, 30, 120, [](float x, float z) { return 0.02f * (x + z); });
        w.AddGroundSource();
        ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {30, 6, 30})));
        const int64_t builds = w.nav.GetLastBuild().count;
        const int tiles = w.nav.GetTileCount();

        *w.ground = navtest::Mesh{};
        w.ground->HeightField(-30, -30, 30, 30, 120, [](float x, float z) { return 0.02f * (x + z) + 1.5f; });
        constexpr int kLanding = 4;
        ASSERT_TRUE(w.nav.RebuildWindowAsync({0, 0, 0}, {20, 6, 20}, kLanding));
        if (!slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // done long before its frame
        for (int f = 1; f < kLanding; ++f) {
            w.Step(1);
            EXPECT_TRUE(w.nav.IsBuilding()) << "frame " << f;
            EXPECT_EQ(w.nav.GetLastBuild().count, builds) << "frame " << f;
            EXPECT_NEAR(GroundY(w.nav, {0, 0, 0}), 0.0f, 0.3f) << "frame " << f;  // the old tiles serve
        }
        w.Step(1);
        EXPECT_FALSE(w.nav.IsBuilding());
        EXPECT_EQ(w.nav.GetLastBuild().count, builds + 1);
        EXPECT_TRUE(w.nav.GetLastBuild().background);
        EXPECT_GT(w.nav.GetLastBuild().tiles, 0);
        EXPECT_LT(w.nav.GetLastBuild().tiles, tiles);
        EXPECT_NEAR(GroundY(w.nav, {0, 2, 0}), 1.5f, 0.3f);
    }
}

TEST(NavBuild, WindowRebuildChangesOnlyTheTilesInTheWindow) {
    World w;
    w.ground->Quad(-40, -40, 40, 40, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {40, 8, 40})));
    const int tiles = w.nav.GetTileCount();
    NavMeshAgent* inside = w.AddAgent({2, 0, 2}, "Inside");
    NavMeshAgent* outside = w.AddAgent({35, 0, 35}, "Outside");

    *w.ground = navtest::Mesh{};
    w.ground->Quad(-40, -40, 40, 40, 1.5f);
    ASSERT_TRUE(w.nav.RebuildWindow({0, 0, 0}, {8, 8, 8}));
    EXPECT_EQ(w.nav.GetTileCount(), tiles);
    EXPECT_NEAR(GroundY(w.nav, {0, 1, 0}), 1.5f, 0.2f);
    EXPECT_NEAR(GroundY(w.nav, {35, 0, 35}), 0.0f, 0.2f);  // outside: untouched
    EXPECT_TRUE(inside->IsOnNavMesh());
    EXPECT_NEAR(inside->GetTransform().GetPosition().y, 1.5f, 0.3f);
    EXPECT_NEAR(outside->GetTransform().GetPosition().y, 0.0f, 0.2f);

    // A window beyond the mesh extends it; ground removed from a window removes its tiles.
    w.ground->Quad(60, -5, 80, 5, 0);
    ASSERT_TRUE(w.nav.RebuildWindow({70, 0, 0}, {8, 8, 4}));
    EXPECT_GT(w.nav.GetTileCount(), tiles);
    EXPECT_NEAR(GroundY(w.nav, {70, 0, 0}), 0.0f, 0.2f);
    *w.ground = navtest::Mesh{};
    ASSERT_TRUE(w.nav.RebuildWindow({70, 0, 0}, {8, 8, 4}));
    NavMeshHit hit;
    EXPECT_FALSE(w.nav.SamplePosition({70, 0, 0}, 1.0f, hit));

    // In the background too.
    w.ground->Quad(-40, -40, 40, 40, 3.0f);
    w.nav.SetDeterministic(true);
    ASSERT_TRUE(w.nav.RebuildWindowAsync({0, 0, 0}, {8, 8, 8}));
    EXPECT_NEAR(GroundY(w.nav, {0, 1, 0}), 1.5f, 0.2f);
    w.Step(1);
    EXPECT_NEAR(GroundY(w.nav, {0, 3, 0}), 3.0f, 0.2f);
    EXPECT_NEAR(inside->GetTransform().GetPosition().y, 3.0f, 0.3f);
}

// An agent walking toward a point whose tile is rebuilt under it (the ground there raised) keeps
// walking and arrives on the new surface, instead of losing its target with the old tile.
TEST(NavBuild, AWalkerWhoseTargetTileIsRebuiltKeepsWalking) {
    World w;
    w.ground->Quad(-40, -10, 40, 10, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {40, 8, 10})));
    NavMeshAgent* a = w.AddAgent({-30, 0, 0});
    ASSERT_TRUE(a->SetDestination({30, 0, 0}));
    w.Step(30);
    // A raised block with ramps around the target.
    *w.ground = navtest::Mesh{};
    w.ground->HeightField(-40, -10, 40, 10, 160, [](float x, float) { return std::clamp((x - 15.0f) * 0.25f, 0.0f, 2.0f); });
    ASSERT_TRUE(w.nav.RebuildWindow({30, 0, 0}, {4, 8, 4}));
    EXPECT_TRUE(a->HasPath());
    const bool arrived = w.StepUntil([&] { return HorizontalDistance(a->GetTransform().GetPosition(), {30, 0, 0}) < 0.5f; }, 60 * 30);
    EXPECT_TRUE(arrived) << "stopped at x = " << a->GetTransform().GetPosition().x;
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 2.0f, 0.3f);
}

TEST(NavBuild, AgentsSurviveAWholeMeshReplacement) {
    World w;
    w.ground->Quad(-20, -20, 20, 20, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 5, 20})));
    NavMeshAgent* a = w.AddAgent({-10, 0, 0});
    ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    w.Step(60);
    const Vec3 mid = a->GetTransform().GetPosition();
    const Vec3 vel = a->GetVelocity();
    ASSERT_GT(Length(vel), 1.0f);
    ASSERT_TRUE(w.nav.BuildNavMesh(Box({0, 0, 0}, {20, 5, 20})));
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_LT(HorizontalDistance(a->GetTransform().GetPosition(), mid), 0.05f);
    EXPECT_NEAR(a->GetVelocity().x, vel.x, 1e-3f);  // keeps its momentum
    EXPECT_TRUE(w.StepUntil([&] { return HorizontalDistance(a->GetTransform().GetPosition(), {10, 0, 0}) < 0.3f; }, 600));

    w.nav.ClearNavMesh();
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(w.nav.HasNavMesh());
}

}  // namespace
}  // namespace vx
