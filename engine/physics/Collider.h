// Colliders: the shapes that take part in physics, queries and trigger/contact events.
//
// - A collider joins its scene's PhysicsWorld when enabled and leaves it when the component or
//   its object is disabled or destroyed; a disabled collider costs nothing.
// - A collider belongs to the nearest Rigidbody on its object or a parent (GetAttachedRigidbody);
//   without one it is static and simply follows its object's transform when that changes.
// - The collider is on its object's layer (the world's layer matrix decides what meets what).
//   The object's world scale is honoured (spheres and capsules take the largest fitting axis).
// - A trigger takes part in no contact response; it reports OnTriggerEnter/OnTriggerExit.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <vector>

class btCollisionShape;

namespace vx {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderState;
struct WorldImpl;
}  // namespace physics_detail

// ===== Collider: base of every shape ========================================================
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Shape centre in the object's local space (scaled with the object).
    Vec3 GetCenter() const { return center_; }
    void SetCenter(Vec3 center);

    // The nearest enabled Rigidbody on this object or a parent, or nullptr (static collider).
    Rigidbody* GetAttachedRigidbody() const;
    // World axis-aligned bounds of the shape as last synchronised; zero bounds when not in a world.
    Bounds GetBounds() const;
    // True while the collider takes part in its scene's physics world.
    bool IsInWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Builds a fresh collision shape for the object's world scale (caller owns it);
    // nullptr when the collider has nothing to collide with yet.
    virtual btCollisionShape* CreateShape(Vec3 worldScale) const = 0;
    // World pose of the shape's origin for an object at (position, rotation, scale). Called on
    // the worker pool for objects without a parent: it only reads the collider and `t`.
    virtual void GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const;
    // Rough volume in m^3 at the given scale, to share a body's mass between its colliders.
    virtual float GetVolume(Vec3 worldScale) const;
    // The shape must be rebuilt (size, radius, triangles changed). Cheap; takes effect at the next sync.
    void MarkShapeDirty();
    // Drops the built shape at once (before data it points into is replaced).
    void ReleaseShape();

    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderState* state_ = nullptr;  // owned by the world while registered

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
};

// ===== BoxCollider ===========================================================================
class BoxCollider : public Collider {
public:
    // Full edge lengths in local units; default 1 x 1 x 1. Negative parts are taken as positive.
    Vec3 GetSize() const { return size_; }
    void SetSize(Vec3 size);

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    Vec3 size_{1.0f};
};

// ===== SphereCollider ========================================================================
class SphereCollider : public Collider {
public:
    // Radius in local units, default 0.5; scaled by the largest axis of the object's scale.
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    float radius_ = 0.5f;
};

// ===== CapsuleCollider (axis Y) ==============================================================
class CapsuleCollider : public Collider {
public:
    // Radius (default 0.5) scaled by the larger of the X/Z scales; total height including the
    // caps (default 2) scaled by the Y scale. A height below 2 x radius gives a sphere.
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    float GetHeight() const { return height_; }
    void SetHeight(float height);

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

// ===== MeshCollider ==========================================================================
// A triangle mesh set from code. On static colliders and kinematic bodies the exact triangles
// are used; on a dynamic body (or with SetConvex(true)) their convex hull.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    // Replaces the triangles: `indices` holds three vertex indices per triangle, in local space.
    // Out-of-range indices and a trailing partial triangle are dropped (with a log line).
    void SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
    int GetTriangleCount() const;
    bool IsConvex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    struct MeshData;
    std::shared_ptr<MeshData> mesh_;
    bool convex_ = false;
};

// ===== TerrainCollider =======================================================================
// A height grid. The object's position is the grid's corner (0, 0); the grid spans +X and +Z.
// The object's rotation and scale are not applied (terrains stay axis-aligned).
class TerrainCollider : public Collider {
public:
    TerrainCollider();
    ~TerrainCollider() override;
    // Copies a resolution x resolution grid, row-major [z][x], heights 0..1 scaled by size.y;
    // size.x and size.z are the grid's extent. Call again whenever heights change. Heights
    // outside 0..1 are clamped and non-finite ones read as 0; a resolution below 2, a null
    // array or a non-positive size clears the collider (with a log line).
    void SetHeightfield(int resolution, Vec3 size, const float* heights01);
    // Rewrites one block of a grid already set (same resolution and size) in place: the shape
    // stays, so the cost is the block's. False, changing nothing, when the grid differs.
    bool UpdateHeightfield(int resolution, Vec3 size, const float* heights01, int x0, int z0, int x1, int z1);
    int GetResolution() const { return resolution_; }
    Vec3 GetSize() const { return size_; }
    // Height in world units above the corner at the grid sample (x, z), 0 outside the grid.
    float GetSampleHeight(int x, int z) const;

protected:
    btCollisionShape* CreateShape(Vec3 worldScale) const override;
    void GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const override;
    float GetVolume(Vec3 worldScale) const override;

private:
    int resolution_ = 0;
    Vec3 size_{0.0f};
    float minHeight_ = 0.0f, maxHeight_ = 0.0f;
    std::shared_ptr<std::vector<float>> heights_;  // world-unit heights, [z][x]
};

}  // namespace vx
