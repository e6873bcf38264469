// SplitBroadphase: two bounding-volume trees, passive proxies never tested against each other.
#include "engine/physics/internal/Broadphase.h"

#include "engine/core/Parallel.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vx::physics_detail {

namespace {

constexpr int kPassiveLookAheadMoves = 4;

// Offers every leaf it meets, except `self`, as a pair with `self`.
struct PairFinder : btDbvt::ICollide {
    btBroadphaseProxy* self = nullptr;
    btOverlappingPairCache* pairs = nullptr;
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != self) pairs->addOverlappingPair(self, other);
    }
};

// Gathers the leaves it meets, except `self`, as pairs with `self` (to be added later).
struct PairGatherer : btDbvt::ICollide {
    btBroadphaseProxy* self = nullptr;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>>* out = nullptr;
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != self) out->emplace_back(self, other);
    }
};

template <class Callback>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(Callback& cb) : callback(cb) {}
    Callback& callback;
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

// Pairs whose fat boxes no longer overlap.
struct PartedPairs : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        auto* a = static_cast<SplitBroadphase::Proxy*>(pair.m_pProxy0);
        auto* b = static_cast<SplitBroadphase::Proxy*>(pair.m_pProxy1);
        return !Intersect(a->fat, b->fat);
    }
};

struct ProxyDeleter : btDbvt::ICollide {
    void Process(const btDbvtNode* leaf) override { delete static_cast<SplitBroadphase::Proxy*>(leaf->data); }
};

}  // namespace

SplitBroadphase::SplitBroadphase(btScalar activeMargin, btScalar passiveMargin) : margins_{activeMargin, passiveMargin} {
    // A re-fitted passive leaf is re-inserted near where it was (objects move a little at a
    // time), not from the root.
    for (int t = 1; t <= kPassiveTrees; ++t) trees_[t].m_lkhd = 4;
}

int SplitBroadphase::GetProxyCount(bool passive) const {
    if (!passive) return trees_[0].m_leaves;
    int n = 0;
    for (int t = 1; t <= kPassiveTrees; ++t) n += trees_[t].m_leaves;
    return n;
}

SplitBroadphase::~SplitBroadphase() {
    // Proxies the world did not destroy (a world torn down with objects in it).
    ProxyDeleter deleter;
    for (btDbvt& t : trees_)
        if (t.m_root) btDbvt::enumLeaves(t.m_root, deleter);
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                                int group, int mask, btDispatcher*) {
    auto* p = new Proxy(aabbMin, aabbMax, userPtr, group, mask);
    p->m_uniqueId = ++nextId_;
    p->passive = (group & kPassiveGroup) != 0;
    p->tree = p->passive ? 1 + p->m_uniqueId % kPassiveTrees : 0;
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btScalar margin = margins_[p->passive ? 1 : 0];
    box.Expand(btVector3(margin, margin, margin));
    p->leaf = trees_[p->tree].insert(box, p);
    p->fat = box;
    FindPairs(*p);
    return p;
}

void SplitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    trees_[p->tree].remove(p->leaf);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    delete p;
}

void SplitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*) {
    if (SetBounds(proxy, aabbMin, aabbMax)) Refit(proxy);
}

bool SplitBroadphase::SetBounds(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    auto* p = static_cast<Proxy*>(proxy);
    // A passive leaf re-fitted also reaches where the last move would take it in a few more
    // moves: walkers keep walking the same way.
    p->ahead = p->passive ? (aabbMin - p->m_aabbMin) * btScalar(kPassiveLookAheadMoves) : btVector3(0, 0, 0);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    // Inside its fat box: no tree change, no new pair possible.
    return !p->fat.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax));
}

void SplitBroadphase::MoveLeaf(Proxy& p) {
    btDbvtVolume box = btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
    trees_[p.tree].update(p.leaf, box, p.ahead, margins_[p.passive ? 1 : 0]);
    p.fat = p.leaf->volume;
}

void SplitBroadphase::Refit(btBroadphaseProxy* proxy) {
    auto* p = static_cast<Proxy*>(proxy);
    MoveLeaf(*p);
    ++leafUpdates_;
    FindPairs(*p);
}

void SplitBroadphase::RefitAll(btBroadphaseProxy* const* proxies, size_t count) {
    // An active proxy looks into the passive trees: the runs of passive ones around it move
    // before and after it, as one after another would.
    for (size_t i = 0; i < count;) {
        if (!static_cast<Proxy*>(proxies[i])->passive) {
            Refit(proxies[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < count && static_cast<Proxy*>(proxies[end])->passive) ++end;
        RefitPassive(proxies + i, end - i);
        i = end;
    }
}

void SplitBroadphase::RefitPassive(btBroadphaseProxy* const* proxies, size_t count) {
    constexpr size_t kFewest = 64;  // fewer leaves are moved on the calling thread
    if (count < kFewest || WorkerCount() <= 1) {
        for (size_t i = 0; i < count; ++i) Refit(proxies[i]);
        return;
    }
    // Each passive tree's leaves move on one worker, in the given order. Moving a passive leaf
    // changes only its own tree, and its pairs come from the active tree alone, so the leaves
    // of different trees do not see each other.
    ParallelFor(kPassiveTrees, 1, [&](size_t begin, size_t end, int) {
        for (size_t t = begin; t < end; ++t)
            for (size_t i = 0; i < count; ++i) {
                auto* p = static_cast<Proxy*>(proxies[i]);
                if (size_t(p->tree) == 1 + t) MoveLeaf(*p);
            }
    });
    leafUpdates_ += long(count);
    // Their pairs, gathered in fixed blocks of the list (the same blocks with any number of
    // workers) and added block after block.
    constexpr size_t kBlock = 256;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    std::vector<std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>>> found(blocks);
    if (trees_[0].m_root) {
        ParallelFor(blocks, 1, [&](size_t begin, size_t end, int) {
            btNodeStack stack;
            PairGatherer gather;
            for (size_t b = begin; b < end; ++b) {
                gather.out = &found[b];
                for (size_t i = b * kBlock; i < std::min(count, (b + 1) * kBlock); ++i) {
                    auto* p = static_cast<Proxy*>(proxies[i]);
                    gather.self = p;
                    trees_[0].collideTVNoStackAlloc(trees_[0].m_root, p->fat, stack, gather);
                }
            }
        });
    }
    for (const auto& block : found)
        for (const auto& [self, other] : block) pairs_.addOverlappingPair(self, other);
}

void SplitBroadphase::FindPairs(Proxy& p) {
    PairFinder finder;
    finder.self = &p;
    finder.pairs = &pairs_;
    trees_[0].collideTVNoStackAlloc(trees_[0].m_root, p.fat, pairStack_, finder);
    if (!p.passive)
        for (int t = 1; t <= kPassiveTrees; ++t) trees_[t].collideTVNoStackAlloc(trees_[t].m_root, p.fat, pairStack_, finder);
}

void SplitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    LeafVisitor<btBroadphaseRayCallback> visitor(rayCallback);
    for (btDbvt& t : trees_)
        t.rayTestInternal(t.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                          rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, visitor);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    // A local stack: the callback may run a query of its own.
    LeafVisitor<btBroadphaseAabbCallback> visitor(callback);
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& t : trees_) t.collideTV(t.m_root, box, visitor);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    if (pairs_.getNumOverlappingPairs() > 0) {
        PartedPairs parted;
        pairs_.processAllOverlappingPairs(&parted, dispatcher);
    }
    for (btDbvt& t : trees_) t.optimizeIncremental(1);
}

void SplitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtVolume bounds;
    bool any = false;
    for (const btDbvt& t : trees_) {
        if (!t.m_root) continue;
        if (any) Merge(bounds, t.m_root->volume, bounds);
        else bounds = t.m_root->volume;
        any = true;
    }
    if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

}  // namespace vx::physics_detail
