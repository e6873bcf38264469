#pragma once
// The one way a soldier gets its numbers. Every path that makes a soldier (deployment, the
// enemy army builder, campaign scenes, the headless simulator, the sandbox, first person) gives
// it its unit record here, so its health, maximum health and damage always follow from the
// record, the player's unit level and the difficulty multiplier by the same rule.

#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>
#include <string>

struct Ranks;
class Soldier;

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

// What scales a unit record: the player's upgrade level of the unit type (10 health and 5 damage
// per level above 1; no damage bonus for a type that does no damage of its own) and the adaptive
// difficulty multiplier (enemies only).
struct UnitStrength {
    int32_t level = 1;
    float multiplier = 1.0f;

    // The record as authored: level 1, multiplier 1.
    static UnitStrength Base() { return {}; }
    // A soldier of the player: the stored upgrade level of its unit type on the played side.
    static UnitStrength OfPlayer(const Ranks& record);
    // An enemy soldier: the stored difficulty multiplier, no upgrades.
    static UnitStrength OfEnemy();
};

// The numbers a soldier of `record` starts with at `strength`.
struct SoldierNumbers {
    int32_t health = 0;
    int32_t maxHealth = 0;
    int32_t damage = 0;
};
SoldierNumbers NumbersOf(const Ranks& record, UnitStrength strength);

// Health and damage bonuses of an upgrade level.
int32_t HealthBonusOfLevel(int32_t level);
int32_t DamageBonusOfLevel(const Ranks& record, int32_t level);

// The nearest integer to multiplier x value, formed in single precision; halves go to the even
// neighbour (2.5 -> 2, 3.5 -> 4).
int32_t ScaleByMultiplier(float multiplier, int32_t value);

// Gives a soldier its unit record and the numbers that follow from it.
void ApplyUnitRecord(Soldier& soldier, const Ranks& record, UnitStrength strength);

// Copies the record's battle template at a place (under `parent` when given), gives the soldier
// its record, numbers and side, and returns it; nullptr (and nothing left in the scene) when the
// template is unknown or carries no soldier. The side's registry is the current hub's, when
// there is one. The soldier's object is named "AllySoldier<n>" or "EnemySoldier<n>" (n counts
// the soldiers made for that side in the scene, from 0), so scripts and tests can find it.
Soldier* SpawnSoldierOfRecord(vx::Scene& scene, const Ranks& record, GlobalEnums::Faction side, UnitStrength strength,
                              vx::Vec3 position, vx::Quat rotation, vx::GameObject* parent = nullptr);
// The same in the current scene; nullptr without one.
Soldier* SpawnSoldierOfRecord(const Ranks& record, GlobalEnums::Faction side, UnitStrength strength,
                              vx::Vec3 position, vx::Quat rotation, vx::GameObject* parent = nullptr);

// The name the next soldier made for `side` in `scene` gets ("EnemySoldier" for the enemy,
// "AllySoldier" for the player's and neutral soldiers, then the count so far); counting it.
std::string NextSoldierName(vx::Scene& scene, GlobalEnums::Faction side);
