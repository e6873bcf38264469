// Gzip (RFC 1952) compression of byte buffers, on zlib.
//
// - GzipCompress writes one gzip member. GzipDecompress reads one or more concatenated members
//   (as gzip itself does) and checks each member's CRC-32 and length.
// - Damaged, truncated or non-gzip input fails with a message; output is capped so a small
//   hostile file cannot exhaust memory.
#pragma once

#include "engine/platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vx {

// Largest output GzipDecompress produces unless told otherwise (256 MiB).
inline constexpr size_t kGzipDefaultMaxOutput = size_t(256) << 20;

// Compresses bytes into a gzip member (level 0..9, -1 = zlib's default). Cost: O(n).
Status GzipCompress(std::span<const uint8_t> input, std::vector<uint8_t>& out, int level = -1);
// Decompresses gzip data; fails (out empty) on damage or when the result would exceed maxOutput.
Status GzipDecompress(std::span<const uint8_t> input, std::vector<uint8_t>& out,
                      size_t maxOutput = kGzipDefaultMaxOutput);

// True when the buffer starts with the gzip magic bytes 1f 8b.
bool LooksLikeGzip(std::span<const uint8_t> input);

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace vx
