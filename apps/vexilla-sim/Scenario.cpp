#include "apps/vexilla-sim/Scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sim {
namespace {

using nlohmann::json;

// Thrown inside the parser only; turned into the one-line error by ParseScenario.
struct ScenarioError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ScenarioError{where + ": " + what};
}

void RejectUnknownKeys(const json& obj, const std::string& where,
                       std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) Fail(where, "unknown key \"" + it.key() + "\"");
    }
}

// A finite number within [lo, hi]; `loOpen` excludes lo itself.
float ReadNumber(const json& obj, const char* key, const std::string& where, float fallback,
                 double lo, double hi, bool loOpen = false) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    const std::string at = where + "." + key;
    if (!it->is_number()) Fail(at, "bad number (expected a number, got " + it->dump() + ")");
    double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi || (loOpen && v == lo)) {
        std::ostringstream range;
        range << "bad number " << it->dump() << " (expected " << (loOpen ? "more than " : "at least ")
              << lo << " and at most " << hi << ")";
        Fail(at, range.str());
    }
    return static_cast<float>(v);
}

int ReadCount(const json& obj, const char* key, const std::string& where, int fallback, int lo,
              int hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    const std::string at = where + "." + key;
    if (!it->is_number_integer())
        Fail(at, "bad number (expected a whole number, got " + it->dump() + ")");
    long long v = it->get<long long>();
    if (v < lo || v > hi)
        Fail(at, "bad number " + it->dump() + " (expected " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ")");
    return static_cast<int>(v);
}

std::string ReadString(const json& obj, const char* key, const std::string& where,
                       const std::string& fallback, bool required) {
    auto it = obj.find(key);
    const std::string at = where + "." + key;
    if (it == obj.end()) {
        if (required) Fail(at, "missing");
        return fallback;
    }
    if (!it->is_string()) Fail(at, "expected a text, got " + it->dump());
    std::string s = it->get<std::string>();
    if (s.empty()) Fail(at, "empty text");
    return s;
}

Side ReadSide(const json& obj, const std::string& where, Side fallback, bool required) {
    if (!required && obj.find("side") == obj.end()) return fallback;
    std::string s = ReadString(obj, "side", where, "", true);
    if (s == "ally") return Side::Ally;
    if (s == "enemy") return Side::Enemy;
    Fail(where + ".side", "unknown side \"" + s + "\" (expected \"ally\" or \"enemy\")");
}

void ParseRoot(const json& root, Scenario& out) {
    if (!root.is_object()) Fail("scenario", "expected a JSON object at the top");
    RejectUnknownKeys(root, "scenario",
                      {"map", "ally_army", "difficulty_multiplier", "soldiers", "orders", "max_seconds"});

    if (auto it = root.find("map"); it != root.end()) {
        if (!it->is_object()) Fail("map", "expected an object");
        RejectUnknownKeys(*it, "map", {"size"});
        out.mapSize = ReadNumber(*it, "size", "map", out.mapSize, 20.0, 4000.0);
    }
    out.allyArmy = ReadString(root, "ally_army", "scenario", out.allyArmy, false);
    out.difficultyMultiplier =
        ReadNumber(root, "difficulty_multiplier", "scenario", out.difficultyMultiplier, 0.0, 10.0, true);
    out.maxSeconds = ReadNumber(root, "max_seconds", "scenario", out.maxSeconds, 0.0, 86400.0, true);

    auto soldiers = root.find("soldiers");
    if (soldiers == root.end()) Fail("scenario.soldiers", "missing");
    if (!soldiers->is_array()) Fail("scenario.soldiers", "expected an array");
    const float half = out.mapSize * 0.5f;
    long long total = 0;
    for (size_t i = 0; i < soldiers->size(); ++i) {
        const json& s = (*soldiers)[i];
        const std::string where = "soldiers[" + std::to_string(i) + "]";
        if (!s.is_object()) Fail(where, "expected an object");
        RejectUnknownKeys(s, where, {"side", "unit", "x", "z", "yaw", "rows", "columns", "spacing"});
        SoldierBlock b;
        b.side = ReadSide(s, where, Side::Ally, true);
        b.unit = ReadString(s, "unit", where, "", true);
        b.x = ReadNumber(s, "x", where, 0.0f, -1e6, 1e6);
        b.z = ReadNumber(s, "z", where, 0.0f, -1e6, 1e6);
        b.yaw = ReadNumber(s, "yaw", where, b.side == Side::Ally ? 90.0f : -90.0f, -3600.0, 3600.0);
        b.rows = ReadCount(s, "rows", where, 1, 1, 1000);
        b.columns = ReadCount(s, "columns", where, 1, 1, 1000);
        b.spacing = ReadNumber(s, "spacing", where, 2.0f, 0.0, 100.0, true);
        total += static_cast<long long>(b.rows) * b.columns;
        if (total > kMaxScenarioSoldiers)
            Fail(where, "too many soldiers in the scenario (at most " +
                            std::to_string(kMaxScenarioSoldiers) + ")");
        // Every soldier of the block must stand on the battlefield.
        for (int r : {0, b.rows - 1})
            for (int c : {0, b.columns - 1}) {
                float px, pz;
                BlockSoldierPosition(b, r, c, px, pz);
                if (std::fabs(px) > half - 1.0f || std::fabs(pz) > half - 1.0f) {
                    std::ostringstream msg;
                    msg << "block reaches (" << px << ", " << pz << "), outside the map (half size "
                        << half << ")";
                    Fail(where, msg.str());
                }
            }
        out.soldiers.push_back(b);
    }

    if (auto orders = root.find("orders"); orders != root.end()) {
        if (!orders->is_array()) Fail("scenario.orders", "expected an array");
        for (size_t i = 0; i < orders->size(); ++i) {
            const json& o = (*orders)[i];
            const std::string where = "orders[" + std::to_string(i) + "]";
            if (!o.is_object()) Fail(where, "expected an object");
            RejectUnknownKeys(o, where, {"at", "side", "order"});
            TimedOrder t;
            t.at = ReadNumber(o, "at", where, 0.0f, 0.0, 86400.0);
            const std::string name = ReadString(o, "order", where, "", true);
            if (name == "attack") t.order = OrderKind::Attack;
            else if (name == "hold") t.order = OrderKind::Hold;
            else if (name == "fall_back") t.order = OrderKind::FallBack;
            else if (name == "enemy_offense") t.order = OrderKind::EnemyOffense;
            else
                Fail(where + ".order", "unknown order \"" + name +
                                           "\" (expected attack, hold, fall_back or enemy_offense)");
            t.side = ReadSide(o, where, t.order == OrderKind::EnemyOffense ? Side::Enemy : Side::Ally, false);
            if (t.order == OrderKind::EnemyOffense && t.side != Side::Enemy)
                Fail(where + ".side", "enemy_offense is an order of the enemy side");
            if (t.side == Side::Enemy && t.order == OrderKind::FallBack)
                Fail(where + ".order", "fall_back is an order of the ally side");
            out.orders.push_back(t);
        }
        std::stable_sort(out.orders.begin(), out.orders.end(),
                         [](const TimedOrder& a, const TimedOrder& b) { return a.at < b.at; });
    }
}

}  // namespace

void BlockSoldierPosition(const SoldierBlock& b, int row, int column, float& outX, float& outZ) {
    const float rad = b.yaw * 0.017453292519943295f;
    const float fx = std::sin(rad), fz = std::cos(rad);  // facing
    const float rx = fz, rz = -fx;                       // to the right of the facing
    const float depth = (0.5f * static_cast<float>(b.rows - 1) - static_cast<float>(row)) * b.spacing;
    const float across = (static_cast<float>(column) - 0.5f * static_cast<float>(b.columns - 1)) * b.spacing;
    outX = b.x + fx * depth + rx * across;
    outZ = b.z + fz * depth + rz * across;
}

bool ParseScenario(const std::string& text, Scenario& out, std::string& error) {
    out = Scenario{};
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        error = "scenario: not valid JSON (byte " + std::to_string(e.byte) + ")";
        return false;
    }
    try {
        ParseRoot(root, out);
    } catch (const ScenarioError& e) {
        error = e.message;
        return false;
    } catch (const json::exception& e) {
        error = std::string("scenario: ") + e.what();
        return false;
    }
    return true;
}

bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read scenario file \"" + path + "\"";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read scenario file \"" + path + "\"";
        return false;
    }
    return ParseScenario(ss.str(), out, error);
}

}  // namespace sim
