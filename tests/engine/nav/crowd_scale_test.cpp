// The crowd's economies for large battles: steering every n-th frame with agents coasting in
// between, and standing agents that only keep out of contact. What agents do must not change:
// they arrive, do not walk through each other, and standing formations keep their shape.
#include "NavTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

using navtest::HorizontalDistance;
using navtest::World;

struct FieldWorld : World {
    explicit FieldWorld(float half = 40.0f) {
        ground->Quad(-half, -half, half, half, 0);
        AddGroundSource();
        EXPECT_TRUE(nav.BuildNavMesh(navtest::Box({0, 0, 0}, {half, 5, half})));
    }
};

float ClosestPair(const std::vector<NavMeshAgent*>& agents) {
    float closest = 1e9f;
    for (size_t i = 0; i < agents.size(); ++i)
        for (size_t j = i + 1; j < agents.size(); ++j)
            closest = std::min(closest, HorizontalDistance(agents[i]->GetTransform().GetPosition(),
                                                           agents[j]->GetTransform().GetPosition()));
    return closest;
}

class SteppedCrowd : public ::testing::TestWithParam<int> {};

TEST_P(SteppedCrowd, CrossingBlocksArriveWithoutWalkingThroughEachOther) {
    FieldWorld w;
    w.nav.SetCrowdStepInterval(GetParam());
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> goals;
    const float gap = 1.6f;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                const float sx = side == 0 ? -15.0f : 15.0f;
                NavMeshAgent* a = w.AddAgent({sx + (i - 3.5f) * gap, 0, (j - 3.5f) * gap});
                a->SetSpeed(6.0f);
                a->SetAcceleration(40.0f);
                agents.push_back(a);
                goals.push_back({-sx + (i - 3.5f) * gap, 0, (j - 3.5f) * gap});
            }
    for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(goals[i]));
    float closest = 1e9f;
    int frame = 0;
    const bool arrived = w.StepUntil(
        [&] {
            if (++frame % 5 == 0) closest = std::min(closest, ClosestPair(agents));
            for (size_t i = 0; i < agents.size(); ++i)
                if (HorizontalDistance(agents[i]->GetTransform().GetPosition(), goals[i]) > 0.75f) return false;
            return true;
        },
        60 * 40);
    EXPECT_TRUE(arrived) << "interval " << GetParam();
    EXPECT_GT(closest, 0.6f) << "interval " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Intervals, SteppedCrowd, ::testing::Values(1, 2));

TEST(CrowdScale, AgentsCoastBetweenCrowdSteps) {
    FieldWorld w;
    w.nav.SetCrowdStepInterval(2);
    NavMeshAgent* a = w.AddAgent({-20, 0, 0});
    a->SetSpeed(4.0f);
    a->SetAcceleration(100.0f);
    ASSERT_TRUE(a->SetDestination({20, 0, 0}));
    w.Step(30);  // up to speed
    float last = a->GetTransform().GetPosition().x;
    for (int f = 0; f < 60; ++f) {
        w.Step(1);
        const float x = a->GetTransform().GetPosition().x;
        // Every frame moves it on by about speed x frame time, steered or coasting.
        EXPECT_NEAR(x - last, 4.0f / 60.0f, 0.02f) << "frame " << f;
        last = x;
    }
}

TEST(CrowdScale, AStandingFormationKeepsItsShapeWhileAWalkerPassesThrough) {
    for (int interval : {1, 2}) {
        SCOPED_TRACE("interval " + std::to_string(interval));
        FieldWorld w;
        w.nav.SetCrowdStepInterval(interval);
        // A 9 x 9 block standing 1.5 apart (no destinations), and a walker crossing it.
        std::vector<NavMeshAgent*> block;
        std::vector<Vec3> start;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                const Vec3 p{(i - 4.0f) * 1.5f, 0, (j - 4.0f) * 1.5f};
                block.push_back(w.AddAgent(p));
                start.push_back(block.back()->GetTransform().GetPosition());
            }
        NavMeshAgent* walker = w.AddAgent({-15, 0, 0.3f});
        walker->SetSpeed(4.0f);
        ASSERT_TRUE(walker->SetDestination({15, 0, 0.3f}));
        w.Step(2);
        EXPECT_EQ(w.nav.GetCrowdStats().agents, 82);
        EXPECT_EQ(w.nav.GetCrowdStats().standing, 81);

        float closest = 1e9f;
        const bool through = w.StepUntil(
            [&] {
                const Vec3 p = walker->GetTransform().GetPosition();
                for (NavMeshAgent* b : block) closest = std::min(closest, HorizontalDistance(p, b->GetTransform().GetPosition()));
                return HorizontalDistance(p, {15, 0, 0.3f}) < 0.5f;
            },
            60 * 30);
        EXPECT_TRUE(through);
        EXPECT_GT(closest, 0.6f);
        // Soldiers the walker never came near have not moved at all; the block as a whole stays.
        float farthestMove = 0.0f;
        for (size_t i = 0; i < block.size(); ++i) {
            const Vec3 p = block[i]->GetTransform().GetPosition();
            if (std::fabs(start[i].z - 0.3f) > 4.0f) {
                EXPECT_EQ(HorizontalDistance(p, start[i]), 0.0f) << "agent " << i;
            }
            farthestMove = std::max(farthestMove, HorizontalDistance(p, start[i]));
        }
        EXPECT_LT(farthestMove, 2.0f);
        EXPECT_GT(ClosestPair(block), 0.9f);
    }
}

// Agents spread over a long field (the neighbour grid's cells then grow beyond the query range,
// and the far ends lie at its edges): head-on pairs at both ends and in the middle still see
// each other, pass without walking through each other and arrive.
TEST(CrowdScale, HeadOnPairsFarApartStillPassEachOther) {
    World w;
    w.ground->Quad(-600, -10, 600, 10, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {600, 5, 10})));
    for (float z : {-8.0f, 8.0f}) w.AddAgent({300, 0, z});  // standing, across the field
    struct Pair {
        NavMeshAgent* a;
        NavMeshAgent* b;
        Vec3 goalA, goalB;
    };
    std::vector<Pair> pairs;
    for (float x : {-590.0f, 0.0f, 590.0f}) {
        Pair p{w.AddAgent({x - 6, 0, 0.05f}), w.AddAgent({x + 6, 0, -0.05f}), {x + 6, 0, 0.05f}, {x - 6, 0, -0.05f}};
        ASSERT_TRUE(p.a->SetDestination(p.goalA));
        ASSERT_TRUE(p.b->SetDestination(p.goalB));
        pairs.push_back(p);
    }
    float closest = 1e9f;
    for (int f = 0; f < 600; ++f) {
        w.scene.Step(1.0f / 60.0f);
        for (const Pair& p : pairs)
            closest = std::min(closest, HorizontalDistance(p.a->GetTransform().GetPosition(), p.b->GetTransform().GetPosition()));
    }
    EXPECT_GT(closest, 0.9f);
    for (const Pair& p : pairs) {
        EXPECT_LT(HorizontalDistance(p.a->GetTransform().GetPosition(), p.goalA), 0.3f);
        EXPECT_LT(HorizontalDistance(p.b->GetTransform().GetPosition(), p.goalB), 0.3f);
    }
}

// A way over more polygons than an agent's corridor holds is walked in parts: the corridor is
// found on from its end as the agent nears it, and the agent arrives.
TEST(CrowdScale, AWayLongerThanTheCorridorIsWalkedInParts) {
    World w;
    w.ground->Quad(-150, -2, 150, 2, 0);
    w.AddGroundSource();
    NavBuildSettings small;
    small.cellSize = 0.3f;
    small.tileSize = 16;  // tiles of 4.8 units: about 60 polygons end to end
    ASSERT_TRUE(w.nav.BuildNavMesh(small, navtest::Box({0, 0, 0}, {150, 5, 2})));
    ASSERT_GT(w.nav.GetTileCount(), 50);
    NavMeshAgent* a = w.AddAgent({-148, 0, 0});
    a->SetSpeed(25.0f);
    a->SetAcceleration(100.0f);
    ASSERT_TRUE(a->SetDestination({148, 0, 0}));
    EXPECT_TRUE(w.StepUntil([&] { return HorizontalDistance(a->GetTransform().GetPosition(), {148, 0, 0}) < 0.5f; },
                            60 * 30));
}

}  // namespace
}  // namespace vx
