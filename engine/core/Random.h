// The one seedable random source of a run. The same seed gives the same sequence on every
// platform (our own generator and range mapping, no std distributions).
#pragma once

#include <cstdint>

namespace vx {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }
    // Integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    // Float in [min, max], both ends included.
    float Range(float min, float max);
    // Float in [0, 1], both ends included.
    float Value();

private:
    uint64_t s_[4];
};

namespace Random {
// The process-wide source used by the game.
RandomSource& Source();
inline void Seed(uint64_t seed) { Source().Seed(seed); }
inline int Range(int min, int maxExclusive) { return Source().Range(min, maxExclusive); }
inline float Range(float min, float max) { return Source().Range(min, max); }
inline float Value() { return Source().Value(); }
}  // namespace Random

}  // namespace vx
