// libFuzzer target of the terrain file reader: any bytes, compressed or not, give a record or an
// error, never a crash or an allocation beyond the input's size and the stream cap.
#include "game/terrain/TerrainFile.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Groundwright::TerrainFileData out;
    std::span<const uint8_t> bytes(data, size);
    (void)Groundwright::Serialization::Deserialize(bytes, out);
    (void)Groundwright::Serialization::DeserializeCompressed(bytes, out, size_t(1) << 24);
    return 0;
}
