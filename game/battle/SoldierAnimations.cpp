/*
 * Drives the model's state machine through named parameters. Each pose goes through Only, which
 * wipes the bool parameters by way of Reset and then raises at most two. Deaths go through Fall
 * instead, which leaves the other flags as they are and adds an index and Dead. With no animator
 * set, the calls do nothing.
 */
#include "game/battle/SoldierAnimations.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

// Dead is raised as a bool too, so a pose asked for after a fall clears it.
void SoldierAnimations::Reset() {
    vx::Animator* a = _SoldierAnimator.Get();
    if (!a) return;
    for (const vx::AnimatorParameter& p : a->GetParameters())
        if (p.type == vx::AnimatorParameterType::Bool) a->SetBool(p.name, false);
}

void SoldierAnimations::Only(const char* first, const char* second) {
    Reset();
    vx::Animator* a = _SoldierAnimator.Get();
    if (!a) return;
    if (first) a->SetBool(first, true);
    if (second) a->SetBool(second, true);
}

void SoldierAnimations::Walk() { Only("Walking"); }
// Idle has no flag of its own: it is the state with every bool cleared.
void SoldierAnimations::Idle() { Only(nullptr); }
void SoldierAnimations::Crouch() { Only("Crouching"); }
void SoldierAnimations::WalkShoot() { Only("Walking", "Shooting"); }
void SoldierAnimations::OnlyShoot() { Only("Shooting"); }
void SoldierAnimations::GoBack() { Only("WalkingBack"); }
void SoldierAnimations::Loading() { Only("Loading"); }
void SoldierAnimations::CrouchLoading() { Only("CrouchLoading"); }
void SoldierAnimations::Victory() { Only("Victory"); }
void SoldierAnimations::CannonWalkingLeft() { Only("CannonWalkingLeft"); }
void SoldierAnimations::CannonWalkingRight() { Only("CannonWalkingRight"); }
void SoldierAnimations::CannonWalkingBackLeft() { Only("CannonWalkingBackLeft"); }
void SoldierAnimations::CannonWalkingBackRight() { Only("CannonWalkingBackRight"); }
void SoldierAnimations::CannonIdle() { Only("CannonIdle"); }

void SoldierAnimations::Fall(int deathIndex) {
    vx::Animator* a = _SoldierAnimator.Get();
    if (!a) return;
    if (vx::CharacterController* cc = a->GetGameObject().GetComponent<vx::CharacterController>())
        a->GetScene().Destroy(cc);
    // The index is written before the flag, so a transition that fires on Dead finds its variant
    // already chosen.
    a->SetInteger("DeathIndex", deathIndex);
    a->SetBool("Dead", true);
}

void SoldierAnimations::DiedAnimation() { Fall(vx::Random::Range(0, 6)); }
void SoldierAnimations::ExplosionAnimation() { Fall(6); }
