// CharacterJoint: a ball-and-socket joint with twist and swing limits, linking this object's
// Rigidbody to a connected body (a ragdoll's body part to its parent part). Without a
// connected body the joint holds the body to a fixed point in the world.
//
// The joint is made when both bodies are in the world, from their poses at that moment, and
// dropped when either leaves; so a ragdoll whose parts are enabled on death is jointed in the
// pose it died in. Jointed bodies do not collide with each other (unless SetEnableCollision).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace vx {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct JointState;
struct WorldImpl;
}  // namespace physics_detail

class CharacterJoint : public Behaviour {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    Rigidbody* GetConnectedBody() const;
    void SetConnectedBody(Rigidbody* body);
    // Pivot in this object's local space (default the origin).
    Vec3 GetAnchor() const { return anchor_; }
    void SetAnchor(Vec3 anchor);
    // Twist axis (default +X) and swing axis (default +Y), local to this object.
    Vec3 GetAxis() const { return axis_; }
    void SetAxis(Vec3 axis);
    Vec3 GetSwingAxis() const { return swingAxis_; }
    void SetSwingAxis(Vec3 axis);
    // Twist about the axis, degrees, low in [-180, 0], high in [0, 180] (default -20, 70).
    void SetTwistLimits(float lowDegrees, float highDegrees);
    float GetLowTwistLimit() const { return lowTwist_; }
    float GetHighTwistLimit() const { return highTwist_; }
    // Swing about the swing axis and about the third axis, degrees in [0, 85] (default 40, 40).
    void SetSwingLimits(float swing1Degrees, float swing2Degrees);
    float GetSwing1Limit() const { return swing1_; }
    float GetSwing2Limit() const { return swing2_; }
    bool GetEnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    // True while the joint acts in the world.
    bool IsActive() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    void MarkDirty();

    Ref<Rigidbody> connected_;
    Vec3 anchor_{0.0f};
    Vec3 axis_{1.0f, 0.0f, 0.0f};
    Vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    float lowTwist_ = -20.0f, highTwist_ = 70.0f;
    float swing1_ = 40.0f, swing2_ = 40.0f;
    bool enableCollision_ = false;
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointState* state_ = nullptr;  // owned by the world while registered
};

}  // namespace vx
