#pragma once
// The physical side of a fighter: its capsule and box colliders, the body parts that become a
// ragdoll when it dies, its blood and sounds. Shared by the melee and ranged soldiers.

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <vector>

class Bone;
class Soldier;

namespace vx {
class GameObject;
class Animator;
}  // namespace vx

namespace fighter {

// Destroys the capsule collider on the soldier's object (the character collider).
void DestroyCapsuleCollider(vx::GameObject& soldier);
// Destroys the box collider on the soldier's object.
void DestroyBoxCollider(vx::GameObject& soldier);
// Lets a body part fall: its collider joins the world, its rigid body stops being kinematic and
// feels gravity. `layer` >= 0 also moves the part to that layer.
void ReleaseBone(Bone& bone, int layer);
// Starts a released body falling: every part moves as one figure tipping over its feet at
// `pivot` toward `fallDirection` (horizontal) at `tipRate` rad/s, carried along by `carry`
// (the soldier's own velocity). Without it a body released upright balances on its legs for
// seconds before it tips.
void StartFall(const std::vector<vx::Ref<Bone>>& bones, vx::Vec3 pivot, vx::Vec3 fallDirection, float tipRate,
               vx::Vec3 carry);
// Every Bone under the soldier's object, in hierarchy order.
std::vector<vx::Ref<Bone>> FindBones(vx::GameObject& soldier);
// Creates the hub's blood template at a place, when there is one.
void SpawnBlood(vx::Vec3 position, vx::Quat rotation);
// Turns the soldier toward a target about the vertical axis: the new forward is
// forward + ((dx, 0, dz) - forward) * t, with t clamped to [0, 1].
void TurnToward(vx::GameObject& soldier, vx::Vec3 target, float t);

}  // namespace fighter
