#pragma once
// BuildEnemyFormation: shortly after a level starts, replaces every enemy soldier placed in the
// scene by a soldier of the same rank from the army that opposes the player, at the same place
// and facing, with health and damage scaled by the adaptive difficulty multiplier. The scene
// decides who stands where; this builder decides only the army and the strength.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <cstdint>

struct Army;
struct Ranks;
class Soldier;

class BuildEnemyFormation : public vx::Behaviour {
    VX_OPERATIONS(BuildEnemyFormation, vx::Behaviour, VX_OP(LateAwake))

    Army* _EnemyArmy = nullptr;        // army whose unit types the enemy soldiers become
    Army* _AllyArmy = nullptr;         // the player's army; recorded only
    Army* _BritishArmy = nullptr;      // the Roman army record (authored)
    Army* _ContinentalArmy = nullptr;  // the barbarian army record (authored)

    // Runs LateAwake 0.06 s after the scene starts: after the placed soldiers registered.
    void Start() override;
    // Chooses the two armies, then replaces the placed enemy soldiers.
    void LateAwake();
    // Replaces every registered enemy soldier by one of _EnemyArmy's unit type of its rank.
    void BuildFormation();
    // Creates one enemy soldier of unit type t at a place, scaled by the difficulty multiplier.
    // Returns nullptr when the type's template is unknown.
    Soldier* createEnemySoldier(const Ranks& t, vx::Vec3 position, vx::Quat rotation);

    // The nearest integer to multiplier x value, formed in single precision; halves go to the
    // even neighbour (2.5 -> 2, 3.5 -> 4).
    static int32_t ScaleByMultiplier(float multiplier, int32_t value);

private:
    void ChooseArmies();
};
