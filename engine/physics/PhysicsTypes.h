// Small value types shared by the physics components and queries: hit records, contact
// records, force modes and the query options.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>

namespace vx {

class Collider;
class Rigidbody;
class GameObject;

// How AddForce / AddTorque interpret their vector.
enum class ForceMode {
    Force,           // newtons, applied over the next physics step (scaled by mass)
    Acceleration,    // m/s^2, applied over the next physics step (mass ignored)
    Impulse,         // newton-seconds, applied at once (scaled by mass)
    VelocityChange,  // m/s, applied at once (mass ignored)
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// Every layer except 2 "Ignore Raycast": the mask queries use when the caller gives none.
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// One hit of a ray or sphere cast. Pointers stay valid until the end of the frame.
struct RaycastHit {
    Vec3 point{0.0f};         // world point of the hit (for sphere casts: the contact point)
    Vec3 normal{0.0f};        // world surface normal at the hit, unit length
    float distance = 0.0f;    // from the cast origin along the direction, world units
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;    // the body the collider belongs to, or nullptr
};

// A contact start handed to OnCollisionEnter, seen from the receiving object's side.
// Pointers stay valid until the end of the frame.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 point{0.0f};                  // world contact point
    Vec3 normal{0.0f};                 // unit, pointing from the other collider toward this one
    Vec3 relativeVelocity{0.0f};       // velocity of the other body minus this body's, m/s
    Rigidbody* rigidbody = nullptr;    // the other collider's body, or nullptr when static
};

// What CharacterController::Move touched during the move (bit set).
enum CollisionFlags : uint32_t {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

}  // namespace vx
