#pragma once
// RangedSoldier: stops within shooting range, turns to its target and shoots arrows. Like the
// melee soldier it re-plans on every n-th frame and cools down after losing a target; the arrow
// leaves the bow at the animation's shot frame (FireFirearm -> TakeDamageAnimKey).

#include "engine/core/Template.h"
#include "game/battle/FighterSoldier.h"

class Firearm;

class RangedSoldier : public FighterSoldier {
    VX_OPERATIONS(RangedSoldier, FighterSoldier, VX_OP(TakeDamageAnimKey), VX_OP(LoadFirearm),
                  VX_OP(FireFirearm), VX_OP(ShowArrow), VX_OP(HideArrow), VX_OP(ReleaseArrowSound),
                  VX_OP(DrawArrowSound), VX_OP(DeactivateAttackBool))
public:
    vx::Ref<Firearm> _Firearm;           // the bow
    vx::Template _ProjectileTemplate;    // the arrow
    vx::ObjectRef _DrawingArrow;         // arrow shown on the bow while drawn
    vx::ObjectRef ProjectileCreationPlace;  // where arrows appear, pointing forward
    int32_t UpdateTimer = 0;
    int32_t _UpdateTime = 6;             // random 15..24 once created
    float _ShootingRange = 80.0f;        // shoots when the target is closer than this
    bool _AutomaticallySetShootingRangeAsRange = true;

    void MainUpdate() override;
    void ActivateRagdoll() override;
    void DeactivateAttackBool();
    void TakeDamageAnimKey();
    void LoadFirearm();
    void FireFirearm();
    void ShowArrow();
    void HideArrow();
    void ReleaseArrowSound();
    void DrawArrowSound();

    void Awake() override;
};
