// Internal to engine/physics: the broadphase of a world where most objects move every step but
// can never meet each other (soldiers' capsules and animated kinematic body parts).
//
// Proxies are split into bounding-volume trees:
// - passive: objects that can only meet active ones (statics, kinematic bodies, the character
//   mover) - the filter group carries kPassiveGroup; they are dealt by creation order to
//   kPassiveTrees trees, so many moved leaves can be re-fitted on several threads at once (one
//   tree per thread, each tree's leaves in the order given);
// - active: everything else (dynamic bodies, triggers), in one tree.
// Two passive proxies never form a pair, so a moved passive proxy is only tested against the
// (small) active tree, while a moved active proxy is tested against all of them. Each leaf holds a
// fattened box (passive ones stretched along their last move); a proxy whose new bounds stay
// inside it costs a compare and nothing else. Pairs follow the fat boxes: made when they start
// to overlap, dropped once they part.
#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>

namespace vx::physics_detail {

// Filter group bit of a proxy that never pairs with another passive proxy.
constexpr int kPassiveGroup = 1 << 10;
// Trees the passive proxies are dealt to (fixed: the trees, and so every pair and query
// order, do not depend on the number of threads).
constexpr int kPassiveTrees = 8;

class SplitBroadphase : public btBroadphaseInterface {
public:
    // How far (m) a leaf's box reaches past its proxy's bounds, for active and passive proxies.
    explicit SplitBroadphase(btScalar activeMargin = btScalar(0.05), btScalar passiveMargin = btScalar(0.05));
    ~SplitBroadphase() override;
    SplitBroadphase(const SplitBroadphase&) = delete;
    SplitBroadphase& operator=(const SplitBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    // setAabb in two halves, for a pass that moves many proxies on several threads: SetBounds
    // writes only the proxy (its bounds and the stretch its leaf would take) and says whether it
    // left its fat box; Refit, on one thread and in a fixed order, moves its leaf and finds its
    // new pairs. setAabb is the two in a row.
    bool SetBounds(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);
    void Refit(btBroadphaseProxy* proxy);
    // Refit of each proxy in turn, with the same trees and pairs as that: runs of passive
    // proxies move their leaves on the worker pool (a tree per worker) and look for pairs
    // there too, the pairs added afterwards in the given order.
    void RefitAll(btBroadphaseProxy* const* proxies, size_t count);
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // Drops pairs whose boxes parted and keeps the trees in shape.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // --- statistics (tests, benchmarks) ---
    int GetProxyCount(bool passive) const;
    // Leaf boxes re-fitted since the world was made (a proxy left its fat box).
    long GetLeafUpdates() const { return leafUpdates_; }

    struct Proxy : btBroadphaseProxy {
        Proxy(const btVector3& mn, const btVector3& mx, void* user, int group, int mask)
            : btBroadphaseProxy(mn, mx, user, group, mask) {}
        btDbvtNode* leaf = nullptr;
        btDbvtVolume fat;  // copy of the leaf's box, read by every move (no trip to the leaf)
        btVector3 ahead{0, 0, 0};  // how far a re-fit leaf reaches along the last move
        bool passive = false;
        int tree = 0;  // index in trees_
    };

private:
    void FindPairs(Proxy& p);
    void MoveLeaf(Proxy& p);
    void RefitPassive(btBroadphaseProxy* const* proxies, size_t count);

    btHashedOverlappingPairCache pairs_;
    btDbvt trees_[1 + kPassiveTrees];  // [0] active, then the passive ones
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    btNodeStack pairStack_;
    btScalar margins_[2];
    int nextId_ = 0;
    long leafUpdates_ = 0;
};

}  // namespace vx::physics_detail
