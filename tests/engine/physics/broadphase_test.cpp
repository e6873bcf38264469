// SplitBroadphase on its own: which proxies pair, when pairs come and go, and that rays and box
// queries see both trees.
#include "engine/physics/internal/Broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace vx::physics_detail {
namespace {

constexpr int kActive = btBroadphaseProxy::DefaultFilter;
constexpr int kPassive = btBroadphaseProxy::DefaultFilter | kPassiveGroup;

class BroadphaseTest : public ::testing::Test {
protected:
    // Margins: 0.05 for active proxies, 0.2 for passive ones (as the world uses).
    SplitBroadphase bp{btScalar(0.05), btScalar(0.2)};

    btBroadphaseProxy* Add(btVector3 centre, btScalar half, int group) {
        btVector3 h(half, half, half);
        return bp.createProxy(centre - h, centre + h, 0, nullptr, group, btBroadphaseProxy::AllFilter, nullptr);
    }
    void Move(btBroadphaseProxy* p, btVector3 centre, btScalar half) {
        btVector3 h(half, half, half);
        bp.setAabb(p, centre - h, centre + h, nullptr);
    }
    int Pairs() { return bp.getOverlappingPairCache()->getNumOverlappingPairs(); }
    bool Paired(btBroadphaseProxy* a, btBroadphaseProxy* b) {
        return bp.getOverlappingPairCache()->findPair(a, b) != nullptr;
    }
    void Step() { bp.calculateOverlappingPairs(nullptr); }
};

TEST_F(BroadphaseTest, PassiveProxiesPairOnlyWithActiveOnes) {
    btBroadphaseProxy* a = Add(btVector3(0, 0, 0), 1, kPassive);
    btBroadphaseProxy* b = Add(btVector3(0.5, 0, 0), 1, kPassive);  // overlaps a
    EXPECT_EQ(Pairs(), 0);
    Move(b, btVector3(0.2, 0, 0), 1);
    Move(b, btVector3(5, 0, 0), 1);  // refits its leaf: still no pair with a passive proxy
    Move(b, btVector3(0.1, 0, 0), 1);
    EXPECT_EQ(Pairs(), 0);
    EXPECT_EQ(bp.GetProxyCount(true), 2);

    btBroadphaseProxy* c = Add(btVector3(0, 0, 0.5), 1, kActive);
    EXPECT_EQ(Pairs(), 2);
    EXPECT_TRUE(Paired(a, c));
    EXPECT_TRUE(Paired(b, c));
    btBroadphaseProxy* d = Add(btVector3(0, 0.5, 0), 1, kActive);  // active with active
    EXPECT_TRUE(Paired(c, d));
    EXPECT_EQ(Pairs(), 5);
    EXPECT_EQ(bp.GetProxyCount(false), 2);
    for (btBroadphaseProxy* p : {a, b, c, d}) bp.destroyProxy(p, nullptr);
}

TEST_F(BroadphaseTest, PairsFollowTheFatBoxes) {
    btBroadphaseProxy* wall = Add(btVector3(0, 0, 0), 1, kPassive);
    btBroadphaseProxy* arrow = Add(btVector3(0, 0, 10), 0.1, kActive);
    EXPECT_EQ(Pairs(), 0);

    // The active proxy moves in: paired as soon as the boxes meet.
    Move(arrow, btVector3(0, 0, 1.3), 0.1);  // 1.3 - 0.1 - 0.05 < 1 + 0.2: fat boxes meet
    EXPECT_TRUE(Paired(wall, arrow));
    // Moved out and a step later the pair is gone.
    Move(arrow, btVector3(0, 0, 10), 0.1);
    EXPECT_TRUE(Paired(wall, arrow));
    Step();
    EXPECT_FALSE(Paired(wall, arrow));

    // The passive proxy moves onto the resting active one: the pair comes back.
    Move(wall, btVector3(0, 0, 9), 1);
    EXPECT_TRUE(Paired(wall, arrow));
    Step();
    EXPECT_TRUE(Paired(wall, arrow));

    // Small moves inside the fat box change nothing in the tree.
    long refits = bp.GetLeafUpdates();
    Move(wall, btVector3(0, 0.1, 9), 1);
    Move(wall, btVector3(0.15, 0.1, 9.1), 1);
    EXPECT_EQ(bp.GetLeafUpdates(), refits);
    btVector3 mn, mx;
    bp.getAabb(wall, mn, mx);
    EXPECT_FLOAT_EQ(float(mn.x()), -0.85f);  // the exact bounds are still kept
    EXPECT_FLOAT_EQ(float(mx.z()), 10.1f);

    // A destroyed proxy takes its pairs with it.
    bp.destroyProxy(arrow, nullptr);
    EXPECT_EQ(Pairs(), 0);
    bp.destroyProxy(wall, nullptr);
}

// Collects the proxies a query offers.
struct Collect : btBroadphaseRayCallback {
    std::set<const btBroadphaseProxy*> seen;
    bool process(const btBroadphaseProxy* p) override {
        seen.insert(p);
        return true;
    }
};

TEST_F(BroadphaseTest, RaysAndBoxQueriesSeeBothTrees) {
    btBroadphaseProxy* ground = Add(btVector3(0, -1, 0), 1, kPassive);
    btBroadphaseProxy* body = Add(btVector3(0, 3, 0), 0.5, kActive);
    btBroadphaseProxy* aside = Add(btVector3(10, 3, 0), 0.5, kPassive);

    Collect ray;
    btVector3 from(0, 10, 0), to(0, -10, 0);
    btVector3 dir = (to - from).normalized();
    ray.m_rayDirectionInverse = btVector3(1e30f, btScalar(1) / dir.y(), 1e30f);
    ray.m_signs[0] = 0;
    ray.m_signs[1] = ray.m_rayDirectionInverse.y() < 0;
    ray.m_signs[2] = 0;
    ray.m_lambda_max = dir.dot(to - from);
    bp.rayTest(from, to, ray);
    EXPECT_EQ(ray.seen, (std::set<const btBroadphaseProxy*>{ground, body}));

    Collect box;
    bp.aabbTest(btVector3(-1, 2, -1), btVector3(11, 4, 1), box);
    EXPECT_EQ(box.seen, (std::set<const btBroadphaseProxy*>{body, aside}));

    btVector3 mn, mx;
    bp.getBroadphaseAabb(mn, mx);
    EXPECT_LE(float(mn.y()), -2.0f);
    EXPECT_GE(float(mx.x()), 10.5f);
    for (btBroadphaseProxy* p : {ground, body, aside}) bp.destroyProxy(p, nullptr);
    bp.getBroadphaseAabb(mn, mx);
    EXPECT_EQ(mn, btVector3(0, 0, 0));
}

}  // namespace
}  // namespace vx::physics_detail
