#pragma once
// TargetGrid: an index over one side's soldiers that answers the twice-a-second target search
// without scanning the whole side.
//
// The search is order dependent: its first pass walks the side's list in order and pairs every
// free enemy that is nearer than the best so far (the strict prefix minima of the distances), its
// second pass takes the nearest enemy of all, the first one in list order on a tie. The index
// keeps that order: its slots are the list's entries in list order, gathered in buckets of
// consecutive slots under a binary tree of bounding boxes. Both passes walk the tree in slot
// order and skip every subtree that cannot hold a nearer entry (its box is at least as far as the
// best so far) and, in the first pass, every subtree without a free entry. Skipping never changes
// the answer: the same entries are paired, in the same order, and the same target is chosen as
// by the full scan (`FullScanSearch` below, kept as the reference).
//
// Rules
// - Slots are fixed at Build; an entry that leaves the list mid-frame is Remove()d (the order of
//   the others is unchanged). An entry joining the list needs a new Build.
// - "Free" hints: a slot's hint must be set whenever the entry may be free. Pairing clears it; an
//   entry that becomes free again must be reported with SetFreeHint(slot, true). The live state is
//   always asked through the caller's `state(slot)` before an entry is used, so a stale "may be
//   free" hint only costs time, never changes a result.
// - Distances are measured exactly as the game does (vx::Distance of the stored positions); box
//   tests keep a small safety margin, so rounding cannot drop a candidate.

#include "engine/math/Math.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace battle {

// Live state of an entry, asked when the search reaches it.
enum class EntryState : uint8_t {
    Gone = 0,     // destroyed: skipped by both passes
    Engaged = 1,  // in a fight: skipped by the first pass, a candidate of the second
    Free = 2,     // a candidate of both passes
};

// What a search found: the target's slot (-1: none) and its distance; `paired` when the first
// pass chose it (it and every other record were then handed to `pair`).
struct SearchResult {
    int32_t slot = -1;
    float distance = std::numeric_limits<float>::infinity();
    bool paired = false;
    bool operator==(const SearchResult&) const = default;
};

// The reference search: both passes over every entry in order, as the side's list is scanned.
// `state(slot)` -> EntryState; `pair(slot, distance)` is called for every first-pass record in
// slot order. Cost: O(n) per pass.
template <class State, class Pair>
SearchResult FullScanSearch(const vx::Vec3* positions, const uint8_t* alive, size_t count, vx::Vec3 me, float range,
                            State&& state, Pair&& pair) {
    SearchResult r;
    for (size_t i = 0; i < count; ++i) {
        if (!alive[i] || state(i) != EntryState::Free) continue;
        const float d = vx::Distance(me, positions[i]);
        if (d < range && d < r.distance) {
            r.slot = static_cast<int32_t>(i);
            r.distance = d;
            r.paired = true;
            pair(i, d);
        }
    }
    if (r.slot >= 0) return r;
    for (size_t i = 0; i < count; ++i) {
        if (!alive[i] || state(i) == EntryState::Gone) continue;
        const float d = vx::Distance(me, positions[i]);
        if (d < range && d < r.distance) {
            r.slot = static_cast<int32_t>(i);
            r.distance = d;
        }
    }
    return r;
}

class TargetGrid {
public:
    static constexpr uint32_t kBucket = 8;  // consecutive slots per leaf

    // Indexes `count` entries: positions, live flags (0: skipped for good) and free hints
    // (1: may be free). Cost: O(count). The arrays are copied.
    void Build(const vx::Vec3* positions, const uint8_t* alive, const uint8_t* freeHint, size_t count);
    void Clear();
    size_t Size() const { return positions_.size(); }

    // The entry leaves the side (it died or was destroyed). Cost: O(log n).
    void Remove(size_t slot);
    // The entry may be free (true) or is known to be engaged (false). Cost: O(log n).
    void SetFreeHint(size_t slot, bool mayBeFree);
    bool IsAlive(size_t slot) const { return slot < alive_.size() && alive_[slot]; }
    vx::Vec3 GetPosition(size_t slot) const { return positions_[slot]; }

    // The target search from `me` with sight `range`, same contract and result as
    // FullScanSearch over the indexed entries. Cost: about O(log n) per record plus the
    // buckets near the answer.
    template <class State, class Pair>
    SearchResult Search(vx::Vec3 me, float range, State&& state, Pair&& pair);

    // Subtrees and buckets entered by the last Search (a measure of its work).
    uint32_t GetLastVisits() const { return lastVisits_; }

private:
    struct Box {
        vx::Vec3 mn, mx;
    };
    // A lower bound of the distance, as vx::Distance computes it, from `p` to any point of box k.
    float LowerBound(uint32_t k, vx::Vec3 p) const;
    bool IsLeaf(uint32_t k) const { return k >= leafBase_; }
    void AddFree(size_t slot, int delta);

    std::vector<vx::Vec3> positions_;
    std::vector<uint8_t> alive_;
    std::vector<uint8_t> free_;        // hint per slot
    std::vector<Box> boxes_;           // implicit tree: node 1 is the root, k has 2k and 2k+1
    std::vector<int32_t> freeCount_;   // hinted-free live slots per node
    uint32_t leafBase_ = 1;            // first leaf node; leaf b covers slots [b*kBucket, ...)
    uint32_t lastVisits_ = 0;
    std::vector<uint32_t> stack_;
};

// ---- implementation of the templates -------------------------------------------------------

template <class State, class Pair>
SearchResult TargetGrid::Search(vx::Vec3 me, float range, State&& state, Pair&& pair) {
    SearchResult r;
    lastVisits_ = 0;
    const size_t n = positions_.size();
    if (n == 0) return r;
    // `best` is the smaller of the range and the best distance so far, as in the scan's test.
    float best = range;

    // First pass: free entries in slot order; every one nearer than the best so far is paired.
    stack_.clear();
    stack_.push_back(1);
    while (!stack_.empty()) {
        const uint32_t k = stack_.back();
        stack_.pop_back();
        if (freeCount_[k] <= 0 || LowerBound(k, me) >= best) continue;
        ++lastVisits_;
        if (!IsLeaf(k)) {
            stack_.push_back(2 * k + 1);  // right after left: slot order
            stack_.push_back(2 * k);
            continue;
        }
        const size_t begin = static_cast<size_t>(k - leafBase_) * kBucket;
        const size_t end = std::min(n, begin + kBucket);
        for (size_t i = begin; i < end; ++i) {
            if (!free_[i]) continue;
            const EntryState s = state(i);
            if (s != EntryState::Free) {
                if (s == EntryState::Engaged) SetFreeHint(i, false);
                else Remove(i);
                continue;
            }
            const float d = vx::Distance(me, positions_[i]);
            if (d < best) {
                best = d;
                r.slot = static_cast<int32_t>(i);
                r.distance = d;
                r.paired = true;
                SetFreeHint(i, false);  // paired entries are in a fight now
                pair(i, d);
            }
        }
    }
    if (r.slot >= 0) return r;

    // Second pass: every entry still there, the nearest in range, the first on a tie.
    best = range;
    stack_.push_back(1);
    while (!stack_.empty()) {
        const uint32_t k = stack_.back();
        stack_.pop_back();
        if (LowerBound(k, me) >= best) continue;
        ++lastVisits_;
        if (!IsLeaf(k)) {
            stack_.push_back(2 * k + 1);
            stack_.push_back(2 * k);
            continue;
        }
        const size_t begin = static_cast<size_t>(k - leafBase_) * kBucket;
        const size_t end = std::min(n, begin + kBucket);
        for (size_t i = begin; i < end; ++i) {
            if (!alive_[i]) continue;
            const float d = vx::Distance(me, positions_[i]);
            if (d < best) {
                if (state(i) == EntryState::Gone) {
                    Remove(i);
                    continue;
                }
                best = d;
                r.slot = static_cast<int32_t>(i);
                r.distance = d;
            }
        }
    }
    return r;
}

}  // namespace battle
