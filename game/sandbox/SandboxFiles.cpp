/*
 * Turns item and scene records into file text and back, and tests save names and item records
 * before they are used. Writing goes from the vector overloads of ToJson through Wrap to the
 * single-record overloads. Reading goes through ItemsOf, which checks the outer shape, and then
 * FromJson fills the records field by field. FromJson knows nothing of the catalogue, so
 * CheckItemRecords has to run on its result before an index or side is relied on. The name
 * functions stand apart: CheckSaveName yields a word key, and SaveNameMessage turns it into text.
 */
#include "game/sandbox/SandboxFiles.h"

#include "engine/platform/Json.h"
#include "game/frontend/Localization.h"
#include "game/sandbox/SandboxItem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Opening and closing of both files, and the separator between records.
constexpr std::string_view kOpen = "{\"Items\":[";
constexpr std::string_view kClose = "]}";
constexpr std::string_view kSeparator = ", ";

// The record type picks the ToJson overload, so one body serves both files. Two records give
// {"Items":[a, b]}, and an empty list gives {"Items":[]}, which ItemsOf still accepts as a list.
template <class Record>
std::string Wrap(const std::vector<Record>& records) {
    std::string text(kOpen);
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) text += kSeparator;
        text += JsonHelper::ToJson(records[i]);
    }
    text += kClose;
    return text;
}

// The records of the "Items" list, or a message saying why the text is no such file.
vx::Status ItemsOf(std::string_view json, const std::string& fileName, vx::JsonDocument& doc,
                   std::vector<vx::JsonRecord>& records) {
    // The document belongs to the caller, so it outlives this call together with the records taken
    // from it.
    if (vx::Status st = vx::JsonDocument::Parse(json, fileName, doc, kMaxSandboxFileBytes); !st) return st;
    if (!doc.Root().IsObject() || !doc.Root().Member("Items").IsArray())
        return vx::Status::Fail(doc.Where("") + ": not a sandbox file (no \"Items\" list)");
    return vx::JsonRecords(doc, "/Items", records);
}

// Number of UTF-8 characters, or SIZE_MAX when the bytes are not UTF-8.
size_t Utf8Length(std::string_view s) {
    size_t count = 0;
    // The body moves i by a whole character while the loop header adds one to the count, so "é"
    // (C3 A9) advances i by 2 and count by 1.
    for (size_t i = 0; i < s.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte (80 to BF)
        // or F8 and above matches no pattern and gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, before the inner loop reads
        // s[i + k].
        if (n == 0 || i + n > s.size()) return SIZE_MAX;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2) return SIZE_MAX;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no text.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length. C0 80 decodes to 0, below the 0x80 that two
        // bytes must reach, so it is refused as overlong.
        if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return SIZE_MAX;
        i += n;
    }
    return count;
}

bool IsReservedDeviceName(std::string_view name) {
    // The part before the first dot decides ("con.txt" and "CON.old" are the device too).
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // std::tolower is undefined for negative values other than EOF, and bytes of non-ASCII
    // characters can be negative as plain char, hence the cast.
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
    // Exactly four characters ending in 1 to 9: "LPT1.txt" is reserved, "com0" and "com10" are
    // not.
    if (base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) && base[3] >= '1' && base[3] <= '9')
        return true;
    return false;
}

}  // namespace

// The name goes into the path unchanged; CheckSaveName is what rules out separators and dot names.
std::string SandboxPaths::SaveFile(std::string_view name) { return std::string(kSaves) + "/" + std::string(name) + ".txt"; }

// The order of the calls is the order of the keys in the file, so moving a line changes the bytes
// written. A field added here also needs its read in FromJson.
std::string JsonHelper::ToJson(const ItemData& i) {
    return vx::JsonObjectWriter()
        .Int("_IndexOfSandboxItem", i._IndexOfSandboxItem)
        .Float("_PositionX", i._PositionX)
        .Float("_PositionY", i._PositionY)
        .Float("_PositionZ", i._PositionZ)
        .Float("_ScaleX", i._ScaleX)
        .Float("_ScaleY", i._ScaleY)
        .Float("_ScaleZ", i._ScaleZ)
        .Float("_RotationX", i._RotationX)
        .Float("_RotationY", i._RotationY)
        .Float("_RotationZ", i._RotationZ)
        .Int("_Faction", i._Faction)
        .String("_CheckpointText", i._CheckpointText)
        .Text();
}

std::string JsonHelper::ToJson(const SceneData& s) {
    return vx::JsonObjectWriter()
        .String("_NameOfSave", s._NameOfSave)
        .String("_SceneToLoad", s._SceneToLoad)
        .Int("_FactionSandbox", s._FactionSandbox)
        .Float("_CameraPositionX", s._CameraPositionX)
        .Float("_CameraPositionZ", s._CameraPositionZ)
        .Int("_DayTime", s._DayTime)
        .Int("_RainLevel", s._RainLevel)
        .Int("_FogLevel", s._FogLevel)
        .Text();
}

std::string JsonHelper::ToJson(const std::vector<ItemData>& items) { return Wrap(items); }
std::string JsonHelper::ToJson(const std::vector<SceneData>& scenes) { return Wrap(scenes); }

vx::Status JsonHelper::FromJson(std::string_view json, const std::string& fileName, std::vector<ItemData>& out,
                                std::vector<std::string>* where) {
    // Cleared before anything can fail, and filled only after the last record has been read, so an
    // error midway leaves no partial list behind.
    out.clear();
    if (where) where->clear();
    vx::JsonDocument doc;
    std::vector<vx::JsonRecord> records;
    if (vx::Status st = ItemsOf(json, fileName, doc, records); !st) return st;
    std::vector<ItemData> items;
    std::vector<std::string> places;
    items.reserve(records.size());
    for (vx::JsonRecord& r : records) {
        ItemData i;
        r.Int("_IndexOfSandboxItem", i._IndexOfSandboxItem);
        r.Float("_PositionX", i._PositionX);
        r.Float("_PositionY", i._PositionY);
        r.Float("_PositionZ", i._PositionZ);
        r.Float("_ScaleX", i._ScaleX);
        r.Float("_ScaleY", i._ScaleY);
        r.Float("_ScaleZ", i._ScaleZ);
        r.Float("_RotationX", i._RotationX);
        r.Float("_RotationY", i._RotationY);
        r.Float("_RotationZ", i._RotationZ);
        r.Int("_Faction", i._Faction);
        r.OptionalString("_CheckpointText", i._CheckpointText);
        // One test after all the reads covers the whole record; the first bad record ends the
        // reading and the records gathered so far are dropped.
        if (!r.ok()) return r.status();
        items.push_back(std::move(i));
        // Grows in step with items, so where[i] belongs to out[i]; CheckItemRecords pairs them by
        // that index.
        places.push_back(r.Where());
    }
    out = std::move(items);
    if (where) *where = std::move(places);
    return vx::Status::Ok();
}

vx::Status JsonHelper::FromJson(std::string_view json, const std::string& fileName, std::vector<SceneData>& out) {
    out.clear();
    vx::JsonDocument doc;
    std::vector<vx::JsonRecord> records;
    if (vx::Status st = ItemsOf(json, fileName, doc, records); !st) return st;
    std::vector<SceneData> scenes;
    scenes.reserve(records.size());
    for (vx::JsonRecord& r : records) {
        SceneData s;
        r.String("_NameOfSave", s._NameOfSave);
        r.String("_SceneToLoad", s._SceneToLoad);
        r.Int("_FactionSandbox", s._FactionSandbox);
        r.Float("_CameraPositionX", s._CameraPositionX);
        r.Float("_CameraPositionZ", s._CameraPositionZ);
        r.Int("_DayTime", s._DayTime);
        r.Int("_RainLevel", s._RainLevel);
        r.Int("_FogLevel", s._FogLevel);
        if (!r.ok()) return r.status();
        scenes.push_back(std::move(s));
    }
    out = std::move(scenes);
    return vx::Status::Ok();
}

// The first rule that fails decides the message, so the order matters. The empty test comes first
// because front() and back() need at least one character. Once the text is known to be UTF-8, the
// tests for single ASCII characters can go byte by byte, since bytes of longer sequences are all
// 0x80 or above.
SaveNameProblem CheckSaveName(std::string_view name) {
    if (name.empty()) return {"sandbox.name.empty", ""};
    const size_t characters = Utf8Length(name);
    if (characters == SIZE_MAX) return {"sandbox.name.unreadable", ""};
    // Either limit can be the one that bites: 64 three-byte characters take 192 bytes and pass,
    // while 51 four-byte characters take 204 and are refused.
    if (characters > kMaxSaveNameCharacters || name.size() > kMaxSaveNameBytes)
        return {"sandbox.name.too_long", std::to_string(kMaxSaveNameCharacters)};
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return {"sandbox.name.control", ""};
        if (c == '/' || c == '\\') return {"sandbox.name.separator", ""};
    }
    // Tested ahead of the leading dot rule, which would otherwise catch both names and give the
    // less exact reason.
    if (name == "." || name == "..") return {"sandbox.name.dots", std::string(name)};
    if (name.front() == '.') return {"sandbox.name.leading_dot", ""};
    if (name.back() == '.' || name.back() == ' ') return {"sandbox.name.trailing", ""};
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos) return {"sandbox.name.windows", ""};
    // Matches anywhere in the name, not just at the end, so "a.metal" is refused too.
    if (name.find(".meta") != std::string_view::npos) return {"sandbox.name.meta", ""};
    if (IsReservedDeviceName(name)) return {"sandbox.name.reserved", std::string(name)};
    return {};
}

std::string SaveNameMessage(const SaveNameProblem& problem) {
    if (!problem) return "";
    // The argument fills "{0}" of the sentence, for example "64" for sandbox.name.too_long.
    return WordTable::Format(problem.word, {problem.argument});
}

// Each record names an entry of the catalogue of its own kind: soldiers (sides 0 and 1) a
// soldier entry, scenery (2) a scenery entry.
vx::Status CheckItemRecords(const std::vector<ItemData>& records, const std::vector<std::string>& where,
                        const std::vector<const SandboxItem*>& catalogue) {
    for (size_t i = 0; i < records.size(); ++i) {
        const ItemData& r = records[i];
        // Objects are counted from 1 in messages, so index 0 reads "object 1". A list of places
        // shorter than the records falls back to the word "record".
        const std::string at = (i < where.size() ? where[i] : std::string("record")) + ": object " + std::to_string(i + 1);
        // The range tests stand before the lookup and the null test after it, so the entry can be
        // dereferenced below. The -1 of an object outside the catalogue fails here.
        if (r._IndexOfSandboxItem < 0 || static_cast<size_t>(r._IndexOfSandboxItem) >= catalogue.size() ||
            catalogue[static_cast<size_t>(r._IndexOfSandboxItem)] == nullptr)
            return vx::Status::Fail(at + ": field \"_IndexOfSandboxItem\": " + std::to_string(r._IndexOfSandboxItem) +
                                    " is no entry of the catalogue (0 to " + std::to_string(int(catalogue.size()) - 1) + ")");
        // Has to precede the kind test, where -1 would pass as a soldier's side and 3 as scenery.
        if (r._Faction < 0 || r._Faction > 2)
            return vx::Status::Fail(at + ": field \"_Faction\": " + std::to_string(r._Faction) + " is no side (0, 1 or 2)");
        const bool soldier = catalogue[static_cast<size_t>(r._IndexOfSandboxItem)]->IsSoldier();
        // A soldier entry with side 2 compares true with false and fails, as does a scenery entry
        // with side 0 or 1.
        if (soldier != (r._Faction < 2))
            return vx::Status::Fail(at + ": field \"_Faction\": " + std::to_string(r._Faction) + " does not fit entry " +
                                    std::to_string(r._IndexOfSandboxItem) + (soldier ? " (a soldier)" : " (scenery)"));
    }
    return vx::Status::Ok();
}
