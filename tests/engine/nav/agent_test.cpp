// Agents walking on built meshes: arrival around obstacles, crowds, enable/disable, parameters.
#include "NavTestUtil.h"

#include "engine/core/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

using navtest::HorizontalDistance;
using navtest::World;

// 40 x 40 ground with a 3 m high wall across the middle (x in [-10, 10], z in [-0.5, 0.5]).
struct WallWorld : World {
    WallWorld() {
        ground->Quad(-20, -20, 20, 20, 0);
        ground->Box({-10, 0, -0.5f}, {10, 3, 0.5f});
        AddGroundSource();
        EXPECT_TRUE(nav.BuildNavMesh(navtest::Box({0, 0, 0}, {20, 5, 20})));
    }
};

TEST(NavAgent, WalksAroundAWallAndArrives) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({0, 0, -8});
    ASSERT_TRUE(a->IsOnNavMesh());
    a->SetSpeed(4.0f);
    ASSERT_TRUE(a->SetDestination({0, 0, 8}));
    EXPECT_TRUE(a->HasPath());
    w.Step(1);
    EXPECT_GT(a->GetRemainingDistance(), 20.0f);  // along the path round the wall, not straight

    float widestX = 0.0f;
    bool enteredWall = false;
    const bool arrived = w.StepUntil(
        [&] {
            const Vec3 p = a->GetTransform().GetPosition();
            widestX = std::max(widestX, std::fabs(p.x));
            if (std::fabs(p.x) < 10.0f && std::fabs(p.z) < 0.5f) enteredWall = true;
            return HorizontalDistance(p, {0, 0, 8}) < 0.2f;
        },
        60 * 30);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(enteredWall);
    EXPECT_GT(widestX, 10.0f);  // went round an end of the wall
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 0.0f, 0.3f);
    EXPECT_LT(a->GetRemainingDistance(), 0.3f);
    EXPECT_TRUE(a->HasPath());  // the destination stays until reset
    w.Step(30);
    EXPECT_LT(Length(a->GetVelocity()), 0.2f);
}

TEST(NavAgent, TwoHundredAgentsCrossingAllArriveWithoutBadOverlap) {
    World w;
    w.ground->Quad(-40, -30, 40, 30, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {40, 5, 30})));

    // Two blocks of 10 x 10 soldiers 40 m apart walk through each other to swap places.
    struct Walker { NavMeshAgent* agent; Vec3 goal; };
    std::vector<Walker> walkers;
    const float gap = 1.6f;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const float sx = side == 0 ? -20.0f : 20.0f;
                const Vec3 start{sx + (i - 4.5f) * gap, 0, (j - 4.5f) * gap};
                const Vec3 goal{-sx + (i - 4.5f) * gap, 0, (j - 4.5f) * gap};
                NavMeshAgent* a = w.AddAgent(start);
                a->SetSpeed(5.0f);
                a->SetAcceleration(20.0f);
                walkers.push_back({a, goal});
            }
    for (Walker& wk : walkers) ASSERT_TRUE(wk.agent->SetDestination(wk.goal));
    ASSERT_EQ(w.nav.GetAgentCount(), 200);

    float closest = 1e9f;
    auto allArrived = [&] {
        for (const Walker& wk : walkers)
            if (HorizontalDistance(wk.agent->GetTransform().GetPosition(), wk.goal) > 0.75f) return false;
        return true;
    };
    int frame = 0;
    const bool arrived = w.StepUntil(
        [&] {
            if (++frame % 10 == 0) {
                for (size_t i = 0; i < walkers.size(); ++i)
                    for (size_t j = i + 1; j < walkers.size(); ++j)
                        closest = std::min(closest, HorizontalDistance(walkers[i].agent->GetTransform().GetPosition(),
                                                                       walkers[j].agent->GetTransform().GetPosition()));
            }
            return allArrived();
        },
        60 * 60);
    int late = 0;
    for (const Walker& wk : walkers)
        if (HorizontalDistance(wk.agent->GetTransform().GetPosition(), wk.goal) > 0.75f) ++late;
    EXPECT_TRUE(arrived) << late << " agents did not arrive";
    // Radius 0.5 each: centres 1.0 apart touch. Brief squeezes are fine, interpenetration is not.
    EXPECT_GT(closest, 0.6f);
}

// Two agents meet head on; returns how far each strayed sideways from its straight line.
std::pair<float, float> HeadOnDeviation(int priorityA, int priorityB) {
    World w;
    w.ground->Quad(-20, -20, 20, 20, 0);
    w.AddGroundSource();
    EXPECT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {20, 5, 20})));
    NavMeshAgent* a = w.AddAgent({-8, 0, 0.05f}, "A");
    NavMeshAgent* b = w.AddAgent({8, 0, -0.05f}, "B");
    a->SetAvoidancePriority(priorityA);
    b->SetAvoidancePriority(priorityB);
    a->SetDestination({8, 0, 0.05f});
    b->SetDestination({-8, 0, -0.05f});
    float da = 0, db = 0;
    for (int f = 0; f < 600; ++f) {
        w.scene.Step(1.0f / 60.0f);
        da = std::max(da, std::fabs(a->GetTransform().GetPosition().z - 0.05f));
        db = std::max(db, std::fabs(b->GetTransform().GetPosition().z + 0.05f));
        EXPECT_GT(HorizontalDistance(a->GetTransform().GetPosition(), b->GetTransform().GetPosition()), 0.9f);
    }
    EXPECT_LT(HorizontalDistance(a->GetTransform().GetPosition(), {8, 0, 0.05f}), 0.3f);
    EXPECT_LT(HorizontalDistance(b->GetTransform().GetPosition(), {-8, 0, -0.05f}), 0.3f);
    return {da, db};
}

// A crowd of 300 crossing a field with `workers` threads: every third agent's object is a child
// of a squad object, which is moved once while they walk (its agents are carried off and placed
// again), and some free agents are moved from outside. Returns every agent's position after
// four seconds, and how far the squad's agents got from where they started.
struct MixedCrowdWalk {
    std::vector<Vec3> positions;
    float squadLeastWalked = 1e9f;
};
MixedCrowdWalk WalkMixedCrowd(int workers) {
    SetWorkerCount(workers);
    MixedCrowdWalk out;
    {
        World w;
        w.ground->Quad(-40, -30, 40, 30, 0);
        w.AddGroundSource();
        EXPECT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {40, 5, 30})));
        GameObject* squad = w.scene.CreateObject("Squad");
        squad->GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
        std::vector<NavMeshAgent*> agents;
        std::vector<Vec3> starts;
        for (int i = 0; i < 300; ++i) {
            const Vec3 start{-20.0f + float(i % 15) * 1.6f, 0.0f, -12.0f + float(i / 15) * 1.3f};
            GameObject* o = w.scene.CreateObject("Agent", i % 3 == 0 ? squad : nullptr);
            o->GetTransform().SetPosition(start);
            NavMeshAgent* a = o->AddComponent<NavMeshAgent>();
            a->SetSpeed(4.0f);
            a->SetStoppingDistance(0.5f);
            agents.push_back(a);
            starts.push_back(start);
        }
        for (size_t i = 0; i < agents.size(); ++i) EXPECT_TRUE(agents[i]->SetDestination(starts[i] + Vec3(30.0f, 0.0f, 0.0f)));
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == 60) squad->GetTransform().SetPosition({0.0f, 0.0f, 3.0f});
            if (frame == 90)
                for (size_t i = 1; i < agents.size(); i += 10) {
                    Transform& t = agents[i]->GetTransform();
                    if (!t.GetParent()) t.SetPosition(t.GetPosition() + Vec3(0.0f, 0.0f, 0.4f));
                }
            w.scene.Step(1.0f / 60.0f);
        }
        for (size_t i = 0; i < agents.size(); ++i) {
            const Vec3 p = agents[i]->GetTransform().GetPosition();
            out.positions.push_back(p);
            if (i % 3 == 0) out.squadLeastWalked = std::min(out.squadLeastWalked, p.x - starts[i].x);
        }
    }
    SetWorkerCount(1);
    return out;
}

// The agents' own passes run on the workers for agents whose objects have no parent, and on the
// calling thread for agents under a parent and agents moved from outside: all of them walk to
// the same places, bit for bit, as with one thread.
TEST(NavAgent, WorkersWalkAMixedCrowdAsOneThreadDoes) {
    const MixedCrowdWalk one = WalkMixedCrowd(1);
    const MixedCrowdWalk four = WalkMixedCrowd(4);
    ASSERT_EQ(four.positions.size(), one.positions.size());
    int differing = 0;
    for (size_t i = 0; i < one.positions.size(); ++i) differing += one.positions[i] != four.positions[i];
    EXPECT_EQ(differing, 0);
    EXPECT_GT(one.squadLeastWalked, 3.0f);  // the squad's agents walk too
    EXPECT_GT(four.squadLeastWalked, 3.0f);
}

TEST(NavAgent, LessImportantAgentsGiveWay) {
    const auto [even1, even2] = HeadOnDeviation(50, 50);
    EXPECT_NEAR(even1, even2, 0.05f);
    // A fighter whose priority was lowered by one holds its line; the walker steps aside.
    const auto [fighter, walker] = HeadOnDeviation(49, 50);
    EXPECT_LT(fighter, walker * 0.8f);
    const auto [walker2, fighter2] = HeadOnDeviation(50, 49);
    EXPECT_LT(fighter2, walker2 * 0.8f);
}

TEST(NavAgent, DisableEnablePutsTheAgentBackOnTheMesh) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({0, 0, -8});
    ASSERT_TRUE(a->SetDestination({0, 0, 8}));
    w.Step(30);
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(a->HasPath());
    EXPECT_EQ(Length(a->GetVelocity()), 0.0f);

    // Moved while disabled: floating above the ground, off the edge of a mesh point.
    a->GetTransform().SetPosition({5, 2.5f, -12});
    w.Step(10);
    EXPECT_EQ(a->GetTransform().GetPosition(), Vec3(5, 2.5f, -12));  // a disabled agent moves nothing

    a->SetEnabled(true);
    EXPECT_TRUE(a->IsOnNavMesh());
    const Vec3 p = a->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 5.0f, 0.3f);
    EXPECT_NEAR(p.z, -12.0f, 0.3f);
    EXPECT_NEAR(p.y, 0.0f, 0.3f);  // snapped down onto the ground
    EXPECT_FALSE(a->HasPath());    // re-enabling starts without a path
    w.Step(20);
    EXPECT_LT(HorizontalDistance(a->GetTransform().GetPosition(), {5, 0, -12}), 0.3f);

    // And it walks again when told to.
    ASSERT_TRUE(a->SetDestination({5, 0, -16}));
    EXPECT_TRUE(w.StepUntil([&] { return HorizontalDistance(a->GetTransform().GetPosition(), {5, 0, -16}) < 0.3f; }, 600));
}

TEST(NavAgent, EnabledWhereNoMeshExistsWaitsAndIsPlacedWhenAMeshAppears) {
    World w;
    w.ground->Quad(-10, -10, 10, 10, 1.0f);
    w.AddGroundSource();
    NavMeshAgent* a = w.AddAgent({2, 3, 2});
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(a->SetDestination({-5, 1, -5}));  // kept for later
    w.Step(5);
    EXPECT_EQ(a->GetTransform().GetPosition(), Vec3(2, 3, 2));

    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {10, 5, 10})));
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 1.0f, 0.3f);
    EXPECT_TRUE(a->HasPath());
    EXPECT_TRUE(w.StepUntil([&] { return HorizontalDistance(a->GetTransform().GetPosition(), {-5, 1, -5}) < 0.3f; }, 600));

    // Far away from any mesh: off the mesh until its object is moved back over the ground.
    EXPECT_FALSE(a->Warp({100, 0, 100}));
    EXPECT_FALSE(a->IsOnNavMesh());
    w.Step(3);
    a->GetTransform().SetPosition({0, 1, 0});
    w.Step(1);
    EXPECT_TRUE(a->IsOnNavMesh());
}

TEST(NavAgent, TimeScaleZeroFreezesAgents) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({-5, 0, -8});
    ASSERT_TRUE(a->SetDestination({5, 0, -8}));
    w.Step(10);
    w.scene.GetTime().timeScale = 0.0f;
    const Vec3 before = a->GetTransform().GetPosition();
    w.Step(60);
    EXPECT_EQ(a->GetTransform().GetPosition(), before);
    w.scene.GetTime().timeScale = 1.0f;
    w.Step(10);
    EXPECT_GT(a->GetTransform().GetPosition().x, before.x + 0.1f);
}

TEST(NavAgent, TurnsTowardItsMovementAtTheAngularSpeed) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({-8, 0, -8});  // faces +Z (yaw 0)
    a->SetAngularSpeed(90.0f);
    a->SetAcceleration(100.0f);
    ASSERT_TRUE(a->SetDestination({8, 0, -8}));  // walk toward +X: yaw 90
    auto yaw = [&] {
        const Vec3 f = a->GetTransform().GetForward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    };
    w.Step(30);  // half a second at 90 deg/s: at most 45 degrees
    EXPECT_GT(yaw(), 20.0f);
    EXPECT_LE(yaw(), 45.5f);
    w.Step(60);
    EXPECT_NEAR(yaw(), 90.0f, 3.0f);
    // Upright: turning is about the vertical axis only.
    EXPECT_NEAR(a->GetTransform().GetUp().y, 1.0f, 1e-4f);
}

TEST(NavAgent, StoppingDistanceAndStoppedFlag) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({-8, 0, -8});
    a->SetStoppingDistance(3.0f);
    a->SetAcceleration(50.0f);
    ASSERT_TRUE(a->SetDestination({8, 0, -8}));
    w.Step(60 * 8);
    const float d = HorizontalDistance(a->GetTransform().GetPosition(), {8, 0, -8});
    EXPECT_LE(d, 3.0f);
    EXPECT_GT(d, 1.5f);  // it halted near the stopping distance, not on the point
    EXPECT_LT(Length(a->GetVelocity()), 0.2f);

    // Stopped: brakes and keeps the destination; resuming walks on.
    NavMeshAgent* b = w.AddAgent({-8, 0, -14}, "B");
    ASSERT_TRUE(b->SetDestination({8, 0, -14}));
    w.Step(60);
    b->SetStopped(true);
    w.Step(60);
    const Vec3 held = b->GetTransform().GetPosition();
    w.Step(30);
    EXPECT_LT(HorizontalDistance(b->GetTransform().GetPosition(), held), 0.05f);
    EXPECT_TRUE(b->HasPath());
    b->SetStopped(false);
    EXPECT_TRUE(w.StepUntil([&] { return HorizontalDistance(b->GetTransform().GetPosition(), {8, 0, -14}) < 0.3f; }, 600));
}

TEST(NavAgent, SetVelocityAndWarp) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({-8, 0, -8});
    EXPECT_EQ(a->GetAvoidancePriority(), 50);
    a->SetAvoidancePriority(150);
    EXPECT_EQ(a->GetAvoidancePriority(), 99);
    a->SetAvoidancePriority(-3);
    EXPECT_EQ(a->GetAvoidancePriority(), 0);
    a->SetVelocity({2, 0, 0});
    EXPECT_NEAR(a->GetVelocity().x, 2.0f, 1e-5f);
    w.Step(1);
    EXPECT_GT(a->GetTransform().GetPosition().x, -8.0f);  // carried by the velocity it was given

    EXPECT_TRUE(a->Warp({6, 4, 6}));
    EXPECT_NEAR(a->GetTransform().GetPosition().x, 6.0f, 0.3f);
    EXPECT_NEAR(a->GetTransform().GetPosition().y, 0.0f, 0.3f);
    EXPECT_EQ(Length(a->GetVelocity()), 0.0f);
}

// Agents leave and rejoin in any order (soldiers switch their agents off and on all the time):
// the ones registered keep being steered, the ones away stay put, a mesh rebuilt meanwhile puts
// back exactly the registered ones.
TEST(NavAgent, AgentsLeavingAndRejoiningInAnyOrderKeepWalking) {
    World w;
    w.ground->Quad(-30, -30, 30, 30, 0);
    w.AddGroundSource();
    const Bounds area = navtest::Box({0, 0, 0}, {30, 5, 30});
    ASSERT_TRUE(w.nav.BuildNavMesh(area));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 12; ++i) agents.push_back(w.AddAgent({-22 + i * 4.0f, 0, -20}));
    auto goal = [](int i) { return Vec3(-22 + i * 4.0f, 0, 20); };
    auto send = [&](int i) { ASSERT_TRUE(agents[static_cast<size_t>(i)]->SetDestination(goal(i))); };
    for (int i = 0; i < 12; ++i) send(i);
    w.Step(10);

    const std::vector<int> away{0, 3, 4, 7, 11};
    std::vector<Vec3> left(12);
    for (int i : away) agents[static_cast<size_t>(i)]->SetEnabled(false);
    agents[4]->SetEnabled(true);  // back in the same frame
    send(4);
    for (int i = 0; i < 12; ++i) left[static_cast<size_t>(i)] = agents[static_cast<size_t>(i)]->GetTransform().GetPosition();
    EXPECT_EQ(w.nav.GetAgentCount(), 8);

    // Destroyed while away, and one destroyed while registered.
    Destroy(&agents[3]->GetGameObject());
    Destroy(&agents[5]->GetGameObject());
    w.Step(1);
    EXPECT_EQ(w.nav.GetAgentCount(), 7);
    ASSERT_TRUE(w.nav.BuildNavMesh(area));  // every registered agent is placed again
    w.Step(30);
    for (int i : {0, 7, 11}) {
        EXPECT_EQ(agents[static_cast<size_t>(i)]->GetTransform().GetPosition(), left[static_cast<size_t>(i)]) << i;
        EXPECT_FALSE(agents[static_cast<size_t>(i)]->IsOnNavMesh()) << i;
    }
    for (int i : {1, 2, 4, 6, 8, 9, 10}) {
        EXPECT_TRUE(agents[static_cast<size_t>(i)]->IsOnNavMesh()) << i;
        EXPECT_GT(agents[static_cast<size_t>(i)]->GetTransform().GetPosition().z, left[static_cast<size_t>(i)].z + 1.0f) << i;
    }

    for (int i : {11, 0, 7}) {  // rejoin in another order
        agents[static_cast<size_t>(i)]->SetEnabled(true);
        send(i);
    }
    EXPECT_EQ(w.nav.GetAgentCount(), 10);
    const bool all = w.StepUntil(
        [&] {
            for (int i = 0; i < 12; ++i) {
                if (i == 3 || i == 5) continue;
                if (HorizontalDistance(agents[static_cast<size_t>(i)]->GetTransform().GetPosition(), goal(i)) > 0.5f)
                    return false;
            }
            return true;
        },
        60 * 20);
    EXPECT_TRUE(all);
}

// The agent list closes up after removals at the start of a step, the agents behind a hole told
// their new places on the workers: removing them later (from anywhere in the list) still works.
TEST(NavAgent, ManyAgentsLeavingOverSeveralFramesAreAllGone) {
    SetWorkerCount(4);
    {
        World w;  // no mesh: the agents wait off it, listed
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 3000; ++i) agents.push_back(w.AddAgent({float(i % 50), 0, float(i / 50)}));
        ASSERT_EQ(w.nav.GetAgentCount(), 3000);
        std::vector<bool> gone(agents.size(), false);
        for (int round = 0; round < 3; ++round) {
            // A few near the front, then the last ones and some in the middle.
            for (int i : {10 + round, 20 + round, 2999 - round, 1500 + round}) {
                Destroy(&agents[static_cast<size_t>(i)]->GetGameObject());
                gone[static_cast<size_t>(i)] = true;
            }
            w.Step(1);
        }
        EXPECT_EQ(w.nav.GetAgentCount(), 3000 - 12);
        // Every other one leaves too; the rest stay listed.
        int staying = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            if (gone[i]) continue;
            if (i % 2 == 0) agents[i]->SetEnabled(false);
            else ++staying;
        }
        w.Step(1);
        EXPECT_EQ(w.nav.GetAgentCount(), staying);
    }
    SetWorkerCount(1);
}

// The velocity is kept from the last crowd step; every change made between steps shows at once.
TEST(NavAgent, VelocityReadsBetweenStepsSeeEveryChange) {
    WallWorld w;
    NavMeshAgent* a = w.AddAgent({-8, 0, -8});
    a->SetSpeed(3.0f);
    ASSERT_TRUE(a->SetDestination({8, 0, -8}));
    w.Step(30);
    const Vec3 walking = a->GetVelocity();
    EXPECT_GT(walking.x, 1.0f);  // heading along +X

    a->SetVelocity({0, 0, 1.5f});  // read back before any step
    EXPECT_NEAR(a->GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(a->GetVelocity().z, 1.5f, 1e-6f);
    w.Step(1);
    EXPECT_NE(a->GetVelocity(), Vec3(0, 0, 1.5f));  // steered back toward the destination

    w.Step(10);
    a->GetTransform().SetPosition({-4, 0, -12});  // moved by someone else: placed again, keeping its velocity
    const Vec3 before = a->GetVelocity();
    w.Step(1);
    EXPECT_GT(Length(a->GetVelocity()), 0.5f);
    EXPECT_LT(Length(a->GetVelocity() - before), 3.0f);

    a->SetEnabled(false);
    EXPECT_EQ(a->GetVelocity(), Vec3(0.0f));
    a->SetEnabled(true);
    EXPECT_EQ(a->GetVelocity(), Vec3(0.0f));  // placed again standing
    EXPECT_TRUE(a->Warp({6, 0, 6}));
    EXPECT_EQ(a->GetVelocity(), Vec3(0.0f));
}

TEST(NavAgent, CrowdGrowsPastItsFirstCapacity) {
    World w;
    w.ground->Quad(-30, -30, 30, 30, 0);
    w.AddGroundSource();
    ASSERT_TRUE(w.nav.BuildNavMesh(navtest::Box({0, 0, 0}, {30, 5, 30})));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) agents.push_back(w.AddAgent({-29 + i * 2.0f, 0, -29 + j * 2.0f}));
    EXPECT_GE(w.nav.GetCrowdCapacity(), 900);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->IsOnNavMesh());
    ASSERT_TRUE(agents.back()->SetDestination({0, 0, 0}));
    w.Step(5);
    EXPECT_LT(HorizontalDistance(agents.back()->GetTransform().GetPosition(), {0, 0, 0}),
              HorizontalDistance({29, 0, 29}, {0, 0, 0}));
}

TEST(NavAgent, DestroyingTheSceneWithAgentsAndABuildRunningIsClean) {
    auto w = std::make_unique<World>();
    w->ground->Quad(-20, -20, 20, 20, 0);
    w->AddGroundSource();
    ASSERT_TRUE(w->nav.BuildNavMesh(navtest::Box({0, 0, 0}, {20, 5, 20})));
    NavMeshAgent* a = w->AddAgent({0, 0, 0});
    a->SetDestination({5, 0, 5});
    NavMeshAgent* b = w->AddAgent({3, 0, 0}, "B");
    ASSERT_EQ(w->nav.GetAgentCount(), 2);
    w->scene.Destroy(&b->GetGameObject());
    w->Step(1);
    EXPECT_EQ(w->nav.GetAgentCount(), 1);  // destroyed agents leave the crowd
    // A big background build that is still running when the scene goes.
    w->ground->HeightField(-20, -20, 20, 20, 200, [](float x, float z) { return 0.05f * (x + z); });
    NavBuildSettings fine;
    fine.cellSize = 0.1f;
    ASSERT_TRUE(w->nav.BuildNavMeshAsync(fine, navtest::Box({0, 0, 0}, {20, 5, 20})));
    EXPECT_TRUE(w->nav.IsBuilding());
    w.reset();  // cancels and joins the worker; the remaining agent leaves in OnDestroy
}

}  // namespace
}  // namespace vx
