/*
 * Turns the campaign's chapter files into one checked list of levels sorted by number. Load passes
 * each file to Parse on a scratch object, has Validate check the campaign as a whole, sorts the
 * list and only then hands it over. Within Parse, a record reader collects the fields and keeps
 * the error, so values are range-checked and used only once the reader reports success. The shared
 * default campaign is loaded at its first use and kept together with the status of that load.
 */
#include "content/levels/CampaignLevels.h"

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace content {
namespace {

constexpr const char* kMenuScene = "Scene_Menu";

// Attaches the level's name to a record's message.
vx::Status Fail(const vx::JsonRecord& rec, const std::string& level) {
    // A record that failed before its name could be read is shown as level "?".
    return vx::Status::Fail(rec.error() + " (level \"" + (level.empty() ? std::string("?") : level) + "\")");
}

// The caller's array must have room for `size` floats.
bool ReadVec(vx::JsonRecord& rec, std::string_view field, int size, float* out) {
    return rec.Floats(field, out, static_cast<size_t>(size));
}

// The position of a name becomes the enum value, so the names must be listed in the enum's own
// order, starting from 0. For "daytime", the text "Evening" is at index 2 and gives
// static_cast<E>(2).
template <class E>
bool ReadEnum(vx::JsonRecord& rec, std::string_view field, std::initializer_list<const char*> names, E& out) {
    std::string text;
    if (!rec.Has(field)) return true;  // optional: keeps the default
    if (!rec.String(field, text)) return false;
    int i = 0;
    for (const char* n : names) {
        if (text == n) {
            out = static_cast<E>(i);
            return true;
        }
        ++i;
    }
    std::string expected;
    // Joins the names into a quoted list for the message, such as "None", "Low", "Medium", "High";
    // only the first one goes without a leading comma.
    for (const char* n : names) expected += (expected.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return rec.Fail(field, "expected one of " + expected + ", found \"" + text + "\"");
}

// Fills `s` from the record at `pointer`. On failure `error` receives the record's message and `s`
// may be partly filled, so the caller must drop it.
bool ReadSide(const vx::JsonDocument& doc, const std::string& pointer, CampaignSide& s, std::string& error) {
    vx::JsonRecord rec(doc, pointer);
    float camera[3], euler[3], grid[2], pan[2];
    // The chain stops at the first field that fails and leaves the later arrays uninitialised,
    // which is why they are copied only after rec.ok().
    ReadVec(rec, "camera", 3, camera) && ReadVec(rec, "camera_euler", 3, euler) && ReadVec(rec, "grid", 2, grid) &&
        ReadVec(rec, "pan", 2, pan);
    rec.Int("rows", s.rows);
    rec.Int("columns", s.columns);
    rec.OptionalFloat("spacing", s.spacing);
    // Holds every field name a side may use, so a new field has to be added here as well as read
    // above.
    rec.OnlyFields({"camera", "camera_euler", "grid", "rows", "columns", "spacing", "pan"});
    if (rec.ok()) {
        s.cameraPosition = {camera[0], camera[1], camera[2]};
        s.cameraEuler = {euler[0], euler[1], euler[2]};
        s.gridOrigin = {grid[0], grid[1]};
        s.panMin = pan[0];
        s.panMax = pan[1];
        // The limits are tested in turn and the first one broken gives the message. The negated
        // comparisons also turn down NaN, which a plain "spacing <= 0" test would let through.
        if (s.rows < 1 || s.rows > 12) rec.Fail("rows", "must be 1 to 12");
        else if (s.columns < 1 || s.columns > 24) rec.Fail("columns", "must be 1 to 24");
        else if (!(s.spacing > 0.0f && s.spacing <= 10.0f)) rec.Fail("spacing", "must be above 0 and at most 10");
        else if (!(s.panMin < s.panMax)) rec.Fail("pan", "the left limit must be below the right one");
    }
    if (!rec.ok()) error = rec.error();
    return rec.ok();
}

// Works like ReadSide: all fields are read first, then checked once the record is known to be
// readable.
bool ReadBlock(const vx::JsonDocument& doc, const std::string& pointer, EnemyBlock& b, std::string& error) {
    vx::JsonRecord rec(doc, pointer);
    std::string rank;
    float at[2];
    rec.String("rank", rank);
    rec.Int("rows", b.rows);
    rec.Int("columns", b.columns);
    ReadVec(rec, "at", 2, at);
    rec.OptionalFloat("spacing", b.spacing);
    rec.OnlyFields({"rank", "rows", "columns", "at", "spacing"});
    if (rec.ok()) {
        b.at = {at[0], at[1]};
        // This test also writes b.rank, so it must come before the Cannon test that reads it.
        if (!RankFromName(rank.c_str(), b.rank)) rec.Fail("rank", "unknown unit type \"" + rank + "\"");
        else if (b.rank == GlobalEnums::Rank::Cannon) rec.Fail("rank", "engines are not placed in formations");
        else if (b.rows < 1 || b.rows > 20) rec.Fail("rows", "must be 1 to 20");
        else if (b.columns < 1 || b.columns > 40) rec.Fail("columns", "must be 1 to 40");
        else if (!(b.spacing > 0.0f && b.spacing <= 10.0f)) rec.Fail("spacing", "must be above 0 and at most 10");
    }
    if (!rec.ok()) error = rec.error();
    return rec.ok();
}

}  // namespace

int32_t CampaignLevel::EnemyCount() const {
    int32_t n = 0;
    for (const EnemyBlock& b : enemy) n += b.Count();
    return n;
}

const std::vector<std::string>& CampaignSceneNames() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = {"Scene_Battle_Meadow", "Scene_Battle_Forest", "Scene_Battle_Hills",
                                                   "Scene_Battle_Marsh"};
    return names;
}

// Appends each level as soon as it passes, so a failure further down leaves the earlier ones in
// the list. Reading the second chapter into the same object lets the duplicate check span both
// files.
vx::Status CampaignLevels::Parse(std::string_view text, const std::string& fileName, const std::vector<std::string>& scenes) {
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Parse(text, fileName, doc); !st.ok()) return st;
    const vx::JsonValue list = doc.At("/levels");
    if (!list.IsArray()) return vx::Status::Fail(doc.Where("") + ": field \"levels\": expected a list of level records");
    auto knownScene = [&](const std::string& s) { return std::find(scenes.begin(), scenes.end(), s) != scenes.end(); };

    for (size_t i = 0; i < list.Size(); ++i) {
        const std::string pointer = vx::JsonPointerChild("/levels", i);
        vx::JsonRecord rec(doc, pointer);
        CampaignLevel l;
        // The results of these reads are not tested one by one; rec.ok() below answers for all of
        // them, and no value is judged before that.
        rec.String("name", l.name);
        rec.Int("number", l.number);
        rec.String("scene", l.scene);
        rec.Int("budget", l.budget);
        rec.OptionalString("next_level", l.nextLevel);
        rec.String("next_scene", l.nextScene);
        ReadEnum(rec, "daytime", {"Afternoon", "Night", "Evening", "Morning"}, l.daytime);
        ReadEnum(rec, "fog", {"None", "Low", "Medium", "High"}, l.fog);
        ReadEnum(rec, "rain", {"None", "Low", "Medium", "High"}, l.rain);
        // Kept as text because the level stores only a flag: "Offense" sets enemyOffense, and a
        // record without a command holds its position.
        std::string command = "HoldPosition";
        rec.OptionalString("command", command);
        rec.OptionalBool("cutscene", l.cutscene);
        rec.OnlyFields({"name", "number", "scene", "budget", "next_level", "next_scene", "daytime", "fog", "rain",
                        "command", "cutscene", "romans", "barbarians", "enemy"});
        if (rec.ok()) {
            // The first branch that applies ends the chain, so the command is looked at only when
            // number, name, scenes and budget are in order. The name is tied to the number: number
            // 7 must be called "Level7".
            if (l.number < 1 || l.number > CampaignLevel::kLevelCount) rec.Fail("number", "must be 1 to 54");
            else if (l.name != "Level" + std::to_string(l.number))
                rec.Fail("name", "must be \"Level" + std::to_string(l.number) + "\" for number " + std::to_string(l.number));
            else if (!knownScene(l.scene)) rec.Fail("scene", "no battle scene named \"" + l.scene + "\"");
            else if (l.budget < 0) rec.Fail("budget", "must not be negative");
            else if (l.nextScene != kMenuScene && !knownScene(l.nextScene))
                rec.Fail("next_scene", "no battle scene named \"" + l.nextScene + "\"");
            else if (command == "Offense") l.enemyOffense = true;
            else if (command != "HoldPosition") rec.Fail("command", "expected \"HoldPosition\" or \"Offense\"");
        }
        // Testing rec.ok() first keeps an earlier message from being replaced by this one.
        if (rec.ok() && !rec.Has("romans")) rec.Fail("romans", "is missing");
        if (rec.ok() && !rec.Has("barbarians")) rec.Fail("barbarians", "is missing");
        if (!rec.ok()) return Fail(rec, l.name);

        std::string error;
        // The second side is read only if the first succeeded, so `error` holds the message of the
        // side that failed. That message comes from ReadSide's own record, so the level's name is
        // added here and not through Fail.
        if (!ReadSide(doc, vx::JsonPointerChild(pointer, "romans"), l.romans, error) ||
            !ReadSide(doc, vx::JsonPointerChild(pointer, "barbarians"), l.barbarians, error))
            return vx::Status::Fail(error + " (level \"" + l.name + "\")");

        const vx::JsonValue enemy = rec.Field("enemy");
        // With at least one block required, and each block at least 1 by 1, every level that
        // passes has an enemy to fight.
        if (!enemy.IsArray() || enemy.Size() == 0) {
            rec.Fail("enemy", "expected a non-empty list of enemy blocks");
            return Fail(rec, l.name);
        }
        for (size_t b = 0; b < enemy.Size(); ++b) {
            EnemyBlock block;
            // Builds the path of one block: the first block of the fourth level is
            // "/levels/3/enemy/0".
            if (!ReadBlock(doc, vx::JsonPointerChild(vx::JsonPointerChild(pointer, "enemy"), b), block, error))
                return vx::Status::Fail(error + " (level \"" + l.name + "\")");
            l.enemy.push_back(block);
        }
        // Since each name is fixed by its number, this also catches a number used twice.
        if (Find(l.name) != nullptr) {
            rec.Fail("name", "level defined twice");
            return Fail(rec, l.name);
        }
        levels_.push_back(std::move(l));
    }
    return vx::Status::Ok();
}

// Parse has already limited numbers to 1 to 54 and refused duplicates, so finding all 54 here
// means there is exactly one record for each. It must run after both chapters are in, because a
// level may name one from the other file as its next. An empty next level is accepted.
vx::Status CampaignLevels::Validate() const {
    std::set<int32_t> numbers;
    for (const CampaignLevel& l : levels_) numbers.insert(l.number);
    for (int32_t n = 1; n <= CampaignLevel::kLevelCount; ++n)
        if (!numbers.count(n)) return vx::Status::Fail("levels: no record for level " + std::to_string(n));
    for (const CampaignLevel& l : levels_)
        if (!l.nextLevel.empty() && Find(l.nextLevel) == nullptr)
            return vx::Status::Fail("levels: field \"next_level\": no level named \"" + l.nextLevel + "\" (level \"" +
                                    l.name + "\")");
    return vx::Status::Ok();
}

vx::Status CampaignLevels::Load(const std::string& dataDir, const std::vector<std::string>& scenes, CampaignLevels& out) {
    // Emptied before anything can fail, so each early return below leaves the caller with no
    // levels instead of old or partial ones.
    out = CampaignLevels();
    CampaignLevels loaded;
    for (const char* file : {"chapter1.json", "chapter2.json"}) {
        const std::filesystem::path p = std::filesystem::path(dataDir) / "levels" / file;
        std::string text;
        if (vx::Status st = vx::ReadWholeFile(p, text, vx::JsonDocument::kMaxTextBytes); !st) return st;
        if (vx::Status st = loaded.Parse(text, std::string("levels/") + file, scenes); !st.ok()) return st;
    }
    if (vx::Status st = loaded.Validate(); !st.ok()) return st;
    // Records may stand in any order in the files; HostedBy relies on this sort to list its levels
    // by number.
    std::sort(loaded.levels_.begin(), loaded.levels_.end(),
              [](const CampaignLevel& a, const CampaignLevel& b) { return a.number < b.number; });
    out = std::move(loaded);
    return vx::Status::Ok();
}

namespace {
// Keeps the list and the result of its loading side by side, so that both accessors below speak of
// the same load, whichever is called first.
struct DefaultSet {
    CampaignLevels levels;
    vx::Status status = vx::Status::Ok();
};
DefaultSet& Defaults() {
    // A local static is initialised once, on the first call. A failed load is kept as well: it is
    // logged a single time and not tried again.
    static DefaultSet set = [] {
        DefaultSet s;
        s.status = CampaignLevels::Load(VX_CONTENT_DIR, CampaignSceneNames(), s.levels);
        if (!s.status.ok()) vx::Log::Error("campaign levels: " + s.status.error());
        return s;
    }();
    return set;
}
}  // namespace

CampaignLevels& CampaignLevels::Default() { return Defaults().levels; }
const vx::Status& CampaignLevels::DefaultStatus() { return Defaults().status; }

// Returns null if no level matches; an empty name matches none of the parsed levels. The pointer
// leads into levels_, so it must not be kept across a later Parse or Load on the same object,
// which can move or replace the records.
const CampaignLevel* CampaignLevels::Find(std::string_view name) const {
    for (const CampaignLevel& l : levels_)
        if (l.name == name) return &l;
    return nullptr;
}

// The pointers follow the list's own order and lead into it, with the same limits as those from
// Find. A scene that hosts nothing gives an empty result.
std::vector<const CampaignLevel*> CampaignLevels::HostedBy(std::string_view scene) const {
    std::vector<const CampaignLevel*> out;
    for (const CampaignLevel& l : levels_)
        if (l.scene == scene) out.push_back(&l);
    return out;
}

}  // namespace content
