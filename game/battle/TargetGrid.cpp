/*
 * Keeps a binary tree of boxes and free counts over the slots, stored as flat arrays. Build fills
 * it from the leaves up; Remove and SetFreeHint then adjust only the flags and counts, leaving the
 * boxes as built.
 */
#include "game/battle/TargetGrid.h"

#include <algorithm>
#include <cmath>

namespace battle {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// The computed distance of a point in a box can fall a few float steps below the box's own
// computed distance; the bound gives up this much so that such a point is never skipped.
constexpr float kRelativeMargin = 1e-5f;
constexpr float kAbsoluteMargin = 1e-6f;
}  // namespace

void TargetGrid::Clear() {
    positions_.clear();
    alive_.clear();
    free_.clear();
    // A box from +infinity to -infinity is the empty one: the first point merged in replaces both
    // ends, and until then its lower bound is infinite.
    boxes_.assign(2, Box{vx::Vec3(kInf), vx::Vec3(-kInf)});
    freeCount_.assign(2, 0);
    leafBase_ = 1;
}

void TargetGrid::Build(const vx::Vec3* positions, const uint8_t* alive, const uint8_t* freeHint, size_t count) {
    positions_.assign(positions, positions + count);
    alive_.assign(alive, alive + count);
    free_.resize(count);
    for (size_t i = 0; i < count; ++i) free_[i] = alive_[i] && freeHint[i] ? 1 : 0;

    // Rounded up, then widened to a power of two: 20 entries need 3 buckets, so leafBase_ becomes
    // 4, the leaves are nodes 4 to 7 and the last stays empty.
    const size_t buckets = std::max<size_t>(1, (count + kBucket - 1) / kBucket);
    leafBase_ = 1;
    while (leafBase_ < buckets) leafBase_ *= 2;
    boxes_.assign(2 * static_cast<size_t>(leafBase_), Box{vx::Vec3(kInf), vx::Vec3(-kInf)});
    freeCount_.assign(2 * static_cast<size_t>(leafBase_), 0);

    // Leaves: the live entries of each bucket.
    for (size_t i = 0; i < count; ++i) {
        if (!alive_[i]) continue;
        const size_t k = leafBase_ + i / kBucket;
        Box& b = boxes_[k];
        b.mn = glm::min(b.mn, positions_[i]);
        b.mx = glm::max(b.mx, positions_[i]);
        freeCount_[k] += free_[i];
    }
    // Inner nodes, bottom up.
    for (size_t k = leafBase_ - 1; k >= 1; --k) {
        const Box& l = boxes_[2 * k];
        const Box& r = boxes_[2 * k + 1];
        boxes_[k] = Box{glm::min(l.mn, r.mn), glm::max(l.mx, r.mx)};
        freeCount_[k] = freeCount_[2 * k] + freeCount_[2 * k + 1];
    }
}

// Walks from the leaf to the root: with leafBase_ 4, slot 17 changes nodes 6, 3 and 1.
void TargetGrid::AddFree(size_t slot, int delta) {
    for (size_t k = leafBase_ + slot / kBucket; k >= 1; k /= 2) freeCount_[k] += delta;
}

// The boxes are not shrunk: an oversized one only lowers the bound, which can cost a visit but
// never hides a nearer entry.
void TargetGrid::Remove(size_t slot) {
    if (slot >= alive_.size() || !alive_[slot]) return;
    alive_[slot] = 0;
    if (free_[slot]) {
        free_[slot] = 0;
        AddFree(slot, -1);
    }
}

void TargetGrid::SetFreeHint(size_t slot, bool mayBeFree) {
    if (slot >= alive_.size() || !alive_[slot]) return;
    const uint8_t v = mayBeFree ? 1 : 0;
    // An unchanged hint must not reach the counts, or they would drift from the flags.
    if (free_[slot] == v) return;
    free_[slot] = v;
    AddFree(slot, mayBeFree ? 1 : -1);
}

float TargetGrid::LowerBound(uint32_t k, vx::Vec3 p) const {
    const Box& b = boxes_[k];
    // The gap on an axis is 0 within the box's span; for a span of 0 to 4 and p at 7 it is 3.
    const float dx = std::max({0.0f, b.mn.x - p.x, p.x - b.mx.x});
    const float dy = std::max({0.0f, b.mn.y - p.y, p.y - b.mx.y});
    const float dz = std::max({0.0f, b.mn.z - p.z, p.z - b.mx.z});
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d * (1.0f - kRelativeMargin) - kAbsoluteMargin;
}

}  // namespace battle
