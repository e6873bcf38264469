/*
 * Flips the bow's animator between loading and firing; without an animator both calls do nothing.
 */
#include "game/battle/Firearm.h"

#include "engine/anim/Animator.h"

void Firearm::LoadingBow() {
    if (vx::Animator* a = _WeaponAnimator.Get()) {
        a->SetBool("Fire", false);
        a->SetBool("Load", true);
    }
}

void Firearm::FireBow() {
    if (vx::Animator* a = _WeaponAnimator.Get()) {
        a->SetBool("Fire", true);
        // Undoes LoadingBow's flag, so the two stay opposite.
        a->SetBool("Load", false);
    }
}
