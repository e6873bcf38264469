#pragma once
// RangedSoldier: stops within shooting range, turns to its target and shoots arrows. Like the
// melee soldier it re-plans on every n-th frame and cools down after losing a target; the arrow
// leaves the bow at the animation's shot frame (FireFirearm -> TakeDamageAnimKey).

#include "engine/core/Template.h"
#include "game/battle/Soldier.h"

#include <vector>

class Bone;
class Firearm;

class RangedSoldier : public Soldier {
    VX_OPERATIONS(RangedSoldier, Soldier, VX_OP(NavmeshCorrection), VX_OP(TakeDamageAnimKey),
                  VX_OP(LoadFirearm), VX_OP(FireFirearm), VX_OP(ShowArrow), VX_OP(HideArrow),
                  VX_OP(ReleaseArrowSound), VX_OP(DrawArrowSound), VX_OP(DeactivateAttackBool),
                  VX_OP(ActivateRagdoll))
public:
    float _DefaultSpeed = 8.0f;
    float _DefaultAngularSpeed = 400.0f;
    float _DefaultAcceleration = 80.0f;
    vx::Ref<vx::Animator> _Animator;     // receives "Run" and "Attack"
    vx::Ref<Firearm> _Firearm;           // the bow
    std::vector<vx::Ref<Bone>> _MyBones; // body parts
    vx::Template _ProjectileTemplate;    // the arrow
    vx::ObjectRef _DrawingArrow;         // arrow shown on the bow while drawn
    vx::ObjectRef ProjectileCreationPlace;  // where arrows appear, pointing forward
    int32_t UpdateTimer = 0;
    int32_t _UpdateTime = 6;             // random 15..24 once created
    bool _CanFight = true;
    float _CanFightTimer = 0.0f;
    bool _HasTarget = false;
    float _ShootingRange = 80.0f;        // shoots when the target is closer than this
    bool _AutomaticallySetShootingRangeAsRange = true;

    void MainUpdate() override;
    void Die() override;
    void SetGroupCommand() override;

    void SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed);
    void NavmeshCorrection();
    void ActivateRagdoll();
    void DeactivateAttackBool();
    void SetBonesSoldier();
    void TakeDamageAnimKey();
    void LoadFirearm();
    void FireFirearm();
    void ShowArrow();
    void HideArrow();
    void ReleaseArrowSound();
    void DrawArrowSound();

    void Awake() override;

protected:
    void SetAnimBool(const char* name, bool value);
};
