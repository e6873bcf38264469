// Bundle: several named files carried as one, for sharing (a scene with its terrain, a replay).
//
// On disk a bundle is one gzip member around
//
//   "VXBUNDLE"                 8 bytes
//   version                    u32, little endian (kBundleVersion)
//   kind                       u16 length + bytes ("scene", "replay": what the parts make up)
//   part count                 u32
//   per part: name             u16 length + bytes (a plain file name)
//             size             u32 + that many bytes
//
// and nothing after the last part. Reading is strict: the gzip checksum, the magic, the
// version, every length against what is left, names that are plain file names and differ, a
// cap on the parts and on the decompressed size. A bundle is only a carrier: what its parts
// hold is checked by the readers of those files.
#pragma once

#include "engine/platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr uint32_t kBundleVersion = 1;
inline constexpr size_t kBundleMaxParts = 16;
inline constexpr size_t kBundleMaxNameBytes = 64;
inline constexpr size_t kBundleMaxKindBytes = 32;
// Largest decompressed bundle read unless told otherwise (64 MiB).
inline constexpr size_t kBundleDefaultMaxBytes = size_t(64) << 20;

struct BundlePart {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct Bundle {
    std::string kind;
    std::vector<BundlePart> parts;
    // The part of that name; null when there is none.
    const BundlePart* Find(std::string_view name) const;
};

// The bundle compressed. Fails for a kind or part that the reader would refuse.
Status WriteBundle(const Bundle& bundle, std::vector<uint8_t>& out);
// Reads a bundle; `where` names the source in messages. On failure `out` is left empty.
Status ReadBundle(std::span<const uint8_t> bytes, const std::string& where, Bundle& out,
                  size_t maxBytes = kBundleDefaultMaxBytes);

}  // namespace vx
