// Rigidbody: puts its object (and the colliders on it and on children without a body of their
// own) under the physics simulation.
//
// - Dynamic bodies are moved by the simulation; after each physics step an awake body writes
//   its object's world position and rotation. Moving the object from code teleports the body.
// - Kinematic bodies follow their object's transform (only when it changed) and push dynamic
//   bodies; velocities and forces do not apply to them.
// - Values may be set before the body is in a world (in a template, before the first step);
//   they are applied when it joins.
// - Continuous collision is on by default: a small fast body (an arrow) is swept along its
//   path each step, so it cannot pass a thin collider or trigger unnoticed.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace vx {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
struct WorldImpl;
}  // namespace physics_detail

class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    // --- mass and switches ---
    // Mass in kg, default 1; clamped to at least 1e-4.
    float GetMass() const { return mass_; }
    void SetMass(float kg);
    bool IsKinematic() const { return kinematic_; }
    // A kinematic body is moved by its transform only; switching it off lets the body fall.
    void SetKinematic(bool kinematic);
    bool GetUseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    // Linear drag (1/s, default 0) and angular drag (1/s, default 0.05).
    float GetDrag() const { return drag_; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool GetContinuousCollision() const { return continuous_; }
    void SetContinuousCollision(bool on);
    // Keeps the body from rotating under contacts and joints.
    bool GetFreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // --- motion ---
    // World linear velocity in m/s; angular velocity in radians/s about world axes.
    Vec3 GetVelocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(Vec3 velocity);
    // Force or impulse through the centre of mass (see ForceMode). Ignored on kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Torque about world axes (N m, or N m s for Impulse, rad/s for VelocityChange).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Teleports the body (and its object) now; for kinematic bodies a move for the next step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    // World position of the centre of mass.
    Vec3 GetWorldCenterOfMass() const;

    // --- sleeping ---
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    // True while the body takes part in its scene's physics world.
    bool IsInWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    void MarkDirty();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool continuous_ = true;
    bool freezeRotation_ = false;
    // Values held until the body joins a world.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 pendingForce_{0.0f};   // N, applied at the next step
    Vec3 pendingTorque_{0.0f};  // N m
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyState* state_ = nullptr;  // owned by the world while registered
};

}  // namespace vx
