#pragma once
// Bone: marker on each body-part collider of a soldier's ragdoll. A hit on a collider that
// carries a Bone is a hit on _MySoldier.

#include "engine/core/Behaviour.h"

class Soldier;

class Bone : public vx::Behaviour {
public:
    bool _IsHead = false;
    vx::Ref<Soldier> _MySoldier;  // filled in when the soldier is created
};
