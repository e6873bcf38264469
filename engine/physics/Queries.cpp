// Ray casts, sphere casts and overlap tests, and the static helpers on the current scene.
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace vx {

using namespace physics_detail;

namespace {

// Longest cast the world answers; an infinite distance is clamped to it.
constexpr float kMaxCast = 1.0e5f;

// Exact filter on the one collider that was hit, run after ProxyMayPass has let its object
// through. A null state, meaning the hit resolved to no collider, is refused. The layer is a bit
// index: layer 3 tests bit value 8, so a mask of 8 or 12 accepts it and 4 does not.
bool Accepts(const ColliderState* c, uint32_t mask, QueryTriggers triggers) {
    return c && ((1u << c->layer) & mask) && !(c->trigger && triggers == QueryTriggers::Ignore);
}

// Coarse filter, run by Bullet per object before the costly shape test. `layers` is a mask, so one
// shared bit is enough to pass; the callbacks therefore filter again with Accepts once the single
// collider is known. Objects that carry no ObjectInfo are skipped.
bool ProxyMayPass(btBroadphaseProxy* proxy, uint32_t mask, QueryTriggers triggers) {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
    if (!info || !(info->layers & mask)) return false;
    return !(info->trigger && triggers == QueryTriggers::Ignore);
}

// Needs a non-null state, which callers ensure by running Accepts first. `rigidbody` stays null
// for a collider that has no body.
RaycastHit MakeHit(ColliderState* c, Vec3 point, Vec3 normal, float distance) {
    RaycastHit h;
    h.point = point;
    h.normal = Normalize(normal);
    h.distance = distance;
    h.collider = c->collider;
    h.gameObject = &c->collider->GetGameObject();
    h.rigidbody = c->body ? c->body->rb : nullptr;
    return h;
}

// Serves both ray queries: `all` picks between collecting into `hits` and narrowing down to
// `best`. `from` and `to` must be the same points that are given to rayTest, because hit points
// are interpolated between them.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const WorldImpl* w;
    uint32_t mask;
    QueryTriggers triggers;
    bool all;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit> hits;  // all: one per collider, the nearest
    RaycastHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet passes the compound child or mesh triangle here; -1 stands for a shape without
        // parts.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = w->Resolve(r.m_collisionObject, index);
        // Returning the unchanged fraction keeps a filtered collider from shortening the ray, so
        // colliders behind it can still be hit.
        if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction converts straight to a distance because the ray is exactly `length` long:
        // 0.2 of a 50 unit ray is 10.
        RaycastHit h = MakeHit(c, ToVx(from.lerp(to, r.m_hitFraction)), ToVx(n), float(r.m_hitFraction) * length);
        // m_closestHitFraction is never lowered in this mode, so Bullet goes on reporting farther
        // objects. A collider hit on several triangles, say at 7 and then at 4, keeps one entry at
        // 4.
        if (all) {
            for (RaycastHit& e : hits)
                if (e.collider == h.collider) {
                    if (h.distance < e.distance) e = h;
                    return m_closestHitFraction;
                }
            hits.push_back(h);
            return m_closestHitFraction;
        }
        // No comparison with `best` is needed: Bullet reports only hits nearer than
        // m_closestHitFraction, which shrinks here with each accepted hit.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        found = true;
        return r.m_hitFraction;
    }
};

struct SphereCastCallback : btCollisionWorld::ConvexResultCallback {
    const WorldImpl* w;
    uint32_t mask;
    QueryTriggers triggers;
    btVector3 dir;
    float length;
    RaycastHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = w->Resolve(r.m_hitCollisionObject, index);
        if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Already overlapping at the start, or touched while moving away: not a hit.
        if (r.m_hitFraction <= btScalar(1e-6) || n.dot(dir) >= 0) return m_closestHitFraction;
        // On equal fractions the collider reported first is kept.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        // The point is where the surfaces touch, while the distance is how far the sphere's centre
        // travelled: a sphere of radius 0.5 facing a wall 10 away reports 9.5.
        best = MakeHit(c, ToVx(r.m_hitPointLocal), ToVx(n), float(r.m_hitFraction) * length);
        found = true;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const WorldImpl* w;
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<ColliderState*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet can also report points for shapes that are close but still apart; those have a
        // positive distance. Exactly zero counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The probe can arrive on either side of the pair, so the other object and its part index
        // must be taken from the same, opposite side.
        bool probeIs0 = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderState* c = w->Resolve(other, probeIs0 ? index1 : index0);
        if (!Accepts(c, mask, triggers)) return 0;
        // One collider can yield several contact points, so it is added only once.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// Shared check of the cast arguments; on false the outputs are not written. The negated
// comparisons also reject NaN. Direction (0, 0, 4) with an infinite distance gives unit (0, 0, 1)
// and length 1e5.
bool CastSetup(Vec3 direction, float maxDistance, Vec3& unit, float& length) {
    float len = Length(direction);
    if (!(len > 1e-9f) || !(maxDistance > 0.0f)) return false;
    unit = direction / len;
    length = std::isfinite(maxDistance) ? std::min(maxDistance, kMaxCast) : kMaxCast;
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit,
                           QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!CastSetup(direction, maxDistance, unit, length)) return false;
    // Done after the argument check, so a rejected cast costs no sync, and before the test, so
    // that it sees current poses.
    impl_->SyncForQuery();
    RayCallback cb;
    cb.w = impl_.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.all = false;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + unit * length);
    cb.length = length;
    impl_->world.rayTest(cb.from, cb.to, cb);
    // `hit` may be null when the caller only needs a yes or no.
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!CastSetup(direction, maxDistance, unit, length)) return {};
    impl_->SyncForQuery();
    RayCallback cb;
    cb.w = impl_.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.all = true;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + unit * length);
    cb.length = length;
    impl_->world.rayTest(cb.from, cb.to, cb);
    // Hits arrive in broadphase order, not by distance. The stable sort keeps that order among
    // equal distances.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                              RaycastHit* hit, QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!CastSetup(direction, maxDistance, unit, length) || !(radius > 0.0f)) return false;
    impl_->SyncForQuery();
    btSphereShape sphere(radius);
    SphereCastCallback cb;
    cb.w = impl_.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    // Must be the sweep's direction, as the callback compares hit normals with it to drop surfaces
    // the sphere is moving away from.
    cb.dir = ToBt(unit);
    cb.length = length;
    // Both ends have the identity rotation, so the sweep is a pure translation.
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * length));
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
    if (!(radius > 0.0f)) return {};
    impl_->SyncForQuery();
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world; it and its shape only need to outlive
    // contactTest.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb;
    cb.w = impl_.get();
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = triggers;
    impl_->world.contactTest(&probe, cb);
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    // The result is in the order of discovery, not sorted by distance.
    for (ColliderState* c : cb.found) out.push_back(c->collider);
    return out;
}

// --- static helpers on the current scene -------------------------------------------------------

namespace physics_detail {
// Row a holds in bit b whether layers a and b meet, so the array needs 32 entries.
uint32_t* DefaultMatrix();
}

namespace Physics {

// Creates the world if the current scene has none yet; null only when there is no current scene.
PhysicsWorld* GetWorld() {
    Scene* s = Scene::Current();
    return s ? &s->GetOrCreateSystem<PhysicsWorld>() : nullptr;
}

// Without a current scene this returns false and leaves `hit` untouched.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit,
             QueryTriggers triggers) {
    PhysicsWorld* w = GetWorld();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit, QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                   QueryTriggers triggers) {
    PhysicsWorld* w = GetWorld();
    return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit,
                QueryTriggers triggers) {
    PhysicsWorld* w = GetWorld();
    return w && w->SphereCast(origin, radius, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
    PhysicsWorld* w = GetWorld();
    return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

// Writes both rows to keep the matrix symmetric: separating 2 and 5 clears bit 5 of row 2 and bit
// 2 of row 5. The range check also guards the shifts, which are undefined from 32 up.
void SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t* m = physics_detail::DefaultMatrix();
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // GetSystem, unlike GetWorld, does not create a world just for a setting. Only the current
    // scene's world is updated along with the defaults.
    if (Scene* s = Scene::Current())
        if (PhysicsWorld* w = s->GetSystem<PhysicsWorld>()) w->SetLayerCollision(a, b, collide);
}

// Answers from the process-wide defaults, not from the current scene's world. Out-of-range layers
// give false.
bool GetLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (physics_detail::DefaultMatrix()[a] >> b) & 1u;
}

// Goes through SetLayerCollision so that the current world is reset too, not just the defaults.
void ResetLayerCollisions() {
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) SetLayerCollision(a, b, true);
}

void SyncTransforms() {
    if (PhysicsWorld* w = GetWorld()) w->SyncTransforms();
}

}  // namespace Physics
}  // namespace vx
