// Shared by the fuzz targets: a check that stops the run (libFuzzer keeps the input) when a
// reader breaks a promise it makes about its results.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define VX_FUZZ_CHECK(cond, what)                                                     \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

namespace vxfuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Every failure names its file at the start of the message.
inline void CheckMessage(const std::string& error, std::string_view fileName) {
    VX_FUZZ_CHECK(!error.empty(), "a failure without a message");
    VX_FUZZ_CHECK(error.find(fileName) != std::string::npos, "a message that does not name the file");
}

}  // namespace vxfuzz
