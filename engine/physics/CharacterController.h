// CharacterController: an upright capsule moved by code with collisions (the first-person
// character). It is a collider too, so rays, arrows and triggers meet it.
//
// Move(motion) slides along walls, climbs ledges up to the step offset, walks slopes up to the
// slope limit and reports what it touched; IsGrounded() is true when the last move touched
// ground below. The capsule ignores the object's rotation and scale.
#pragma once

#include "engine/physics/Collider.h"

namespace vx {

class CharacterController : public Collider {
public:
    // Capsule radius (default 0.5) and total height (default 2), world units.
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    float GetHeight() const { return height_; }
    void SetHeight(float height);
    // Steepest walkable slope, degrees (default 45).
    float GetSlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = Clamp(degrees, 0.0f, 90.0f); }
    // Highest ledge climbed while moving, world units (default 0.3).
    float GetStepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }
    // Gap kept between the capsule and what it touches (default 0.08).
    float GetSkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width) { skinWidth_ = Clamp(width, 0.001f, 0.5f); }

    // Moves by `motion` (world units) with collisions; returns what was touched.
    // Cost: a few shape casts. Takes effect at once (queries see the new position).
    uint32_t Move(Vec3 motion);
    // Moves at `speed` (m/s; its Y is ignored) for this frame's delta time with gravity;
    // returns IsGrounded().
    bool SimpleMove(Vec3 speed);
    bool IsGrounded() const { return (lastFlags_ & kCollisionBelow) != 0; }
    uint32_t GetCollisionFlags() const { return lastFlags_; }
    // Velocity of the last move, m/s (motion done / delta time).
    Vec3 GetVelocity() const { return velocity_; }

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    void GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    uint32_t lastFlags_ = kCollisionNone;
    Vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;  // SimpleMove's accumulated gravity, m/s (negative down)
};

}  // namespace vx
