#pragma once
// MeleeSoldier: walks to its target, stops in reach, turns to face it and strikes. The walk is
// re-planned on every n-th frame only; the hit lands when the attack animation reaches its hit
// frame (TakeDamageAnimKey); the dead fall as ragdolls.

#include "game/battle/FighterSoldier.h"

class MeleeSoldier : public FighterSoldier {
    VX_OPERATIONS(MeleeSoldier, FighterSoldier, VX_OP(TakeDamageAnimKey), VX_OP(WhooshSound),
                  VX_OP(DeactivateAttackBool))
public:
    float _AttackDistance = 3.0f;       // reach, world units
    bool _AvoidanceDecremented = false; // avoidance priority lowered for this engagement
    bool _Attacking = false;            // attack animation on
    int32_t _UpdateTimer = 0;           // frame counter
    int32_t _UpdateTime = 15;           // re-plans on frames that are multiples of this
    float _GoAttackRange = 35.0f;       // pursuit range (30 once created)

    void MainUpdate() override;
    void ActivateRagdoll() override;
    void DeactivateAttackBool();
    void TakeDamageAnimKey();
    void WhooshSound();

    void Awake() override;
};
