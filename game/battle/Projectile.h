#pragma once
// Projectile: the arrow. Pointed at its target when it is made, pushed off at its first frame and
// then moved by the physics simulation. The first collider it meets that it does not pass
// through (friendly soldiers, sandbox scenery and stopped arrows pass) is where it sticks.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

class Bone;
class Soldier;

namespace vx {
class Rigidbody;
}

class Projectile : public vx::Behaviour {
public:
    bool _IsMoving = true;          // false once it has stuck
    float _Speed = 50.0f;           // not used
    int32_t _Damage = 50;
    vx::Ref<Soldier> _Target;
    bool _TargetSet = false;
    bool _IsAllyProjectile = true;  // shot by the player's side
    std::vector<vx::Template> _ImpactSources;  // [0] hit on a soldier, [1] hit on anything else
    vx::Ref<vx::Rigidbody> _Rb;
    vx::Ref<Soldier> _Shooter;      // the first-person character that loosed it; it counts the kill

    // Impulse given along the forward direction at the first frame, newton-seconds.
    static constexpr float kLaunchImpulse = 75.0f;

    // Points the arrow at the target's position raised by 2 to 5 units (2 less for the
    // first-person character). Once only, and only with a target.
    void SetTarget();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(vx::Collider& other) override;

private:
    // Sticks into `into`, stops and removes this behaviour; `soldierHit` adds blood and the
    // first impact sound, otherwise the second impact sound plays.
    void Stick(vx::Transform& into, bool soldierHit);
    // Where the arrow is heading (its velocity, or its forward once it has none).
    vx::Vec3 FlightDirection() const;
    // The arrow's point: the front of its box along the flight direction.
    vx::Vec3 Tip() const;
    // Moves an arrow that met a soldier's capsule on along its flight until its point reaches
    // the middle of the struck part (at most kMaxDriveIn units).
    void DriveInto(Bone& part);
    static constexpr float kMaxDriveIn = 1.0f;
    void PlayImpact(size_t index);
};
