#pragma once
// SoldierAnimations: a small driver of named animation parameters on a soldier model. Every
// operation but the two deaths first clears all bool parameters, then sets its own.

#include "engine/core/Behaviour.h"

namespace vx {
class Animator;
}

class SoldierAnimations : public vx::Behaviour {
    VX_OPERATIONS(SoldierAnimations, vx::Behaviour, VX_OP(Reset), VX_OP(Walk), VX_OP(Idle), VX_OP(Crouch),
                  VX_OP(WalkShoot), VX_OP(OnlyShoot), VX_OP(GoBack), VX_OP(DiedAnimation),
                  VX_OP(ExplosionAnimation), VX_OP(Loading), VX_OP(CrouchLoading), VX_OP(Victory),
                  VX_OP(CannonWalkingLeft), VX_OP(CannonWalkingRight), VX_OP(CannonWalkingBackLeft),
                  VX_OP(CannonWalkingBackRight), VX_OP(CannonIdle))
public:
    vx::Ref<vx::Animator> _SoldierAnimator;

    void Reset();
    void Walk();
    void Idle();
    void Crouch();
    void WalkShoot();
    void OnlyShoot();
    void GoBack();
    void DiedAnimation();
    void ExplosionAnimation();
    void Loading();
    void CrouchLoading();
    void Victory();
    void CannonWalkingLeft();
    void CannonWalkingRight();
    void CannonWalkingBackLeft();
    void CannonWalkingBackRight();
    void CannonIdle();

private:
    void Only(const char* a, const char* b = nullptr);
    void Fall(int deathIndex);
};
