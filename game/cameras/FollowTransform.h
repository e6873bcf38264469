#pragma once
// FollowTransform: pins its object to another object's position (and, with faceForward, to
// its forward direction too).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class FollowTransform : public vx::Behaviour {
public:
    vx::ObjectRef targetTransform;  // the object followed (authored)
    bool faceForward = false;       // take its facing as well (authored)

    void Update() override;
};
