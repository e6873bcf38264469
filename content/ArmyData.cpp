/*
 * Turns the JSON texts of the unit list and the armies into one ArmyData, or into a failed Status
 * whose text names the record at fault. Load reads the files and passes their texts to Parse,
 * which stores the units first, because ParseArmy then resolves each army's ids against them
 * through FindUnit. The lists units_, unitIds_ and stats_ run in parallel: index i means the same
 * unit in all three, and the finders depend on that. An army holds plain pointers into units_, so
 * the records must stay where they are once an army has been parsed.
 */
#include "content/ArmyData.h"

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"

#include <filesystem>
#include <unordered_set>

namespace {

// Puts the record's label behind the reader's own message, so that the text ends like: (army
// "romans").
std::string WithRecord(const vx::JsonRecord& rec, std::string_view what) {
    return rec.error() + " (" + std::string(what) + ")";
}

// Reads a list of exactly kLanguageCount strings, or leaves the list filled with the fallback
// text when the field is absent.
bool ReadLanguageList(vx::JsonRecord& rec, std::string_view field, const std::string& fallback,
                      std::vector<std::string>& out) {
    // Filled before the field is looked at, so a failed read also leaves kLanguageCount entries;
    // the texts from the file replace them only once their count is right.
    out.assign(ArmyData::kLanguageCount, fallback);
    if (!rec.Has(field)) return true;
    std::vector<std::string> texts;
    if (!rec.StringList(field, texts)) return false;
    if (texts.size() != ArmyData::kLanguageCount) return rec.Fail(field, "expected a list of 14 texts, one per language");
    out = std::move(texts);
    return true;
}

// Reads and checks the "soldier" object. The reads follow one another without a test in between,
// because rec remembers a failure until ok() is asked. After a failure s may be partly written,
// and Parse drops it together with the record.
bool ReadStats(const vx::JsonDocument& doc, const std::string& pointer, UnitSoldierStats& s, std::string& error) {
    vx::JsonRecord rec(doc, pointer);
    std::string kind;
    rec.String("kind", kind);
    rec.Float("range", s.range);
    rec.Float("speed", s.speed);
    rec.Float("attack_period", s.attackPeriod);
    rec.OptionalBool("leather", s.leather);
    rec.OptionalFloat("attack_distance", s.attackDistance);
    rec.OnlyFields({"kind", "range", "speed", "attack_period", "leather", "attack_distance"});
    if (rec.ok()) {
        if (kind == "melee") s.kind = UnitSoldierStats::Kind::Melee;
        else if (kind == "ranged") s.kind = UnitSoldierStats::Kind::Ranged;
        else rec.Fail("kind", "expected \"melee\" or \"ranged\"");
    }
    // Written as !(x > 0) so that a NaN fails as well, which x <= 0 would let through. The
    // rec.ok() in front keeps the first problem as the one that is reported.
    if (rec.ok() && !(s.range > 0.0f)) rec.Fail("range", "must be positive");
    if (rec.ok() && !(s.speed > 0.0f)) rec.Fail("speed", "must be positive");
    if (rec.ok() && !(s.attackPeriod > 0.0f)) rec.Fail("attack_period", "must be positive");
    if (rec.ok() && !(s.attackDistance > 0.0f)) rec.Fail("attack_distance", "must be positive");
    if (!rec.ok()) {
        error = rec.error();
        return false;
    }
    return true;
}

}  // namespace

// Reads every file before any text is parsed, so a missing army file is reported ahead of a
// mistake inside units.json. The first unreadable file ends the load, with out already emptied.
vx::Status ArmyData::Load(const std::string& dataDir, const std::vector<std::string>& armyNames, ArmyData& out) {
    out = ArmyData();
    const std::filesystem::path root(dataDir);
    std::string unitsText;
    const std::filesystem::path unitsFile = root / "units.json";
    if (vx::Status s = vx::ReadWholeFile(unitsFile, unitsText, vx::JsonDocument::kMaxTextBytes); !s) return s;
    std::vector<ArmyText> armies;
    for (const std::string& name : armyNames) {
        ArmyText army{name, (root / "armies" / (name + ".json")).string(), {}};
        if (vx::Status s = vx::ReadWholeFile(army.fileName, army.text, vx::JsonDocument::kMaxTextBytes); !s) return s;
        armies.push_back(std::move(army));
    }
    return Parse(unitsText, unitsFile.string(), armies, out);
}

// Builds into the local data and moves it to out as the last step, so a failure halfway leaves out
// empty instead of half filled.
vx::Status ArmyData::Parse(std::string_view unitsText, const std::string& unitsFileName,
                           const std::vector<ArmyText>& armyTexts, ArmyData& out) {
    out = ArmyData();
    ArmyData data;

    // ---- unit records ---------------------------------------------------------------------
    vx::JsonDocument unitsDoc;
    if (vx::Status s = vx::JsonDocument::Parse(unitsText, unitsFileName, unitsDoc); !s) return s;
    std::vector<vx::JsonRecord> records;
    if (vx::Status s = vx::JsonRecords(unitsDoc, "/units", records); !s) return s;

    // Ids met so far; insert().second is false for a repeat, and the later of the two records is
    // the one that fails.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        vx::JsonRecord& rec = records[i];
        std::string id;
        rec.String("id", id);
        // Made before the first ok() test, so a record whose id cannot be read is still located by
        // its index.
        const std::string what = "unit record " + std::to_string(i) + (id.empty() ? "" : " \"" + id + "\"");
        if (!rec.ok()) return vx::Status::Fail(WithRecord(rec, what));

        Ranks r;
        std::string rankName, tmpl, tmplFps;
        rec.String("name", r._Name);
        rec.String("rank", rankName);
        rec.Int("recruitment_price", r._RecruitmentPrice);
        rec.OptionalInt("price_gold", r._PriceGold);
        rec.Int("health", r._Health);
        rec.Int("damage", r._Damage);
        rec.String("template", tmpl);
        rec.OptionalString("template_fps", tmplFps);
        rec.OptionalString("benefits", r._Benefits);
        rec.OnlyFields({"id", "name", "rank", "recruitment_price", "price_gold", "health", "damage", "template",
                        "template_fps", "benefits", "icons", "soldier", "localized_names", "localized_benefits"});
        if (rec.ok() && !RankFromName(rankName.c_str(), r._Rank))
            rec.Fail("rank", "unknown unit type \"" + rankName + "\"");
        // Zero is refused for the recruitment price and the health, but allowed for the gold price
        // and the damage.
        if (rec.ok() && r._RecruitmentPrice <= 0) rec.Fail("recruitment_price", "must be positive");
        if (rec.ok() && r._PriceGold < 0) rec.Fail("price_gold", "must not be negative");
        if (rec.ok() && r._Health <= 0) rec.Fail("health", "must be positive");
        if (rec.ok() && r._Damage < 0) rec.Fail("damage", "must not be negative");
        if (rec.ok() && tmpl.empty()) rec.Fail("template", "must name a soldier template");
        if (rec.ok() && !seen.insert(id).second) rec.Fail("id", "appears twice");
        // Has to come after name and benefits are read, since these are the fallback texts. The
        // results are not looked at here; a failure stays in rec and is caught by the ok() test
        // further down.
        if (rec.ok()) {
            ReadLanguageList(rec, "localized_names", r._Name, r._LocalizedNames);
            ReadLanguageList(rec, "localized_benefits", r._Benefits, r._LocalizedBenefits);
        }
        if (rec.ok() && rec.Has("icons")) {
            // The nested object gets a reader with an error state of its own, so it needs its own
            // ok() test; rec would not show the problem.
            vx::JsonRecord icons(unitsDoc, rec.Pointer() + "/icons");
            icons.OptionalString("lightbox", r._LightboxViewImage);
            icons.OptionalString("small", r._SmallIcon);
            icons.OptionalString("grayscale", r._GrayscaleIcon);
            icons.OnlyFields({"lightbox", "small", "grayscale"});
            if (!icons.ok()) return vx::Status::Fail(WithRecord(icons, what));
        }
        if (!rec.ok()) return vx::Status::Fail(WithRecord(rec, what));

        // A record without a "soldier" object keeps the default stats and still adds an entry to
        // stats_, which holds the parallel lists in step.
        UnitSoldierStats stats;
        if (rec.Has("soldier")) {
            std::string error;
            if (!ReadStats(unitsDoc, rec.Pointer() + "/soldier", stats, error))
                return vx::Status::Fail(error + " (" + what + ")");
        }
        r._TemplateSoldiersRank = vx::Template(tmpl);
        r._TemplateForFPS = vx::Template(tmplFps);
        // The three lists grow together, and only after every check on the record has passed.
        data.units_.push_back(std::move(r));
        data.unitIds_.push_back(id);
        data.stats_.push_back(stats);
    }

    // ---- armies ---------------------------------------------------------------------------
    for (const ArmyText& armyText : armyTexts) {
        Army army;
        // Called on data, since that is where the units live until the final move.
        if (vx::Status s = data.ParseArmy(armyText, army); !s) return s;
        data.armies_.push_back(std::move(army));
    }

    // Moving a deque hands over its storage, so the Ranks pointers held by the armies stay valid
    // in out. Copying would leave them pointing at the old records, which fits with ArmyData's
    // copy operations being deleted.
    out = std::move(data);
    return vx::Status::Ok();
}

// Resolves the ids against this set's units and hands back an army that points into them, so the
// army must not outlive the set. Nothing here asks for a full list: an army that stops early is
// accepted with a shorter _AllRanks.
vx::Status ArmyData::ParseArmy(const ArmyText& armyText, Army& out) {
    out = Army();
    const std::string& name = armyText.name;
    vx::JsonDocument doc;
    if (vx::Status s = vx::JsonDocument::Parse(armyText.text, armyText.fileName, doc); !s) return s;
    vx::JsonRecord rec(doc, "");
    Army army;
    rec.String("name", army._Name);
    rec.OptionalString("flag", army._Flag);
    rec.OptionalString("small_flag", army._SmallFlag);
    rec.OnlyFields({"name", "display_name", "flag", "small_flag", "units"});
    const vx::JsonValue units = rec.Field("units");
    if (rec.ok() && !units.IsArray()) rec.Fail("units", "expected a list of unit ids");
    if (rec.ok() && army._Name != name) rec.Fail("name", "must equal the file name \"" + name + "\"");
    const std::string what = "army \"" + name + "\"";
    if (!rec.ok()) return vx::Status::Fail(WithRecord(rec, what));

    // Entry r of _AllRanks must be the army's unit type of rank r.
    for (size_t i = 0; i < units.Size(); ++i) {
        const vx::JsonValue u = units.Element(i);
        const std::string where = u.Where();
        if (!u.IsString())
            return vx::Status::Fail(where + ": field \"units\": entry " + std::to_string(i) +
                                    ": expected a unit id (" + what + ")");
        Ranks* r = FindUnit(u.GetString());
        if (r == nullptr)
            return vx::Status::Fail(where + ": field \"units\": entry " + std::to_string(i) + ": unknown unit \"" +
                                    u.GetString() + "\" (" + what + ")");
        // Position and rank must agree: a unit of rank 0 as entry 2 fails. The expected rank is
        // named only while i is below kRankCount, so the cast stays within the enum.
        if (static_cast<size_t>(r->_Rank) != i)
            return vx::Status::Fail(where + ": field \"units\": entry " + std::to_string(i) + ": unit \"" +
                                    u.GetString() + "\" is a " + RankName(r->_Rank) + ", expected a " +
                                    (i < GlobalEnums::kRankCount ? RankName(static_cast<GlobalEnums::Rank>(i))
                                                                  : "unit type within the known ranks") +
                                    " (" + what + ")");
        army._AllRanks.push_back(r);
    }
    out = std::move(army);
    return vx::Status::Ok();
}

// The lambda runs once, on the first call. A failed load is not tried again, because the static
// keeps its empty set for the rest of the run.
ArmyData& ArmyData::Default() {
    static ArmyData data = [] {
        ArmyData d;
        if (vx::Status s = Load(VX_CONTENT_DIR, {kRomans, kBarbarians}, d); !s) VX_ERROR("army data: " << s.error());
        return d;
    }();
    return data;
}

Army* ArmyData::FindArmy(std::string_view name) {
    for (Army& a : armies_)
        if (a._Name == name) return &a;
    return nullptr;
}

// Parse refuses repeated ids, so the first hit is the only one.
Ranks* ArmyData::FindUnit(std::string_view id) {
    for (size_t i = 0; i < unitIds_.size(); ++i)
        if (unitIds_[i] == id) return &units_[i];
    return nullptr;
}

// Template names are not checked for repeats, so if two units share a battle template, the one
// that comes first in units.json answers.
const UnitSoldierStats* ArmyData::FindStatsByTemplate(std::string_view templateName) const {
    for (size_t i = 0; i < units_.size(); ++i)
        if (units_[i]._TemplateSoldiersRank.GetName() == templateName) return &stats_[i];
    return nullptr;
}

const UnitSoldierStats* ArmyData::FindStats(std::string_view unitId) const {
    for (size_t i = 0; i < unitIds_.size(); ++i)
        if (unitIds_[i] == unitId) return &stats_[i];
    return nullptr;
}

// Compares addresses, not contents, so a copy of a record is not recognised. The static string
// lets the not-found case return a reference too.
const std::string& ArmyData::UnitId(const Ranks* rank) const {
    static const std::string kNone;
    for (size_t i = 0; i < units_.size(); ++i)
        if (&units_[i] == rank) return unitIds_[i];
    return kNone;
}
