#pragma once
// A headless battle scenario read from JSON: the map, the armies, blocks of soldiers and timed
// orders. Parsing checks every value and reports the first problem as one readable line.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Which side a block of soldiers or an order belongs to.
enum class Side { Ally, Enemy };

// A block of rows x columns soldiers of one unit type laid out `spacing` apart around (x, z).
struct SoldierBlock {
    Side side = Side::Ally;
    std::string unit;      // Rank name of the unit type ("Pikeman", "Archer", ...)
    float x = 0.0f;        // block centre, world units
    float z = 0.0f;
    float yaw = 0.0f;      // facing, degrees (90 faces +X)
    int rows = 1;          // 1..1000
    int columns = 1;       // 1..1000
    float spacing = 2.0f;  // distance between neighbours, world units, > 0
    std::string unitWhere; // "file:line" of the unit's name, for checks made later
};

enum class OrderKind { Attack, Hold, FallBack, EnemyOffense };

// An order given at a battle time (seconds since the scene started).
struct TimedOrder {
    float at = 0.0f;
    Side side = Side::Ally;
    OrderKind order = OrderKind::Attack;
};

struct Scenario {
    float mapSize = 240.0f;             // side length of the square battlefield, world units
    std::string allyArmy = "romans";    // army of the player's side; the enemy gets the other
    std::string allyArmyWhere;          // "file:line" of the army's name, for checks made later
    float difficultyMultiplier = 1.0f;  // scale of enemy health and damage, (0, 10]
    std::vector<SoldierBlock> soldiers;
    std::vector<TimedOrder> orders;     // sorted by `at` (stable)
    float maxSeconds = 600.0f;          // battle time limit, seconds, > 0
};

// Largest number of soldiers a scenario may create in total.
constexpr int kMaxScenarioSoldiers = 40000;

// Parses scenario text. On failure returns false and sets `error` to one line naming file, line
// and field (for example `battle.json:7: field "rows": bad number 0 (expected 1 to 1000)`).
// Unit and army names are checked later against the armies (their places are kept in
// unitWhere and allyArmyWhere); here they must only be non-empty strings.
bool ParseScenario(const std::string& text, const std::string& fileName, Scenario& out, std::string& error);

// Reads and parses a scenario file; a missing or unreadable file is reported like a bad value.
bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error);

// World position of soldier (row, column) of a block: rows run along the block's facing,
// columns across it, centred on (x, z).
void BlockSoldierPosition(const SoldierBlock& block, int row, int column, float& outX, float& outZ);

}  // namespace sim
