#pragma once
// Shared vocabulary of the battle: orders, sides, modes, unit types, sandbox tools and
// first-person weapon kinds. Every enumeration is a 32-bit integer with fixed values because
// the values are stored (preferences, sandbox files) and used as array indices.

#include <cstdint>

struct GlobalEnums {
    // An order given to a side, or the current order of one soldier.
    enum class Command : int32_t {
        Defense = 0,       // side ordered back to its start positions
        Offense = 1,       // side ordered to attack
        HoldPosition = 2,  // initial order of both sides and of every soldier
        InFight = 3,       // engaged; the enemy side's answer to an attack
        Load = 4,
        Died = 5,
        Push = 6,          // in a fight while the own side is on the offensive
        SeeFPS = 7,
        Victory = 8,       // the winning side at battle end
        None = 9,
        ShootFPS = 10,
        Explosion = 11,
    };

    enum class FactionColor : int32_t { Red = 0, Blue = 1, White = 2 };

    // The side a soldier fights for. Neutral soldiers register with the player's side.
    enum class Faction : int32_t { Ally = 0, Enemy = 1, Neutral = 2 };

    // Mode of a battle scene, held by the mode manager.
    enum class GameMode : int32_t {
        Strategy = 0,  // battle running, strategy camera
        Fps = 1,       // battle running, player controls one soldier
        Building = 2,  // campaign deployment before the battle
        Sandbox = 3,   // sandbox placement before the battle
    };

    // Unit type; also the index into the per-unit-type arrays of SavedValues.
    enum class Rank : int32_t {
        Peasant = 0,
        Pikeman = 1,
        Archer = 2,
        Knight = 3,
        Crossbowman = 4,
        King = 5,
        Cannon = 6,
    };
    static constexpr int32_t kRankCount = 7;

    // Sandbox edit tool.
    enum class EditMode : int32_t { None = 0, Move = 1, Rotate = 2, Scale = 3, Copy = 4, UpDown = 5 };

    // Kind of a first-person weapon.
    enum class Weapons : int32_t {
        None = 0,
        Rifle = 1,
        Sword = 2,
        Pistol = 3,
        Monoculare = 4,  // the spyglass
        Spontoon = 5,
        Drum = 6,
        Cannon = 7,
    };
};

// Name of a unit type as written in data files and scenarios ("Peasant", "Archer", ...);
// nullptr for a value outside the enumeration.
const char* RankName(GlobalEnums::Rank rank);
// Parses a unit type name (exact, case-sensitive); false if the name is unknown.
bool RankFromName(const char* name, GlobalEnums::Rank& out);
