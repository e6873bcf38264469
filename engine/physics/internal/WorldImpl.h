// Internal to engine/physics: the Bullet side of PhysicsWorld. Never included outside this
// module (it pulls in Bullet).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/Broadphase.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vx {
class Collider;
class Rigidbody;
class CharacterJoint;
class CharacterController;
}  // namespace vx

namespace vx::physics_detail {

// Asks for the memory at `p` ahead of use (loops over thousands of scattered states).
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// --- conversions -------------------------------------------------------------------------------
inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVx(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToVx(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// How a collider or body takes part in the simulation.
enum class Kind : uint8_t { Static, Kinematic, Dynamic };

// Common head of everything a Bullet collision object's user pointer can point at.
struct ObjectInfo {
    bool isBody = false;
    Kind kind = Kind::Static;
    uint32_t layers = 0;   // layer bits of the colliders carried by the object
    uint32_t meets = 0;    // layers those colliders meet (union of matrix rows)
    bool trigger = false;  // the object carries only triggers
    const void* group = nullptr;  // objects of one rigidbody share this and never meet
};

// Broadphase group of an object: passive when it can only ever meet dynamic bodies and
// triggers (see BroadphaseFilter), so it is never tested against other passive objects.
inline int FilterGroup(const ObjectInfo& info) {
    bool passive = info.kind != Kind::Dynamic && !info.trigger;
    return btBroadphaseProxy::DefaultFilter | (passive ? kPassiveGroup : 0);
}

struct BodyState;
struct JointState;

struct ColliderState : ObjectInfo {
    // Read by every sync, so kept together at the front.
    uint64_t version = 0;                       // transform hierarchy version last synced
    GameObject* owner = nullptr;                // the collider's object
    size_t freeIndex = ~size_t(0);              // position in WorldImpl::freeColliders, if there
    Collider* collider = nullptr;
    Id id;                                      // behaviour id, for liveness checks
    bool isController = false;
    bool scaleFree = false;                     // shape ignores the object's scale
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static, trigger on a body, controller
    BodyState* body = nullptr;                  // attached body, or nullptr when static
    int childIndex = -1;                        // in the body's compound; -1 when not a child
    btTransform localInBody = btTransform::getIdentity();    // shape pose in the body frame
    btTransform localInObject = btTransform::getIdentity();  // shape pose in the body object's frame
    Vec3 builtScale{1.0f};                      // world scale the shape was built for
    int layer = 0;
    bool dirty = true;                          // attachment or shape must be rebuilt
    bool queued = false;                        // in WorldImpl::dirtyColliders
    bool inBullet = false;                      // own object added to the Bullet world
    size_t index = 0;                           // position in WorldImpl::colliders
    uint64_t serial = 0;                        // creation order in its world; orders a pair
    btTransform prevPose = btTransform::getIdentity();  // pose before the step (fast sweeps)
};

struct BodyState : ObjectInfo {
    // Read by every sync, so kept together at the front.
    uint64_t version = 0;                    // transform hierarchy version last synced
    GameObject* object = nullptr;            // the body's object
    int soleLayer = 0;                       // layer of the only collider, when `sole`
    bool dirty = true;
    bool inBullet = false;
    bool sole = false;                       // exactly one collider, on the body's own object
    bool fast = false;                       // swept this step
    bool hasFollowers = false;               // some collider rides along as its own object
    bool soleScaleFree = false;              // that collider's shape ignores scale
    Vec3 soleBuiltScale{1.0f};               // the world scale its shape was built for
    btTransform offset = btTransform::getIdentity();  // body frame in the object frame
    Rigidbody* rb = nullptr;
    Id id;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> placeholder;  // shape of a body without solid colliders
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> colliders;   // every collider attached (solid and trigger)
    std::vector<ColliderState*> solids;      // in compound child order
    std::vector<JointState*> joints;         // joints that use this body
    bool noSolids = false;
    bool queued = false;                     // in WorldImpl::dirtyBodies
    float minExtent = 0.1f;                  // smallest half extent of the solid shapes
    size_t index = 0;
    btTransform prevPose = btTransform::getIdentity();
    btVector3 prevLinear{0, 0, 0};           // velocities before the step (contact reports)
    btVector3 prevAngular{0, 0, 0};
};

struct JointState {
    CharacterJoint* joint = nullptr;
    Id id;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool dirty = true;
    bool queued = false;  // in WorldImpl::dirtyJoints
    // Added to the Bullet world. A joint whose ends are both kinematic (or kinematic and the
    // world) holds nothing, so it is made but left out of the solver until an end turns dynamic.
    bool inBullet = false;
    size_t index = 0;
};

// A pair of colliders, smaller pointer first.
struct PairKey {
    ColliderState* a;
    ColliderState* b;
    bool operator==(const PairKey&) const = default;
};
struct PairHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<const void*>()(k.a) ^ (std::hash<const void*>()(k.b) * 31u);
    }
};
// The older collider comes first, so which side hears an event first does not depend on where
// the states happen to lie in memory (a battle replayed in the same process must repeat).
inline PairKey MakePair(ColliderState* x, ColliderState* y) { return x->serial < y->serial ? PairKey{x, y} : PairKey{y, x}; }

struct ContactInfo {
    Vec3 point{0.0f};
    Vec3 normalOnB{0.0f};  // from b toward a
    Vec3 velA{0.0f}, velB{0.0f};
    bool swept = false;    // found by a fast body's sweep, not by the narrow phase
    BodyState* sweptBody = nullptr;
    Id sweptId;  // the swept body's behaviour, to tell whether sweptBody still stands for it
    btTransform sweptPose;
    float sweptFraction = 1.0f;
};

struct BroadphaseFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The Bullet world, with
// - bounds refreshing that skips kinematic objects whose bounds were refreshed since they last
//   moved (MarkBoundsFresh): the sync places thousands of animated kinematic bodies and
//   refreshes their bounds itself just before the step;
// - bodies removed in constant time (each remembers its place in the list of non-static
//   bodies in its user index), leaving the list in the order Bullet's own removal would.
class SimWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    using btDiscreteDynamicsWorld::addRigidBody;
    void updateAabbs() override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    // Bounds of `o` were just refreshed at its current pose (held until it moves or changes).
    static void MarkBoundsFresh(btCollisionObject& o) { o.setUserIndex2(o.getUpdateRevisionInternal()); }
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    // Walkers and animated body parts re-fit their leaves every few steps rather than each one.
    SplitBroadphase broadphase{btScalar(0.05), btScalar(0.2)};
    btSequentialImpulseConstraintSolver solver;
    SimWorld world{&dispatcher, &broadphase, &solver, &config};
    BroadphaseFilter filter;
    uint32_t matrix[32];

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<std::unique_ptr<JointState>> joints;
    // Colliders with no body (statics, the character mover): they follow their objects.
    std::vector<ColliderState*> freeColliders;
    std::vector<ColliderState*> dirtyColliders;
    std::vector<BodyState*> dirtyBodies;
    std::vector<JointState*> dirtyJoints;
    int64_t lastSyncFrame = -1;
    uint64_t lastSyncStep = ~0ull;
    uint64_t stepCount = 0;
    uint64_t collidersMade = 0;  // serials handed to colliders

    std::unordered_map<PairKey, ContactInfo, PairHash> triggerPairs, contactPairs;
    struct MovingBody {
        BodyState* b;
        int depth;  // in the transform hierarchy
    };
    std::vector<MovingBody> movingScratch;  // WriteBack's list, kept to spare an allocation a step
    // What the sync of each free collider left to do in collider order.
    enum class FreeSync : uint8_t {
        Same,     // nothing (unmoved, or moved within its leaf's fat box)
        Rebuild,  // its layer or scale changed: rebuild it
        Refit,    // moved out of its fat box: move its leaf, find its pairs
        Bounds,   // oversized: bounds through Bullet
        Ordered,  // not synced yet (its transform has a parent)
    };
    std::vector<FreeSync> freeSync;                // SyncMoved's, one per free collider
    std::vector<btBroadphaseProxy*> freeProxies;   // the proxy of each that is to be re-fitted
    std::vector<btBroadphaseProxy*> refitScratch;  // proxies re-fitted together

    // --- registration ---
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);
    void MarkColliderDirty(ColliderState& s);
    void MarkBodyDirty(BodyState& s);
    void QueueJoint(JointState& j);
    void ReleaseColliderShape(ColliderState& s);
    void SetFree(ColliderState& s, bool free);

    // --- sync ---
    void SyncStructure();               // rebuild what is dirty
    void SyncMoved();                   // push moved transforms
    void SyncForQuery();                // structure always, moved once per frame/step
    FreeSync SyncFree(ColliderState& s, bool rootsOnly);  // a free collider's own part
    void FinishFree(ColliderState& s, FreeSync sync);      // the rest, in collider order
    void RebuildCollider(ColliderState& s);
    void RebuildBody(BodyState& s);
    void RebuildJoint(JointState& s);
    void DetachCollider(ColliderState& s);  // out of its body / Bullet
    void RemoveOwnObject(ColliderState& s);
    void AddOwnObject(ColliderState& s);
    void RemoveBodyFromBullet(BodyState& s);
    void DropJointsOf(BodyState& s);
    void RemoveConstraint(JointState& j);
    void UpdateColliderInfo(ColliderState& s);
    void PlaceOwnObject(ColliderState& s);  // pose from its object (or its body)
    void PlaceFollowers(BodyState& s);      // trigger colliders of a body follow it
    void PurgePairs(ColliderState* s);

    // --- step ---
    void DropDestroyed();
    void Step(float dt);
    void WriteBack();
    void GatherPairs(float dt, std::unordered_map<PairKey, ContactInfo, PairHash>& triggers,
                     std::unordered_map<PairKey, ContactInfo, PairHash>& contacts);
    void SweepFastBodies(std::unordered_map<PairKey, ContactInfo, PairHash>& triggers);
    void Dispatch(std::unordered_map<PairKey, ContactInfo, PairHash>& triggers,
                  std::unordered_map<PairKey, ContactInfo, PairHash>& contacts);

    // --- helpers ---
    ColliderState* Resolve(const btCollisionObject* obj, int index) const;
    Kind KindOf(const ColliderState& s) const;
    bool CollidersMeet(const ColliderState& a, const ColliderState& b) const;
    bool LayerMeets(int la, int lb) const { return (matrix[la] >> lb) & 1u; }
    Vec3 VelocityAt(const ColliderState& s, const btVector3& point) const;
    bool IsLive(const ColliderState& s) const;
    static ColliderState* StateOf(const Collider& c);
    static PhysicsWorld* WorldOf(const Collider& c);
};


}  // namespace vx::physics_detail
