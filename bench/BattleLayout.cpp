/*
 * Places two mirrored blocks of soldiers by index and sizes a square field around them, both from
 * the same column count.
 */
#include "bench/BattleLayout.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {
// Roughly twice as wide as deep: 100 soldiers give ceil(14.14) = 15 columns. The minimum of 1
// keeps Ranks from dividing by zero.
int Columns(const LayoutSettings& s) { return std::max(1, static_cast<int>(std::ceil(std::sqrt(2.0 * s.perSide)))); }
int Ranks(const LayoutSettings& s) { return (s.perSide + Columns(s) - 1) / Columns(s); }
}  // namespace

// Indices fill ranks outward from the gap, so the last ones become archers: 75 to 99 of 100, in
// ranks 5 and 6.
std::vector<LayoutSoldier> MakeArmies(const LayoutSettings& s) {
    std::vector<LayoutSoldier> out;
    const int cols = Columns(s);
    const int archers = static_cast<int>(std::lround(s.perSide * s.archerShare));
    for (int side = 0; side < 2; ++side) {
        const bool ally = side == 0;
        const float dir = ally ? -1.0f : 1.0f;  // away from the centre line
        for (int i = 0; i < s.perSide; ++i) {
            const int rank = i / cols, col = i % cols;
            LayoutSoldier so;
            so.ally = ally;
            so.archer = i >= s.perSide - archers;
            so.yaw = ally ? 90.0f : -90.0f;
            const float x = dir * (s.gap * 0.5f + static_cast<float>(rank) * s.spacing);
            const float z = (static_cast<float>(col) - 0.5f * static_cast<float>(cols - 1)) * s.spacing;
            so.position = vx::Vec3(x, 0.0f, z);
            out.push_back(so);
        }
    }
    return out;
}

// By default depth 58 exceeds width 30, and 58 + 60 = 118 rises to the 120 floor.
float MapSizeFor(const LayoutSettings& s) {
    const float width = static_cast<float>(Columns(s)) * s.spacing;
    const float depth = s.gap + 2.0f * static_cast<float>(Ranks(s)) * s.spacing;
    return std::max(120.0f, std::max(width, depth) + 60.0f);
}

}  // namespace bench
