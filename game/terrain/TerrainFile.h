#pragma once
// The terrain file: a gzip stream holding one .NET binary serialisation stream of a
// Groundwright.TerrainFileData object graph.
//
//   TerrainFileData { terrains: List<TerrainSaveData> }   the list as _items (capacity long,
//                                                         null after the count), _size, _version
//   TerrainSaveData { posX, posZ: float; mapSizeX, mapSizeY, mapSizeZ: int32;
//                     splatMap: float[rows, cols, layers]; heightMap: float[res, res];
//                     detailMap: int32[rows, cols] or null }      grids row-major
//
// Reading is strict: only these classes (under any library name) and the arrays they use are
// accepted, every object is used once, and a damaged file gives one message naming the offset.
// The JSON form (vexilla-terrain to-json / from-json) carries the same values, floats exactly.

#include "engine/platform/Status.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class DataDirectory;
}

namespace Groundwright {

struct TerrainSaveData {
    float posX = 0.0f;
    float posZ = 0.0f;
    int32_t mapSizeX = 0;
    int32_t mapSizeY = 0;
    int32_t mapSizeZ = 0;
    std::array<int32_t, 3> splatDims{0, 0, 0};   // alpha rows, alpha columns, layers
    std::vector<float> splatMap;                 // row-major, layer fastest
    std::array<int32_t, 2> heightDims{0, 0};     // rows (z), columns (x)
    std::vector<float> heightMap;                // row-major, 0..1 of mapSizeY
    bool hasDetailMap = false;                   // false: null in the file
    std::array<int32_t, 2> detailDims{0, 0};
    std::vector<int32_t> detailMap;
    bool operator==(const TerrainSaveData&) const = default;
};

struct TerrainFileData {
    std::vector<TerrainSaveData> terrains;
    // The list's capacity and change count as stored; 0 means "as a list that had each entry
    // added once" (capacity 4, doubling; version = the count).
    int32_t listCapacity = 0;
    int32_t listVersion = -1;
    bool operator==(const TerrainFileData&) const = default;
};

// The library name the game records for its two classes.
inline constexpr std::string_view kTerrainLibraryName = "Vexilla.Groundwright, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
// Largest decompressed stream a terrain file may hold (1 GiB covers a 4097 grid with its maps).
inline constexpr size_t kTerrainMaxStreamBytes = size_t(1) << 30;

class Serialization {
public:
    // The object graph as an uncompressed stream. Fails for grids whose size does not match
    // their dimensions.
    static vx::Status Serialize(const TerrainFileData& value, std::vector<uint8_t>& out);
    static vx::Status Deserialize(std::span<const uint8_t> bytes, TerrainFileData& out);
    // The stream gzip-compressed (default level), and back.
    static vx::Status SerializeCompressed(const TerrainFileData& value, std::vector<uint8_t>& out);
    static vx::Status DeserializeCompressed(std::span<const uint8_t> bytes, TerrainFileData& out,
                                            size_t maxStreamBytes = kTerrainMaxStreamBytes);
};

// The JSON form: {"terrains": [{"posX": .., "posZ": .., "mapSizeX": .., "mapSizeY": ..,
// "mapSizeZ": .., "heightMap": [[..]], "splatMap": [[[..]]], "detailMap": [[..]] or null}]}.
std::string TerrainFileToJson(const TerrainFileData& value);
// `where` names the source in messages.
vx::Status TerrainFileFromJson(std::string_view text, std::string where, TerrainFileData& out);

// Files of the persistent data directory, by names that stay inside it.
class FileUtility {
public:
    // True for a plain file name: 1..200 bytes, no separator, no "..", no NUL or control bytes.
    static bool IsSafeName(std::string_view name);
    static vx::Status SaveToPath(const vx::DataDirectory& dir, std::string_view path, std::span<const uint8_t> bytes);
    static vx::Status LoadFromPath(const vx::DataDirectory& dir, std::string_view path, std::vector<uint8_t>& out);
    static vx::Status DeleteFileAtPath(const vx::DataDirectory& dir, std::string_view path);
    // Names of the files in the directory ending in `suffix` (e.g. "TERRAIN.txt"), sorted.
    static vx::Status ReadFilesFromDirectory(const vx::DataDirectory& dir, std::string_view suffix,
                                             std::vector<std::string>& out);
    // A file name without its extension.
    static std::string GetFileName(std::string_view fileName);
};

// The terrain file of a save name: name + "TERRAIN" + ".txt" in the data directory's root.
// Fails (nothing touched) for a name that is not a plain file name.
vx::Status TerrainFilePath(std::string_view saveName, std::string& out);
vx::Status SaveTerrainFile(const vx::DataDirectory& dir, std::string_view saveName, const TerrainFileData& value);
// `found` is false (and ok) when there is no file of that name; `out` is untouched on failure.
vx::Status LoadTerrainFile(const vx::DataDirectory& dir, std::string_view saveName, TerrainFileData& out, bool& found);

}  // namespace Groundwright
