/*
 * Turns scenario JSON into a Scenario and computes where the soldiers of a block stand. The small
 * readers share one habit: they do nothing once their record has failed and leave their target
 * alone when an optional field is missing, so calls can follow each other with one check of the
 * status at the end. ParseRoot reads the map size before the soldier blocks, because ReadBlock
 * measures each block against it. ParseScenario hands back either a complete scenario or a default
 * one, with no half-filled state between.
 */
#include "apps/vexilla-sim/Scenario.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sim {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// An optional number within [lo, hi] (lo itself excluded when `loOpen`); a missing field keeps
// `out`. Failures are kept in the record, naming file, line and field.
void ReadNumber(vx::JsonRecord& rec, const char* field, float& out, double lo, double hi, bool loOpen = false) {
    if (!rec.ok() || !rec.Has(field)) return;
    const vx::JsonValue v = rec.Field(field);
    if (!v.IsNumber()) {
        rec.Fail(field, "bad number (expected a number, found " + v.Text() + ")");
        return;
    }
    const double d = v.GetNumber();
    // With `loOpen` the lower bound itself is refused: a spacing of 0 fails while 0.5 passes.
    if (!std::isfinite(d) || d < lo || d > hi || (loOpen && d == lo)) {
        std::ostringstream range;
        range << "bad number " << v.Text() << " (expected " << (loOpen ? "more than " : "at least ") << lo
              << " and at most " << hi << ")";
        rec.Fail(field, range.str());
        return;
    }
    out = static_cast<float>(d);
}

// An optional whole number within [lo, hi].
void ReadCount(vx::JsonRecord& rec, const char* field, int& out, int lo, int hi) {
    if (!rec.ok() || !rec.Has(field)) return;
    const vx::JsonValue v = rec.Field(field);
    if (!v.IsInteger()) {
        rec.Fail(field, "bad number (expected a whole number, found " + v.Text() + ")");
        return;
    }
    // The range is tested in 64 bits before narrowing; 4294967297 cast to int first could turn
    // into 1 and pass.
    const int64_t n = v.GetInteger();
    if (n < lo || n > hi) {
        rec.Fail(field, "bad number " + v.Text() + " (expected " + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return;
    }
    out = static_cast<int>(n);
}

// A non-empty text; a missing optional field keeps `out`.
void ReadText(vx::JsonRecord& rec, const char* field, std::string& out, bool required) {
    if (!rec.ok()) return;
    if (!rec.Has(field)) {
        if (required) rec.String(field, out);  // reports the missing field
        return;
    }
    // Read into a local so that `out` keeps its value when the field is of the wrong type or
    // empty.
    std::string text;
    if (!rec.String(field, text)) return;
    if (text.empty()) {
        rec.Fail(field, "empty text");
        return;
    }
    out = text;
}

// If the side is optional and missing, `out` stays as it is, so the caller must set the default
// first.
void ReadSide(vx::JsonRecord& rec, Side& out, bool required) {
    if (!rec.ok() || (!required && !rec.Has("side"))) return;
    std::string s;
    ReadText(rec, "side", s, true);
    if (!rec.ok()) return;
    if (s == "ally") out = Side::Ally;
    else if (s == "enemy") out = Side::Enemy;
    else rec.Fail("side", "unknown side " + Quoted(s) + " (expected \"ally\" or \"enemy\")");
}

// `total` runs across all blocks of the scenario, since the limit applies to their sum and not to
// one block.
vx::Status ReadBlock(vx::JsonRecord& rec, const Scenario& scenario, long long& total, SoldierBlock& b) {
    rec.OnlyFields({"side", "unit", "x", "z", "yaw", "rows", "columns", "spacing"});
    ReadSide(rec, b.side, true);
    ReadText(rec, "unit", b.unit, true);
    b.unitWhere = rec.Field("unit").Where();
    ReadNumber(rec, "x", b.x, -1e6, 1e6);
    ReadNumber(rec, "z", b.z, -1e6, 1e6);
    // The default facing depends on the side just read, so this stands after ReadSide and before
    // the optional yaw: allies look along +X, enemies along -X.
    b.yaw = b.side == Side::Ally ? 90.0f : -90.0f;
    ReadNumber(rec, "yaw", b.yaw, -3600.0, 3600.0);
    ReadCount(rec, "rows", b.rows, 1, 1000);
    ReadCount(rec, "columns", b.columns, 1, 1000);
    ReadNumber(rec, "spacing", b.spacing, 0.0, 100.0, true);
    // Past this point rows, columns and spacing are within their ranges, which the count and the
    // corner test need.
    if (!rec.ok()) return rec.status();

    // Exactly 40000 soldiers are accepted; one more in any later block fails at that block.
    total += static_cast<long long>(b.rows) * b.columns;
    if (total > kMaxScenarioSoldiers)
        return vx::Status::Fail(rec.Where() + ": too many soldiers in the scenario (at most " +
                                std::to_string(kMaxScenarioSoldiers) + ")");
    // Every soldier of the block must stand on the battlefield.
    const float half = scenario.mapSize * 0.5f;
    // Positions change linearly with row and column, so the four corners bound the whole block. A
    // margin of 1 is kept: a map of 240 allows up to 119. At x = 110, facing +X with spacing 2, 9
    // rows reach 118 and pass, 11 rows reach 120 and fail.
    for (int r : {0, b.rows - 1})
        for (int c : {0, b.columns - 1}) {
            float px, pz;
            BlockSoldierPosition(b, r, c, px, pz);
            if (std::fabs(px) > half - 1.0f || std::fabs(pz) > half - 1.0f) {
                std::ostringstream msg;
                msg << rec.Where() << ": block reaches (" << px << ", " << pz << "), outside the map (half size " << half
                    << ")";
                return vx::Status::Fail(msg.str());
            }
        }
    return vx::Status::Ok();
}

// A missing time keeps 0, the start of the battle; the order's name is required.
vx::Status ReadOrder(vx::JsonRecord& rec, TimedOrder& t) {
    rec.OnlyFields({"at", "side", "order"});
    ReadNumber(rec, "at", t.at, 0.0, 86400.0);
    std::string name;
    ReadText(rec, "order", name, true);
    if (!rec.ok()) return rec.status();
    if (name == "attack") t.order = OrderKind::Attack;
    else if (name == "hold") t.order = OrderKind::Hold;
    else if (name == "fall_back") t.order = OrderKind::FallBack;
    else if (name == "enemy_offense") t.order = OrderKind::EnemyOffense;
    else rec.Fail("order", "unknown order " + Quoted(name) + " (expected attack, hold, fall_back or enemy_offense)");
    // The default side comes from the order, so the name has to be known first. A side given in
    // the record then replaces it, and the two tests below refuse the pairs that do not fit;
    // attack and hold are accepted for either side.
    t.side = t.order == OrderKind::EnemyOffense ? Side::Enemy : Side::Ally;
    ReadSide(rec, t.side, false);
    if (rec.ok() && t.order == OrderKind::EnemyOffense && t.side != Side::Enemy)
        rec.Fail("side", "enemy_offense is an order of the enemy side");
    if (rec.ok() && t.side == Side::Enemy && t.order == OrderKind::FallBack)
        rec.Fail("order", "fall_back is an order of the ally side");
    return rec.status();
}

vx::Status ParseRoot(const vx::JsonDocument& doc, Scenario& out) {
    vx::JsonRecord root(doc, "");
    root.OnlyFields({"map", "ally_army", "difficulty_multiplier", "soldiers", "orders", "max_seconds"});
    if (root.ok() && root.Has("map")) {
        vx::JsonRecord map = root.Child("map");
        map.OnlyFields({"size"});
        ReadNumber(map, "size", out.mapSize, 20.0, 4000.0);
        // The child record carries its own status, so it is returned from here instead of through
        // the root.
        if (!map.ok()) return map.status();
    }
    ReadText(root, "ally_army", out.allyArmy, false);
    // Without the field the position of the root stands in, so a later complaint about the default
    // army still has a place to name.
    out.allyArmyWhere = root.Has("ally_army") ? root.Field("ally_army").Where() : root.Where();
    ReadNumber(root, "difficulty_multiplier", out.difficultyMultiplier, 0.0, 10.0, true);
    ReadNumber(root, "max_seconds", out.maxSeconds, 0.0, 86400.0, true);

    std::vector<vx::JsonRecord> soldiers;
    root.Records("soldiers", soldiers);
    // One check covers the root reads above, from the army's name to the list of soldiers.
    if (!root.ok()) return root.status();
    long long total = 0;
    for (vx::JsonRecord& rec : soldiers) {
        SoldierBlock b;
        if (vx::Status st = ReadBlock(rec, out, total, b); !st) return st;
        out.soldiers.push_back(b);
    }

    if (root.Has("orders")) {
        std::vector<vx::JsonRecord> orders;
        if (!root.Records("orders", orders)) return root.status();
        for (vx::JsonRecord& rec : orders) {
            TimedOrder t;
            if (vx::Status st = ReadOrder(rec, t); !st) return st;
            out.orders.push_back(t);
        }
        // Orders at the same time keep their order in the file: hold at 30, attack at 10,
        // fall_back at 30 become attack, hold, fall_back.
        std::stable_sort(out.orders.begin(), out.orders.end(),
                         [](const TimedOrder& a, const TimedOrder& b) { return a.at < b.at; });
    }
    return vx::Status::Ok();
}

}  // namespace

// Row 0 is the front and column 0 the left end, seen along the facing. Two rows of three with
// spacing 2 at (10, 0) and yaw 90: soldier (0, 0) has depth 1 and across -2, which gives (11, 2);
// soldier (1, 2) gives (9, -2).
void BlockSoldierPosition(const SoldierBlock& b, int row, int column, float& outX, float& outZ) {
    const float rad = b.yaw * 0.017453292519943295f;
    // Yaw 0 faces +Z and 90 faces +X, hence sine for x and cosine for z.
    const float fx = std::sin(rad), fz = std::cos(rad);  // facing
    const float rx = fz, rz = -fx;                       // to the right of the facing
    // Counting from the middle keeps the block centred for even and odd sizes alike; a single row
    // has depth 0.
    const float depth = (0.5f * static_cast<float>(b.rows - 1) - static_cast<float>(row)) * b.spacing;
    const float across = (static_cast<float>(column) - 0.5f * static_cast<float>(b.columns - 1)) * b.spacing;
    outX = b.x + fx * depth + rx * across;
    outZ = b.z + fz * depth + rz * across;
}

// Clears `out` at the start and again after a failure, so earlier contents or values read before
// the bad field do not remain. `error` is written on failure only.
bool ParseScenario(const std::string& text, const std::string& fileName, Scenario& out, std::string& error) {
    out = Scenario{};
    vx::JsonDocument doc;
    vx::Status st = vx::JsonDocument::Parse(text, fileName, doc);
    if (st) st = ParseRoot(doc, out);
    if (!st) {
        out = Scenario{};
        error = st.error();
        return false;
    }
    return true;
}

bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error) {
    out = Scenario{};
    std::string text;
    // The size limit is the JSON parser's own, applied while reading. The path is passed on as the
    // file name, so parse errors name it too.
    if (vx::Status st = vx::ReadWholeFile(path, text, vx::JsonDocument::kMaxTextBytes); !st) {
        error = "cannot read scenario file: " + st.error();
        return false;
    }
    return ParseScenario(text, path, out, error);
}

}  // namespace sim
