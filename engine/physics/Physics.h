// Physics: everything the game needs from the physics engine in one include, plus the static
// query helpers on the current scene's world (Scene::Current()).
//
// Static helpers create the scene's world when it has none; without a current scene the
// queries hit nothing.
#pragma once

#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <limits>
#include <vector>

namespace vx::Physics {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The current scene's world (created on demand), or nullptr without a current scene.
PhysicsWorld* GetWorld();

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
             QueryTriggers triggers = QueryTriggers::Collide);
bool Raycast(const Ray& ray, float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
             RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::Collide);
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::Collide);
bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                uint32_t layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
                QueryTriggers triggers = QueryTriggers::Collide);
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = 0xffffffffu,
                                     QueryTriggers triggers = QueryTriggers::Collide);

// Process-wide layer matrix (applies to new worlds and to the current scene's world).
void SetLayerCollision(int a, int b, bool collide);
bool GetLayerCollision(int a, int b);
// Restores "every layer meets every layer" (tests).
void ResetLayerCollisions();

void SyncTransforms();

}  // namespace vx::Physics
