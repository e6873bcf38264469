// Gzip input (the compressed files the game reads): any bytes decompress within the output
// limit or fail with a message; what compresses comes back unchanged.
#include "FuzzCheck.h"
#include "engine/platform/Gzip.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    std::vector<uint8_t> out;
    constexpr size_t kLimit = size_t(16) << 20;
    const vx::Status st = vx::GzipDecompress(input, out, kLimit);
    if (!st) VX_FUZZ_CHECK(!st.error().empty(), "a failure without a message");
    else VX_FUZZ_CHECK(out.size() <= kLimit, "output beyond the limit");
    vx::LooksLikeGzip(input);

    if (size <= 4096) {
        std::vector<uint8_t> packed, back;
        VX_FUZZ_CHECK(vx::GzipCompress(input, packed).ok(), "compression failed");
        VX_FUZZ_CHECK(vx::GzipDecompress(packed, back).ok(), "own output does not decompress");
        VX_FUZZ_CHECK(back == std::vector<uint8_t>(data, data + size), "round trip changed the bytes");
    }
    return 0;
}
