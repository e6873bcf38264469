// The random seed of the scene-level battle tests: `fallback` unless the environment variable
// VEXILLA_TEST_SEED holds a whole number, so a loop over seeds (scripts/test-seeds.sh) can run
// the same suites while CTest keeps one fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace vxtest {

inline uint64_t TestSeed(uint64_t fallback) {
    const char* text = std::getenv("VEXILLA_TEST_SEED");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (*end != '\0' || *text == '-') {
        ADD_FAILURE() << "VEXILLA_TEST_SEED must be a whole number >= 0, got '" << text << "'";
        return fallback;
    }
    return static_cast<uint64_t>(seed);
}

}  // namespace vxtest
