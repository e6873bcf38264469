#pragma once
// Shared battles: a sandbox scene (its item file, its index record with the map, army, camera
// and weather, and its terrain file when it has one) or a replay carried as one file, a bundle
// (engine/platform/Bundle.h) of kind "scene" or "replay":
//
//   scene    "items.txt"    the item file as "Saves/<name>.txt" holds it
//            "index.txt"    {"Items":[the scene's one index record]}; its _NameOfSave is the name
//            "terrain.txt"  the terrain file (name + "TERRAIN.txt"), when the scene has one
//   replay   "<name>.json"  the replay document
//
// Exports go to "Exports/<name>.vexilla" in the data directory (or any file given). A shared
// file is someone else's: it is read whole and checked part by part as the game's own readers
// check their files (the items against the catalogue, the index record's name, map and ranges,
// the terrain decoded, the replay parsed) before anything is written, so a bad file changes
// nothing. An import keeps the file's own name; one already used is replaced only when asked.

#include "engine/platform/Status.h"
#include "game/sandbox/SandboxFiles.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class DataDirectory;
}

namespace SharedBattle {

inline constexpr const char* kExportsFolder = "Exports";
inline constexpr const char* kExtension = ".vexilla";
// Imported replays, apart from the numbered ones the game keeps and rotates.
inline constexpr const char* kSharedReplayFolder = "Replays/Shared";
inline constexpr const char* kSceneKind = "scene";
inline constexpr const char* kReplayKind = "replay";
// Largest shared file read (compressed), and the most it may unpack to.
inline constexpr uintmax_t kMaxFileBytes = 32u << 20;
inline constexpr size_t kMaxUnpackedBytes = size_t(64) << 20;
// Largest terrain stream an imported terrain file may unpack to (a 2049 grid with its maps).
inline constexpr size_t kMaxTerrainStreamBytes = size_t(160) << 20;

// What the checks of a scene need from the game's content.
struct Checks {
    std::vector<const SandboxItem*> catalogue;  // the sandbox catalogue, in file order
    std::vector<std::string> maps;              // the sandbox maps a scene may name
};

// A shared file, read and checked.
struct Shared {
    std::string kind;                 // kSceneKind or kReplayKind
    std::string name;                 // the scene's or the replay's own name
    // scene
    SceneData record;
    std::string items;                // the item file's text
    std::vector<uint8_t> terrain;     // the terrain file; empty: none
    size_t objects = 0;               // placed objects the item file holds
    // replay
    std::string replay;
};

// "Exports/<name>.vexilla".
std::string ExportFile(std::string_view name);
// The file the import of `shared` writes its main part to, relative to the data directory.
std::string ImportedFile(const Shared& shared);

// The named scene of the data directory as a shared file. Fails (naming the file) when the
// scene is missing or any of its files cannot be read.
vx::Status ExportScene(const vx::DataDirectory& data, std::string_view name, std::vector<uint8_t>& out);
// A replay of "Replays/" (its file name, with or without ".json") or of "Replays/Shared/".
vx::Status ExportReplay(const vx::DataDirectory& data, std::string_view name, std::vector<uint8_t>& out);
// Writes a shared file's bytes to a path outside the data directory, atomically.
vx::Status WriteShared(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Reads and checks a shared file. `where` names it in messages.
vx::Status ReadShared(std::span<const uint8_t> bytes, const std::string& where, const Checks& checks, Shared& out);
// Reads a file from disk (a regular file of at most kMaxFileBytes) and checks it.
vx::Status ReadSharedFile(const std::filesystem::path& file, const Checks& checks, Shared& out);

// Whether the import would replace something of the same name.
bool Clashes(const vx::DataDirectory& data, const Shared& shared);
// Adds the shared scene to the save list (item file, terrain, index record) or the replay to
// kSharedReplayFolder. A clash fails unless `replace`. Nothing is written when the list of saved
// battles cannot be read.
vx::Status Import(const vx::DataDirectory& data, const Shared& shared, bool replace);

}  // namespace SharedBattle
