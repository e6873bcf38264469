// PhysicsWorld: the scene system that owns the rigid-body simulation of one scene.
//
// - Created on demand by the first collider, body or query (Scene::GetOrCreateSystem).
// - FixedStep(dt): moved colliders and kinematic bodies are pushed in, the world steps once
//   by dt, awake dynamic bodies write their objects' transforms, then trigger and contact
//   events are delivered (OnTriggerEnter/Exit, OnCollisionEnter) to the behaviours of both
//   objects, and to the rigidbody's object when the collider sits on a child.
// - A fast body (one that moves more than half its thickness in a step) is swept along its
//   path, so triggers it crosses are reported even between two steps. Such a contact is
//   delivered with the body placed just past where it met the collider; a handler that stops
//   it (changes its velocity, moves or parents it) leaves it there, otherwise it flies on.
// - Queries see colliders as of the last sync: each physics step, the first query of each
//   frame, and SyncTransforms(). Colliders enabled since then are always seen.
// - Layers: a 32 x 32 matrix says which object layers meet (all by default). New worlds start
//   from the process-wide matrix of Physics::SetLayerCollision.
// - Cost in a crowd: statics, kinematic bodies and the character mover never meet each other,
//   so the broadphase never tests them against each other; a moved one costs a bounds update
//   (a tree re-fit every few moves) and a look among the dynamic bodies and triggers. A body
//   or collider whose transform did not change costs a version compare. Joints whose ends are
//   both kinematic stay out of the solver until an end turns dynamic.
// - Threads: the moved colliders without a body (walkers' capsules, statics) have their poses and
//   bounds synced on the worker pool and their broadphase leaves moved a tree per worker; what
//   depends on order (rebuilds, new pairs) is done afterwards in collider order, so a world
//   steps the same with any number of workers.
#pragma once

#include "engine/core/SceneSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vx {

class Collider;
class Rigidbody;
class CharacterJoint;
class CharacterController;
namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // Physics steps before other systems' fixed steps.
    int GetOrder() const override { return -100; }
    void FixedStep(float dt) override;

    // World gravity, m/s^2 (default (0, -9.81, 0)).
    Vec3 GetGravity() const;
    void SetGravity(Vec3 gravity);

    // --- layer matrix ---
    // Whether colliders on layers a and b meet (symmetric). Out-of-range layers are ignored.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    // Mask of the layers that meet `layer`.
    uint32_t GetLayerCollisionMask(int layer) const;

    // --- queries (cost: a broadphase walk plus exact tests on candidates) ---
    // Closest hit along the ray within maxDistance; `direction` need not be unit length.
    // Returns false (hit untouched) when nothing is hit or the direction is zero.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit,
                 QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider the ray crosses (one hit per collider, its nearest), nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       uint32_t layerMask, QueryTriggers triggers = QueryTriggers::Collide);
    // Sweeps a sphere of `radius` from origin along direction; closest hit. Colliders that
    // already overlap the sphere at the origin are not reported.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                    RaycastHit* hit, QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching or inside the sphere.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                         QueryTriggers triggers = QueryTriggers::Collide);

    // Pushes every moved collider and kinematic body into the world now.
    void SyncTransforms();

    // --- statistics (tests, benchmarks) ---
    int GetColliderCount() const;      // colliders in the world
    int GetBodyCount() const;          // rigidbodies in the world
    int GetAwakeBodyCount() const;     // dynamic bodies that are simulated right now
    int GetJointCount() const;         // joints acting in the world

    // --- registration (called by the components) ---
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);

    physics_detail::WorldImpl& GetImpl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace vx
