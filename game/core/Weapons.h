#pragma once
// Weapons: the description of one first-person weapon, on the weapon's object. The first-person
// controller copies these values when the weapon is chosen.

#include "engine/core/Behaviour.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>

namespace vx {
class Animator;
}

class Weapons : public vx::Behaviour {
public:
    GlobalEnums::Weapons _Weapon = GlobalEnums::Weapons::None;
    float _MeleeDistance = 4.0f;
    int32_t _MeleeDamage = 0;
    float _FpsRange = 60.0f;
    float _Kickback = -1.0f;
    float _Vertkickback = 0.3f;
    float _MeleeKickback = -1.0f;
    float _MeleeVertkickback = 0.3f;
    vx::ObjectRef _ShotParticle;          // muzzle effect
    vx::ObjectRef _GunshootAudio;         // shot sound object
    vx::Ref<vx::Animator> _WeaponAnimator;  // animation controller of the weapon's hands
};
