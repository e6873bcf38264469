#pragma once
// The sandbox's files in the persistent data directory, and the records they hold:
//
//   "Saves/" + name + ".txt"    item file of a named scene
//   "AutoSaves/AutoSave.txt"     item file of the autosave (written when a sandbox battle starts)
//   "SceneData.txt"              index of the named scenes (map, army, camera, weather)
//
// Both kinds of file are one JSON object {"Items":[...]} whose records are compact objects with
// their keys in a fixed order, joined by ", " - assembled by hand so the bytes are always the
// same for the same records. Floats are written so that they read back to the same value.
// Reading accepts any spacing, further keys and a missing "_CheckpointText"; anything else
// missing or of the wrong type fails with "file:line: field "name": problem".
//
// A scene name typed by the player becomes a file name; CheckSaveName says why a name may not
// be used (empty, too long, a path, a reserved device name, characters some systems refuse).

#include "engine/platform/Status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SandboxItem;

// One placed object of an item file: the items of the scene first, then its soldiers.
struct ItemData {
    int32_t _IndexOfSandboxItem = 0;  // position of the entry in the catalogue; -1 when not in it
    float _PositionX = 0.0f, _PositionY = 0.0f, _PositionZ = 0.0f;
    float _ScaleX = 1.0f, _ScaleY = 1.0f, _ScaleZ = 1.0f;
    float _RotationX = 0.0f, _RotationY = 0.0f, _RotationZ = 0.0f;  // degrees, 0..360, z then x then y
    int32_t _Faction = 2;             // 0 Ally, 1 Enemy (soldiers), 2 Neutral (scenery)
    std::string _CheckpointText;      // a waypoint's greeting; empty for soldiers
};

// One named scene of the index.
struct SceneData {
    std::string _NameOfSave;       // item file name without ".txt"
    std::string _SceneToLoad;      // the sandbox map it was saved on
    int32_t _FactionSandbox = 0;   // the army the player commanded
    float _CameraPositionX = 0.0f, _CameraPositionZ = 0.0f;
    int32_t _DayTime = 0, _RainLevel = 0, _FogLevel = 0;
};

// Paths of the files, relative to the data directory.
namespace SandboxPaths {
inline constexpr const char* kSaves = "Saves";
inline constexpr const char* kAutoSaves = "AutoSaves";
inline constexpr const char* kAutoSaveFile = "AutoSaves/AutoSave.txt";
inline constexpr const char* kSceneDataFile = "SceneData.txt";
inline constexpr const char* kAutoSaveName = "AutoSave";
// "Saves/" + name + ".txt"
std::string SaveFile(std::string_view name);
}  // namespace SandboxPaths

struct JsonHelper {
    // One record as compact JSON, keys in the files' order.
    static std::string ToJson(const ItemData& item);
    static std::string ToJson(const SceneData& scene);
    // The whole file: {"Items":[` record `, ` record ...`]}.
    static std::string ToJson(const std::vector<ItemData>& items);
    static std::string ToJson(const std::vector<SceneData>& scenes);

    // Reads a file's records in file order; `fileName` names it in messages. On failure `out`
    // is left empty. `where`, when given, receives "file:line" of each record.
    static vx::Status FromJson(std::string_view json, const std::string& fileName, std::vector<ItemData>& out,
                               std::vector<std::string>* where = nullptr);
    static vx::Status FromJson(std::string_view json, const std::string& fileName, std::vector<SceneData>& out);
};

// Each record names an entry of the catalogue of its own kind: soldiers (sides 0 and 1) a
// soldier entry, scenery (2) a scenery entry. `where` holds "file:line" of each record (as
// FromJson gives it). The first record that does not fit is named in the error.
vx::Status CheckItemRecords(const std::vector<ItemData>& records, const std::vector<std::string>& where,
                            const std::vector<const SandboxItem*>& catalogue);

// Longest scene name, in characters (and in bytes, so the name with its suffixes stays a
// file name everywhere).
inline constexpr size_t kMaxSaveNameCharacters = 64;
inline constexpr size_t kMaxSaveNameBytes = 200;
// Largest file read as a sandbox file; a bigger one is no saved battle. 16 MB is some 60,000
// placed objects, and keeps the memory of reading one within a few hundred megabytes.
inline constexpr uintmax_t kMaxSandboxFileBytes = 16u * 1024u * 1024u;

// Why a name cannot be a scene name: the word key of the reason ("sandbox.name.<reason>") and
// the value of its "{0}"; no word when the name can be used.
struct SaveNameProblem {
    std::string word;
    std::string argument;
    explicit operator bool() const { return !word.empty(); }
};

// Refused: empty, longer than the limits, not UTF-8, "/" or "\", "." or "..", a leading dot,
// control characters (NUL included), < > : " | ? *, a trailing space or dot, ".meta" (such files
// are not listed), and the device names CON, PRN, AUX, NUL, COM1-9 and LPT1-9 in any case and
// with any extension (harmless here, refused so that saves can be copied to any system).
SaveNameProblem CheckSaveName(std::string_view name);
// The reason as a short sentence for the name field, in the current language; "" for none.
std::string SaveNameMessage(const SaveNameProblem& problem);
