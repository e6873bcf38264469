#pragma once
// The small behaviours a scene uses to switch objects when it starts:
//   ActivateObject   activates _Object
//   ActivateOnStart  activates every object of _ObjectsToActivate, then deactivates every
//                    object of _ObjectsToDeactivate
//   DeactivateObject deactivates _Object, then removes itself
//   DestroyObject    destroys its own object _Time seconds (scaled) after its start
// Missing objects are skipped.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <vector>

class ActivateObject : public vx::Behaviour {
public:
    vx::ObjectRef _Object;
    void Start() override;
};

class ActivateOnStart : public vx::Behaviour {
public:
    std::vector<vx::ObjectRef> _ObjectsToActivate;
    std::vector<vx::ObjectRef> _ObjectsToDeactivate;
    void Start() override;
};

class DeactivateObject : public vx::Behaviour {
public:
    vx::ObjectRef _Object;
    void Start() override;
};

class DestroyObject : public vx::Behaviour {
    VX_OPERATIONS(DestroyObject, vx::Behaviour, VX_OP(DestroyNow))

    float _Time = 0.0f;  // seconds after the start
    // Destroys the object now.
    void DestroyNow();
    void Start() override;
};
