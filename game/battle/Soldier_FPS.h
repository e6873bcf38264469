#pragma once
// Soldier_FPS: the soldier side of the player's first-person character. It counts as a soldier
// of the player's side, is targeted and hit like any other, and keeps its group walking in
// formation around it. Its movement and weapons belong to the first-person controller.
// Soldier_Officers: a soldier variant without battle behaviour of its own.

#include "engine/core/Template.h"
#include "game/battle/Soldier.h"

class Soldier_FPS : public Soldier {
    VX_OPERATIONS(Soldier_FPS, Soldier, VX_OP(MoveFpsGroup))
public:
    float _TimerFPS = 0.0f;           // not used
    vx::Template _Projectile;         // the arrow of the first-person bow
    bool _LoadDamageBonus = false;    // not used
    bool _LoadHealthBonus = false;    // not used
    int32_t _AddDamageToRow = 0;      // not used
    int32_t _AddHealthToRow = 0;      // not used
    int32_t _Cannoneer1Health = 0;    // crew of a first-person cannon
    int32_t _Cannoneer2Health = 0;
    vx::ObjectRef _Transform1, _Transform2;
    bool _Cannoner1Alive = true;
    bool _Cannoner2Alive = true;

    void TakeDamage(int32_t pDamage) override;
    void MainUpdate() override {}
    // Sends every other live member of the group to its place in the group's shape around
    // the character.
    void MoveFpsGroup();

    void Update() override {}

protected:
    void JoinBattle() override;
};

class Soldier_Officers : public Soldier {
public:
    bool _LoadDamageBonus = false, _LoadHealthBonus = false;  // not used
    int32_t _AddDamageToRow = 0, _AddHealthToRow = 0;         // not used

    void MainUpdate() override {}
    // Officers are not taken over: a first-person character needs a unit record to be made
    // from, and an officer has none, so the double press does nothing.
    void ChangeIntoSoldier() override {}
};
