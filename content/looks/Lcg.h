#pragma once
// A small deterministic sequence for dressing scenes (scenery, stars, props): the same seed
// places the same things on every run and platform, and it never draws from the game's random
// source, so dressing a scene cannot change how a battle plays.

#include <cstdint>

namespace content::looks {

struct Lcg {
    uint32_t s;
    // In [0, 1).
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

}  // namespace content::looks
