/*
 * Packs a saved scene or a replay into one bundle, reads such a bundle back and writes its
 * contents into the data directory. Exports validate the stored files and copy their bytes into
 * bundle parts. Reading goes from ReadSharedFile through ReadShared to ReadScene or
 * ReadReplayPart, which fill a Shared only after their checks have passed. Import then writes that
 * Shared without checking its contents again, so it must come from a successful read. Failures
 * travel up as a Status with a message.
 */
#include "game/sandbox/SharedBattle.h"

#include "engine/platform/Bundle.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Gzip.h"
#include "game/battle/BattleReplay.h"
#include "game/terrain/TerrainFile.h"

#include <algorithm>
#include <cmath>

namespace SharedBattle {

namespace {

constexpr const char* kItemsPart = "items.txt";
constexpr const char* kIndexPart = "index.txt";
constexpr const char* kTerrainPart = "terrain.txt";
// Limit for the camera's X and Z on either side of zero; CheckRecord applies it through Finite.
constexpr float kMaxCameraDistance = 100000.0f;
constexpr int32_t kDayTimes = 4;
constexpr int32_t kWeatherLevels = 5;

// Bytes and Text copy byte for byte with no change of encoding, so the compressed terrain can pass
// through a std::string too.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Reads a file of the data directory whose size is limited. The size is asked for first so that
// the message can state it; if it cannot be had, the read goes ahead with the same cap.
vx::Status ReadCapped(const vx::DataDirectory& data, const std::string& relative, std::string& text, uintmax_t cap) {
    std::filesystem::path real;
    if (vx::Status st = data.Resolve(relative, real); !st) return st;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(real, ec);
    if (!ec && size > cap) return vx::Status::Fail(relative + ": too large (" + std::to_string(size) + " bytes)");
    return data.Read(relative, text, size_t(cap));
}

// The index of named scenes; a missing one is empty.
vx::Status ReadIndex(const vx::DataDirectory& data, std::vector<SceneData>& out) {
    // Cleared first, so a missing index file gives an empty list and not the caller's old records.
    out.clear();
    if (!data.Exists(SandboxPaths::kSceneDataFile)) return vx::Status::Ok();
    std::string text;
    vx::Status st = ReadCapped(data, SandboxPaths::kSceneDataFile, text, kMaxSandboxFileBytes);
    if (st) st = JsonHelper::FromJson(text, SandboxPaths::kSceneDataFile, out);
    if (!st) return vx::Status::Fail("the list of saved battles cannot be read (" + st.error() + ")");
    return st;
}

// Returns an empty string for a usable name, otherwise the message. At most 80 bytes of the name
// are quoted: one of 100 bytes shows its first 80 and then "...".
std::string NameProblem(std::string_view name) {
    const SaveNameProblem problem = CheckSaveName(name);
    if (!problem) return "";
    return "\"" + std::string(name.substr(0, 80)) + (name.size() > 80 ? "..." : "") + "\" cannot be a name here: " +
           SaveNameMessage(problem);
}

// Rejects NaN and the infinities as well as large values: -100000 passes, 100001 does not.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCameraDistance; }

// Checks the index record field by field and stops at the first bad one, naming it in the message.
// The ranges here have to agree with the steps the sandbox's weather buttons can reach.
vx::Status CheckRecord(const SceneData& r, const std::string& where, const Checks& checks) {
    auto fail = [&](const char* field, const std::string& what) {
        return vx::Status::Fail(where + ": field \"" + field + "\": " + what);
    };
    if (const std::string problem = NameProblem(r._NameOfSave); !problem.empty()) return fail("_NameOfSave", problem);
    // The path is not used here. The call makes sure that the name also yields a terrain file
    // path, which Import needs later.
    std::string terrainFile;
    if (vx::Status st = Groundwright::TerrainFilePath(r._NameOfSave, terrainFile); !st) return fail("_NameOfSave", st.error());
    // An empty map name is accepted; only a record that names a map must find it in checks.maps.
    if (!r._SceneToLoad.empty() && std::find(checks.maps.begin(), checks.maps.end(), r._SceneToLoad) == checks.maps.end())
        return fail("_SceneToLoad", "\"" + r._SceneToLoad.substr(0, 80) + "\" is no sandbox map");
    if (r._FactionSandbox < 0 || r._FactionSandbox > 1) return fail("_FactionSandbox", "expected 0 or 1");
    if (!Finite(r._CameraPositionX)) return fail("_CameraPositionX", "out of the map");
    if (!Finite(r._CameraPositionZ)) return fail("_CameraPositionZ", "out of the map");
    if (r._DayTime < 0 || r._DayTime >= kDayTimes) return fail("_DayTime", "expected 0 to 3");
    if (r._RainLevel < 0 || r._RainLevel >= kWeatherLevels) return fail("_RainLevel", "expected 0 to 4");
    if (r._FogLevel < 0 || r._FogLevel >= kWeatherLevels) return fail("_FogLevel", "expected 0 to 4");
    return vx::Status::Ok();
}

// Checks the three parts of a scene bundle in turn and fills `out` at the very end, so a failure
// at any step leaves it untouched.
vx::Status ReadScene(const vx::Bundle& bundle, const std::string& where, const Checks& checks, Shared& out) {
    // A part with an unknown name fails the whole bundle, so nothing in it is silently dropped.
    for (const vx::BundlePart& p : bundle.parts)
        if (p.name != kItemsPart && p.name != kIndexPart && p.name != kTerrainPart)
            return vx::Status::Fail(where + ": \"" + p.name + "\" is no part of a shared scene");
    // Find gives null for a part that is not there. Items and index are required, while a null
    // terrain is a valid scene without its own ground.
    const vx::BundlePart* items = bundle.Find(kItemsPart);
    const vx::BundlePart* index = bundle.Find(kIndexPart);
    const vx::BundlePart* terrain = bundle.Find(kTerrainPart);
    if (items == nullptr || index == nullptr)
        return vx::Status::Fail(where + ": a shared scene needs its \"" + std::string(items == nullptr ? kItemsPart : kIndexPart) +
                                "\"");

    // The index record: exactly one, with a name that can be a save and values in range.
    const std::string indexWhere = where + "/" + kIndexPart;
    // The unpacked part is held to the same limit as the index file on disk, before any parsing is
    // done.
    if (index->bytes.size() > kMaxSandboxFileBytes) return vx::Status::Fail(indexWhere + ": too large");
    std::vector<SceneData> records;
    if (vx::Status st = JsonHelper::FromJson(Text(index->bytes), indexWhere, records); !st) return st;
    // The record supplies the scene's name, so none or several would leave it unclear which scene
    // the items belong to.
    if (records.size() != 1)
        return vx::Status::Fail(indexWhere + ": expected one scene, found " + std::to_string(records.size()));
    if (vx::Status st = CheckRecord(records.front(), indexWhere, checks); !st) return st;

    // The item file, as the load checks it.
    const std::string itemsWhere = where + "/" + kItemsPart;
    if (items->bytes.size() > kMaxSandboxFileBytes) return vx::Status::Fail(itemsWhere + ": too large to be a saved battle");
    // The text is kept as it came and later becomes the item file. The parsed records serve only
    // the checks and the object count.
    std::string text = Text(items->bytes);
    std::vector<ItemData> placed;
    std::vector<std::string> lines;
    vx::Status st = JsonHelper::FromJson(text, itemsWhere, placed, &lines);
    // Runs only after a successful parse, because it works on the records and the lines that the
    // parse filled in.
    if (st) st = CheckItemRecords(placed, lines, checks.catalogue);
    if (!st) return st;

    // The terrain, decoded whole.
    if (terrain != nullptr) {
        // The decoded ground is thrown away; decoding shows that the stream can be read within
        // kMaxTerrainStreamBytes. What goes into `out` is the part's own compressed bytes.
        Groundwright::TerrainFileData ground;
        if (vx::Status t = Groundwright::Serialization::DeserializeCompressed(terrain->bytes, ground, kMaxTerrainStreamBytes); !t)
            return vx::Status::Fail(where + "/" + kTerrainPart + ": " + t.error());
        if (ground.terrains.empty()) return vx::Status::Fail(where + "/" + kTerrainPart + ": holds no terrain");
    }

    // From here on nothing can fail. The name is taken from the record, so Import's file names and
    // the index entry agree.
    out.kind = kSceneKind;
    out.record = records.front();
    out.name = out.record._NameOfSave;
    out.items = std::move(text);
    out.objects = placed.size();
    if (terrain != nullptr) out.terrain = terrain->bytes;
    return vx::Status::Ok();
}

// Accepts a bundle with exactly one part, whose name gives the replay its name and whose text must
// parse as a replay.
vx::Status ReadReplayPart(const vx::Bundle& bundle, const std::string& where, Shared& out) {
    if (bundle.parts.size() != 1) return vx::Status::Fail(where + ": a shared replay is one file");
    const vx::BundlePart& p = bundle.parts.front();
    constexpr std::string_view json = ".json";
    // The length test comes first: it keeps the subtraction from wrapping round on short names and
    // demands something before the ending. "duel.json" gives "duel", while ".json" alone is
    // refused.
    if (p.name.size() <= json.size() || p.name.compare(p.name.size() - json.size(), json.size(), json) != 0)
        return vx::Status::Fail(where + ": \"" + p.name + "\" is no replay file (.json)");
    const std::string name = p.name.substr(0, p.name.size() - json.size());
    if (const std::string problem = NameProblem(name); !problem.empty()) return vx::Status::Fail(where + ": " + problem);
    Replay replay;
    std::string error;
    std::string text = Text(p.bytes);
    // The parsed replay is only a test; the text itself is kept and written by Import.
    if (!ParseReplay(text, where + "/" + p.name, replay, error)) return vx::Status::Fail(error);
    out.kind = kReplayKind;
    out.name = name;
    out.replay = std::move(text);
    return vx::Status::Ok();
}

// Drops one ".json" from the end: "duel.json" and "duel" both give "duel". A bare ".json" stays as
// it is, since nothing would be left of it.
std::string ReplayStem(std::string_view name) {
    constexpr std::string_view json = ".json";
    if (name.size() > json.size() && name.substr(name.size() - json.size()) == json) name.remove_suffix(json.size());
    return std::string(name);
}

}  // namespace

std::string ExportFile(std::string_view name) { return std::string(kExportsFolder) + "/" + std::string(name) + kExtension; }

std::string ImportedFile(const Shared& shared) {
    // Replays go to the shared folder, away from the numbered ones; a scene goes where the
    // sandbox's own saves are.
    if (shared.kind == kReplayKind) return std::string(kSharedReplayFolder) + "/" + shared.name + ".json";
    return SandboxPaths::SaveFile(shared.name);
}

// Builds the bundle from the item file, the index record and the terrain file if there is one.
// `out` is emptied first and is written only by the last call.
vx::Status ExportScene(const vx::DataDirectory& data, std::string_view name, std::vector<uint8_t>& out) {
    out.clear();
    // The name becomes part of a file path below, so it is checked before any path is built from
    // it.
    if (const std::string problem = NameProblem(name); !problem.empty()) return vx::Status::Fail(problem);
    const std::string file = SandboxPaths::SaveFile(name);
    if (!data.Exists(file)) return vx::Status::Fail("there is no saved battle " + file);
    std::string items;
    if (vx::Status st = ReadCapped(data, file, items, kMaxSandboxFileBytes); !st) return st;
    std::vector<ItemData> placed;
    // Parsed only to refuse a damaged save; the bundle gets the text as it was read. The catalogue
    // and range checks of ReadScene are not made here.
    if (vx::Status st = JsonHelper::FromJson(items, file, placed); !st) return st;

    // Its index record; a scene without one (a file put there by hand) goes with the defaults.
    std::vector<SceneData> index;
    if (vx::Status st = ReadIndex(data, index); !st) return st;
    SceneData record;
    record._NameOfSave = std::string(name);
    // The search does not stop at the first match, so with two records of the same name the later
    // one is exported.
    for (const SceneData& r : index)
        if (r._NameOfSave == name) record = r;

    vx::Bundle bundle;
    bundle.kind = kSceneKind;
    bundle.parts.push_back({kItemsPart, Bytes(items)});
    // Written as a list of one, the form in which ReadScene expects to find it.
    bundle.parts.push_back({kIndexPart, Bytes(JsonHelper::ToJson(std::vector<SceneData>{record}))});
    std::string terrainFile;
    if (vx::Status st = Groundwright::TerrainFilePath(name, terrainFile); !st) return st;
    if (data.Exists(terrainFile)) {
        std::string ground;
        if (vx::Status st = ReadCapped(data, terrainFile, ground, kMaxFileBytes); !st) return st;
        Groundwright::TerrainFileData decoded;
        // Decoded only to find damage at export time and not at the receiver's end; the compressed
        // bytes are packed as they are.
        if (vx::Status st = Groundwright::Serialization::DeserializeCompressed(vx::AsBytes(ground), decoded, kMaxTerrainStreamBytes); !st)
            return vx::Status::Fail(terrainFile + ": " + st.error());
        bundle.parts.push_back({kTerrainPart, Bytes(ground)});
    }
    return vx::WriteBundle(bundle, out);
}

// Takes the name with or without ".json" and packs the replay's text unchanged once it has parsed.
vx::Status ExportReplay(const vx::DataDirectory& data, std::string_view name, std::vector<uint8_t>& out) {
    out.clear();
    const std::string stem = ReplayStem(name);
    if (const std::string problem = NameProblem(stem); !problem.empty()) return vx::Status::Fail(problem);
    std::string file = std::string(kReplayFolder) + "/" + stem + ".json";
    // The game's own folder comes first, so a replay there hides an imported one of the same name.
    // If both miss, the message names the first folder.
    if (!data.Exists(file)) file = std::string(kSharedReplayFolder) + "/" + stem + ".json";
    if (!data.Exists(file)) return vx::Status::Fail("there is no replay " + std::string(kReplayFolder) + "/" + stem + ".json");
    std::string text;
    if (vx::Status st = ReadCapped(data, file, text, kMaxReplayBytes); !st) return st;
    Replay replay;
    std::string error;
    if (!ParseReplay(text, file, replay, error)) return vx::Status::Fail(error);
    vx::Bundle bundle;
    bundle.kind = kReplayKind;
    bundle.parts.push_back({stem + ".json", Bytes(text)});
    return vx::WriteBundle(bundle, out);
}

vx::Status WriteShared(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    return vx::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// `out` is reset at once and receives the result only on success, so a failed read leaves an empty
// Shared. Its empty kind makes Import refuse it with "nothing to import".
vx::Status ReadShared(std::span<const uint8_t> bytes, const std::string& where, const Checks& checks, Shared& out) {
    out = Shared{};
    if (bytes.size() > kMaxFileBytes)
        return vx::Status::Fail(where + ": too large for a shared battle (" + std::to_string(bytes.size()) + " bytes)");
    vx::Bundle bundle;
    // The packed size was limited above; kMaxUnpackedBytes separately limits what a small file may
    // unpack to.
    if (vx::Status st = vx::ReadBundle(bytes, where, bundle, kMaxUnpackedBytes); !st) return st;
    Shared shared;
    vx::Status st;
    if (bundle.kind == kSceneKind)
        st = ReadScene(bundle, where, checks, shared);
    else if (bundle.kind == kReplayKind)
        st = ReadReplayPart(bundle, where, shared);
    else
        st = vx::Status::Fail(where + ": a bundle of \"" + bundle.kind + "\", neither a scene nor a replay");
    if (!st) return vx::Status::Fail(vx::PrintableLine(st.error()));  // names from the file stay on one line
    out = std::move(shared);
    return st;
}

vx::Status ReadSharedFile(const std::filesystem::path& file, const Checks& checks, Shared& out) {
    out = Shared{};
    const std::string where = file.string();
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted, while folders, pipes
    // and devices are refused before anything is opened.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return vx::Status::Fail(where + ": no such file");
    if (!std::filesystem::is_regular_file(status)) return vx::Status::Fail(where + ": not a regular file");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return vx::Status::Fail(where + ": cannot read (" + ec.message() + ")");
    if (size > kMaxFileBytes)
        return vx::Status::Fail(where + ": too large for a shared battle (" + std::to_string(size) + " bytes, at most " +
                                std::to_string(kMaxFileBytes) + ")");
    std::string bytes;
    if (vx::Status st = vx::ReadWholeFile(file, bytes, size_t(kMaxFileBytes)); !st) return st;
    return ReadShared(vx::AsBytes(bytes), where, checks, out);
}

// A scene clashes when its item file exists or when only an index record carries its name. An
// unreadable index counts as no clash here, because Import reads it again and stops with that
// error before writing.
bool Clashes(const vx::DataDirectory& data, const Shared& shared) {
    if (data.Exists(ImportedFile(shared))) return true;
    if (shared.kind != kSceneKind) return false;
    std::vector<SceneData> index;
    if (!ReadIndex(data, index)) return false;
    return std::any_of(index.begin(), index.end(), [&](const SceneData& r) { return r._NameOfSave == shared.name; });
}

// Writes a checked Shared into the data directory. With `replace` false a clash ends the call
// before anything is created.
vx::Status Import(const vx::DataDirectory& data, const Shared& shared, bool replace) {
    if (shared.kind != kSceneKind && shared.kind != kReplayKind) return vx::Status::Fail("nothing to import");
    // Shared is an open struct that a caller may have filled or changed, and its name becomes a
    // path, so the name is checked once more.
    if (const std::string problem = NameProblem(shared.name); !problem.empty()) return vx::Status::Fail(problem);
    if (!replace && Clashes(data, shared))
        return vx::Status::Fail("\"" + shared.name + "\" is already there; nothing was imported");

    if (shared.kind == kReplayKind) {
        // The folder has to exist before the write. A replay is a single file with no index entry,
        // so this branch is complete after it.
        if (vx::Status st = data.CreateDirectory(kSharedReplayFolder); !st) return st;
        return data.Write(ImportedFile(shared), shared.replay);
    }

    // Everything that can fail without writing comes first.
    std::vector<SceneData> index;
    if (vx::Status st = ReadIndex(data, index); !st) return vx::Status::Fail(st.error() + "; nothing was imported");
    std::string terrainFile;
    if (vx::Status st = Groundwright::TerrainFilePath(shared.name, terrainFile); !st) return st;
    if (vx::Status st = data.CreateDirectory(SandboxPaths::kSaves); !st) return st;

    // The terrain, then the item file, then the index: each file is replaced whole, and a scene
    // whose index record is not there yet still loads (on the map it is loaded from).
    if (!shared.terrain.empty()) {
        const std::string_view ground(reinterpret_cast<const char*>(shared.terrain.data()), shared.terrain.size());
        if (vx::Status st = data.Write(terrainFile, ground); !st) return st;
    } else if (data.Exists(terrainFile)) {
        // When a scene without terrain replaces one that had it, the old terrain file must go, or
        // the new scene would be paired with the former ground.
        if (vx::Status st = data.Delete(terrainFile); !st) return st;
    }
    if (vx::Status st = data.Write(SandboxPaths::SaveFile(shared.name), shared.items); !st) return st;
    // Drops every record of that name before the new one is appended, which leaves exactly one; a
    // replaced scene therefore moves to the end of the list.
    index.erase(std::remove_if(index.begin(), index.end(), [&](const SceneData& r) { return r._NameOfSave == shared.name; }),
                index.end());
    index.push_back(shared.record);
    return data.Write(SandboxPaths::kSceneDataFile, JsonHelper::ToJson(index));
}

}  // namespace SharedBattle
