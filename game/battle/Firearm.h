#pragma once
// Firearm: drives the bow's own animation ("Load" while drawing, "Fire" at the shot).

#include "engine/core/Behaviour.h"

namespace vx {
class Animator;
}

class Firearm : public vx::Behaviour {
    VX_OPERATIONS(Firearm, vx::Behaviour, VX_OP(LoadingBow), VX_OP(FireBow))
public:
    vx::Ref<vx::Animator> _WeaponAnimator;  // the bow's animation state machine

    void LoadingBow();  // "Fire" false, "Load" true
    void FireBow();     // "Fire" true, "Load" false
};
