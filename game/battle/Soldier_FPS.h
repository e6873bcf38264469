#pragma once
// Soldier_FPS: the soldier side of the player's first-person character. It counts as a soldier
// of the player's side, is targeted and hit like any other (a hit flashes the first-person
// display's wound overlay), and keeps its group walking in formation around it. Its movement
// and weapons belong to the first-person controller (game/fps).
// Soldier_Officers: a soldier variant without battle behaviour of its own; an officer is taken
// over like any soldier, through its unit record's first-person character.

#include "engine/core/Template.h"
#include "game/battle/Soldier.h"

#include <string>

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

    // The name of the soldier this character was made from; the soldier made when the player
    // leaves first person (or the corpse when the character dies) takes it up again.
    std::string _SoldierName;

    void TakeDamage(int32_t pDamage) override;
    void MainUpdate() override {}
    // Sends every other live member of the group to its place in the group's shape around
    // the character.
    void MoveFpsGroup();

    // Enemies the character has felled, by blows and by its arrows.
    int32_t GetKills() const { return kills_; }
    // A blow or an arrow of the character killed `victim`: an enemy soldier counts.
    void CountKill(const Soldier& victim);

    void Update() override {}

protected:
    void JoinBattle() override;

private:
    int32_t kills_ = 0;
};

class Soldier_Officers : public Soldier {
public:
    bool _LoadDamageBonus = false, _LoadHealthBonus = false;  // not used
    int32_t _AddDamageToRow = 0, _AddHealthToRow = 0;         // not used

    void MainUpdate() override {}
    // An officer is taken over as any soldier is, through the first-person character of its
    // unit record (the commander's hands carry a sword and the spyglass); one without a record
    // or character stays where it is, and its double press neither fades nor flies.
    void ChangeIntoSoldier() override { Soldier::ChangeIntoSoldier(); }
};
