#pragma once
// The battle the benchmarks measure: two armies of N soldiers each, drawn up in blocks facing
// each other across a gap - melee in front, archers in the rear ranks - listed front rank first,
// left to right, as a side registers them. Shared by every benchmark so their figures compare.

#include "engine/math/Math.h"

#include <vector>

namespace bench {

struct LayoutSoldier {
    vx::Vec3 position{0.0f};  // on the ground plane (y = 0)
    float yaw = 0.0f;         // facing, degrees: the ally faces +X, the enemy -X
    bool archer = false;
    bool ally = true;
};

struct LayoutSettings {
    int perSide = 100;
    float gap = 30.0f;         // between the two front ranks, world units
    float spacing = 2.0f;      // between neighbours in a block
    float archerShare = 0.25f; // of each side, in the rear ranks
};

// Ally soldiers first (index 0 .. N-1), then the enemy's.
std::vector<LayoutSoldier> MakeArmies(const LayoutSettings& s);
// Side of the square battlefield that holds the armies with a margin.
float MapSizeFor(const LayoutSettings& s);

// Ranges of the unit types the layout uses (the game's legionary and archer records).
inline constexpr float kMeleeRange = 60.0f;
inline constexpr float kArcherRange = 70.0f;

}  // namespace bench
