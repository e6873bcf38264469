/*
 * Generates 64-bit values from a four-word state and maps them to integer and float ranges; the
 * shared source starts from seed 1.
 */
#include "engine/core/Random.h"

namespace vx {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomSource::Seed(uint64_t seed) {
    uint64_t x = seed;
    // Four successive outputs of the mixer fill the state, so even seed 0 avoids the all-zero
    // state, which the generator could never leave.
    for (auto& s : s_) s = SplitMix(x);
}

// xoshiro256** by Blackman and Vigna.
uint64_t RandomSource::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int RandomSource::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened before subtracting, since INT_MIN to INT_MAX spans 4294967295 and overflows int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do { r = NextU64(); } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float RandomSource::Value() {
    constexpr uint32_t kMax = (1u << 24) - 1;
    // 24 bits convert to float exactly, and dividing by 2^24 - 1 lets the result reach 1.
    return static_cast<float>(NextU32() >> 8 & kMax) / static_cast<float>(kMax);
}

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

namespace Random {
RandomSource& Source() {
    static RandomSource source(1);
    return source;
}
}  // namespace Random

}  // namespace vx
