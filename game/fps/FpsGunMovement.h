#pragma once
// FpsGunMovement: on the first-person weapon model. The weapon trails the view: a target
// rotation follows the camera a fifth of the way each frame (at the default speed), and the
// model follows the target at 5 per second, so a quick turn leaves the weapon behind for a
// moment and it swings back into place, never past it.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

class FpsGunMovement : public vx::Behaviour {
public:
    float _Speed = 10.0f;                     // target's share per frame: _Speed x 0.02
    vx::Quat _LocalRot = vx::IdentityQuat();  // the model's rotation relative to the camera, at start
    vx::Quat _CurrentRot = vx::IdentityQuat();  // the lagging target rotation
    vx::ObjectRef _Camera;                    // the first-person camera (authored)

    void Start() override;
    void LateUpdate() override;
};
