#pragma once
// Bone: marker on each body part of a soldier's ragdoll. A hit on a part that carries a Bone is
// a hit on _MySoldier. While the soldier lives its parts have no physics of their own; the
// rigid body, collider and joint that make them a ragdoll are made from _Ragdoll when the body
// falls as one (fighter::ReleaseBone).

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <memory>

class Soldier;

// What a body part becomes in a ragdoll; shared by every soldier's part of the same name.
struct RagdollPart {
    enum class Shape { Box, Sphere, Capsule } shape = Shape::Box;
    vx::Vec3 size{0.3f};                 // box
    float radius = 0.1f, height = 0.5f;  // sphere, capsule
    vx::Vec3 center{0.0f};               // of the shape, in the part's frame
    float mass = 5.0f;
    float drag = 0.0f, angularDrag = 0.05f;
    bool jointed = false;                // joined to its parent part
    float twistLow = -30.0f, twistHigh = 45.0f, swing1 = 40.0f, swing2 = 25.0f;
};

class Bone : public vx::Behaviour {
public:
    bool _IsHead = false;
    vx::Ref<Soldier> _MySoldier;  // filled in when the soldier is created
    std::shared_ptr<const RagdollPart> _Ragdoll;

    // World centre of the part's shape (a limb's pivot is its joint, not its middle).
    vx::Vec3 ShapeCentre() const { return GetTransform().TransformPoint(_Ragdoll ? _Ragdoll->center : vx::Vec3(0.0f)); }
};
