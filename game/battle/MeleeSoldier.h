#pragma once
// MeleeSoldier: walks to its target, stops in reach, turns to face it and strikes. The walk is
// re-planned on every n-th frame only; the hit lands when the attack animation reaches its hit
// frame (TakeDamageAnimKey); the dead fall as ragdolls.

#include "game/battle/Soldier.h"

#include <vector>

class Bone;

class MeleeSoldier : public Soldier {
    VX_OPERATIONS(MeleeSoldier, Soldier, VX_OP(NavmeshCorrection), VX_OP(TakeDamageAnimKey),
                  VX_OP(WhooshSound), VX_OP(DeactivateAttackBool), VX_OP(ActivateRagdoll))
public:
    float _AttackDistance = 3.0f;       // reach, world units
    float _DefaultSpeed = 8.0f;         // agent speed, units/s
    float _DefaultAngularSpeed = 400.0f;// agent turn speed, degrees/s
    float _DefaultAcceleration = 80.0f; // agent acceleration, units/s^2
    vx::Ref<vx::Animator> _Animator;    // receives "Run" and "Attack"
    std::vector<vx::Ref<Bone>> _MyBones;// ragdoll body parts
    bool _AvoidanceDecremented = false; // avoidance priority lowered for this engagement
    bool _Attacking = false;            // attack animation on
    int32_t _UpdateTimer = 0;           // frame counter
    int32_t _UpdateTime = 15;           // re-plans on frames that are multiples of this
    bool _CanFight = true;
    float _CanFightTimer = 0.0f;        // age of the cool-down, seconds
    float _GoAttackRange = 35.0f;       // pursuit range (30 once created)
    bool _HasTarget = false;            // the destination is the target

    void MainUpdate() override;
    void Die() override;
    void SetGroupCommand() override;

    void SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed);
    void NavmeshCorrection();
    void ActivateRagdoll();
    void DeactivateAttackBool();
    void SetBonesSoldier();
    void TakeDamageAnimKey();
    void WhooshSound();

    void Awake() override;

protected:
    void SetAnimBool(const char* name, bool value);
};
