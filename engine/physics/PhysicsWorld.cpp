// PhysicsWorld and its Bullet side: registration, synchronisation with the scene's transforms,
// the step, and trigger/contact events.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/WorldImpl.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace physics_detail {

// Process-wide layer matrix: new worlds start from it.
uint32_t* DefaultMatrix() {
    // Row a has bit b set when layer a meets layer b, so everything meets everything at the start.
    // The WorldImpl constructor copies the rows, so a change made here reaches worlds built later,
    // while SetLayerCollision edits one world's own copy.
    static uint32_t matrix[32] = {
        ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
        ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    return matrix;
}


namespace {

// Removes in constant time by moving the last state into the hole, so the list's order changes:
// taking B out of [A, B, C, D] leaves [A, D, C] with D's index set to 1. The state is destroyed
// here, so callers first clear every other pointer to it.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& items, T* item) {
    size_t i = item->index;
    // A stale index, or an item that is not in this list, leaves the list untouched.
    if (i >= items.size() || items[i].get() != item) return;
    if (i + 1 != items.size()) {
        items[i] = std::move(items.back());
        items[i]->index = i;
    }
    items.pop_back();
}

// Linear, takes out every occurrence and keeps the order of the rest. A value that is not in the
// list changes nothing.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// The components of `states` being destroyed, in state order. Read on the worker pool (a
// crowd's worth of states and components is scanned every step), gathered afterwards.
template <class State, class Component>
std::vector<Component*> Destroyed(const std::vector<std::unique_ptr<State>>& states, Component* State::*component) {
    // One byte for each state and not vector<bool>, whose elements share words: workers writing
    // neighbouring flags there would race.
    std::vector<uint8_t> doomed(states.size());
    constexpr size_t kAhead = 8;
    ParallelFor(states.size(), 2048, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            // Prefetches in two stages: at i = 0 the state 8 ahead is requested, and the component
            // of the state 4 ahead. By then that state should already be in cache, so reading its
            // component pointer is cheap.
            if (i + kAhead < end) Prefetch(states[i + kAhead].get());
            if (i + kAhead / 2 < end) Prefetch((*states[i + kAhead / 2]).*component);
            doomed[i] = ((*states[i]).*component)->IsBeingDestroyed();
        }
    });
    // Gathered on one thread in index order, so the removal order does not depend on the number of
    // workers. The result is a separate list because the Remove calls that use it reorder
    // `states`.
    std::vector<Component*> out;
    for (size_t i = 0; i < states.size(); ++i)
        if (doomed[i]) out.push_back((*states[i]).*component);
    return out;
}

// Counts ancestors, so a root gives 0 and its child 1. WriteBack sorts by this to write parents
// before children.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.GetParent(); p; p = p->GetParent()) ++d;
    return d;
}

// Position and rotation only. Scale never enters a Bullet pose; it is baked into the shape by
// RebuildCollider.
btTransform ObjectPose(const Transform& t) { return ToBt(t.GetPosition(), t.GetRotation()); }

// The tolerance is absolute on each axis: 1.0 against 1.00002 counts as a change and costs a shape
// rebuild, while the rounding noise of multiplied parent scales usually does not.
bool SameScale(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// The origin limit is on the squared distance, so it means 1e-5 units. The dot product is taken as
// an absolute value because q and -q are the same rotation; 1e-7 below 1 corresponds to an angle
// of about 0.0009 radians.
bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10 &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0) < 1e-7;
}

// Smallest half extent of a shape's local bounds (for continuous collision thresholds).
float MinHalfExtent(const btCollisionShape& shape) {
    // Takes the thinnest axis: half extents of 0.5, 0.02 and 0.5 give 0.02. The floor of 0.001
    // keeps a flat shape from yielding a zero threshold, which would turn Bullet's continuous
    // collision off.
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 h = (mx - mn) * 0.5;
    return float(std::max<btScalar>(1e-3, std::min(h.x(), std::min(h.y(), h.z()))));
}

}  // namespace

// Decides whether two overlapping proxies become a pair. Once installed it replaces Bullet's own
// group and mask test, so the answer rests on the ObjectInfo behind each object's user pointer; an
// object without one never pairs.
bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
    auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
    if (!i0 || !i1) return false;
    // The group is the body state, shared by a body and its colliders, so parts of one body never
    // pair. Free colliders have a null group, which must not count as equal to another null.
    if (i0->group && i0->group == i1->group) return false;
    // Both directions must agree. A body carries the union of its solids' layers and masks, so
    // this test is coarse for bodies with several solids; CollidersMeet repeats it for the exact
    // colliders.
    if (!(i0->layers & i1->meets) || !(i1->layers & i0->meets)) return false;
    if (i0->kind == Kind::Static && i1->kind == Kind::Static) return false;
    // Without a dynamic side there is nothing to push apart, but a trigger must still notice a
    // kinematic body or a character controller moving into it.
    if (i0->kind != Kind::Dynamic && i1->kind != Kind::Dynamic) return i0->trigger || i1->trigger;
    return true;
}

// Refreshes the bounds of awake objects, unless the world is told to force all of them. Sleeping
// objects therefore depend on whoever moves them to update their bounds, as SyncFree and
// PlaceOwnObject do.
void SimWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        // Bullet raises an object's revision when its world transform is set. An equal number in
        // user index 2 means a kinematic object has not moved since the sync made its bounds, so
        // they need no second computation.
        if (o->isKinematicObject() && o->getUserIndex2() == o->getUpdateRevisionInternal()) continue;
        updateSingleAabb(o);
    }
}

// The base class appends non-static bodies to its list. Keeping that position in the user index
// lets removeRigidBody skip a linear search; a static body is not appended and gets -1. The user
// index is therefore taken and must not be used for anything else.
void SimWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    int n = m_nonStaticRigidBodies.size();
    body->setUserIndex(n > 0 && m_nonStaticRigidBodies[n - 1] == body ? n - 1 : -1);
}

// Constant-time removal through the position stored by addRigidBody. If the index does not point
// back at this body, the base class's search does the work instead.
void SimWorld::removeRigidBody(btRigidBody* body) {
    int i = body->getUserIndex();
    int n = m_nonStaticRigidBodies.size();
    if (i < 0 || i >= n || m_nonStaticRigidBodies[i] != body) {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    // The last body takes the freed place and gets its new index. The removed body's own index is
    // reset afterwards, because when it is itself the last one, the line between writes to that
    // same body.
    m_nonStaticRigidBodies.swap(i, n - 1);
    m_nonStaticRigidBodies[i]->setUserIndex(i);
    m_nonStaticRigidBodies.pop_back();
    body->setUserIndex(-1);
    // The qualified call skips the dynamics world's override, which would send a rigid body back
    // to removeRigidBody. It takes the object out of the collision world and the broadphase.
    btCollisionWorld::removeCollisionObject(body);
}

// --- construction ------------------------------------------------------------------------------

WorldImpl::WorldImpl(PhysicsWorld& w) : owner(w) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only awake objects get their bounds refreshed by Bullet; moved static ones are refreshed
    // by the sync, so thousands of idle colliders cost nothing per step.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    std::copy(DefaultMatrix(), DefaultMatrix() + 32, matrix);
}

// Takes everything out of Bullet before any object dies, since the Bullet world holds raw
// pointers. Joints go first because constraints refer to bodies, and bodies go before colliders
// because they use the colliders' shapes. The components may live on, so their links to this world
// are cleared.
WorldImpl::~WorldImpl() {
    for (auto& j : joints) {
        RemoveConstraint(*j);
        j->joint->state_ = nullptr;
        j->joint->world_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inBullet) world.removeRigidBody(b->body.get());
        b->rb->state_ = nullptr;
        b->rb->world_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->inBullet) world.removeCollisionObject(c->object.get());
        c->collider->state_ = nullptr;
        c->collider->world_ = nullptr;
    }
    // Same order for destruction: constraints, then the bodies they referred to, then the shapes
    // the bodies pointed at.
    joints.clear();
    bodies.clear();
    colliders.clear();
}

// --- registration ------------------------------------------------------------------------------

void WorldImpl::AddCollider(Collider& c) {
    // Adding twice is harmless. Nothing reaches Bullet here: the state is only recorded and
    // queued, and SyncStructure later builds the shape and finds the body it belongs to.
    if (c.state_) return;
    auto s = std::make_unique<ColliderState>();
    s->collider = &c;
    s->owner = &c.GetGameObject();
    s->id = c.GetId();
    s->isController = dynamic_cast<CharacterController*>(&c) != nullptr;
    // For these kinds a scale change alone does not cause a rebuild, so the sync skips reading
    // their world scale.
    s->scaleFree = s->isController || dynamic_cast<TerrainCollider*>(&c) != nullptr;
    s->index = colliders.size();
    // `index` changes when SwapRemove moves the state, whereas the serial only counts up and stays
    // with the state for its lifetime.
    s->serial = ++collidersMade;
    c.state_ = s.get();
    colliders.push_back(std::move(s));
    MarkColliderDirty(*c.state_);
}

// Purging the pairs first keeps later steps from following a pointer to the freed state. It also
// means no exit event is sent for them, since Dispatch finds exits by looking through those stored
// pairs. The state must then leave Bullet, the free list and the queue before SwapRemove destroys
// it.
void WorldImpl::RemoveCollider(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    PurgePairs(s);
    DetachCollider(*s);
    SetFree(*s, false);
    if (s->queued) EraseValue(dirtyColliders, s);
    c.state_ = nullptr;
    SwapRemove(colliders, s);
}

void WorldImpl::AddBody(Rigidbody& rb) {
    if (rb.state_) return;
    auto b = std::make_unique<BodyState>();
    b->rb = &rb;
    b->object = &rb.GetGameObject();
    b->id = rb.GetId();
    b->isBody = true;
    // The body is its own group, the same value its colliders get in UpdateColliderInfo, so the
    // filter keeps it from meeting its own trigger objects.
    b->group = b.get();
    b->index = bodies.size();
    rb.state_ = b.get();
    bodies.push_back(std::move(b));
    // Colliders below this body may now belong to it.
    for (Collider* c : rb.GetGameObject().GetComponentsInChildren<Collider>(true))
        if (c->state_) MarkColliderDirty(*c->state_);
    MarkBodyDirty(*rb.state_);
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    // Keep the motion for a later re-enable.
    if (b->body) {
        // RebuildBody hands these velocities to the new Bullet body if the component is added
        // again.
        rb.velocity_ = ToVx(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToVx(b->body->getAngularVelocity());
    }
    // Constraints refer to the btRigidBody, so they are dropped before it leaves the world. Their
    // joints are queued and wait until both bodies are present again.
    DropJointsOf(*b);
    // The joints outlive this state. Clearing their side of the link keeps a later RebuildJoint or
    // RemoveJoint from reaching into freed memory.
    for (JointState* j : b->joints) {
        if (j->a == b) j->a = nullptr;
        if (j->b == b) j->b = nullptr;
    }
    RemoveBodyFromBullet(*b);
    // The next rebuild of these colliders looks up the hierarchy again: each either joins a
    // registered body further up or becomes a free static one.
    for (ColliderState* c : b->colliders) {
        c->body = nullptr;
        c->childIndex = -1;
        MarkColliderDirty(*c);
    }
    if (b->queued) EraseValue(dirtyBodies, b);
    rb.state_ = nullptr;
    SwapRemove(bodies, b);
}

void WorldImpl::AddJoint(CharacterJoint& j) {
    if (j.state_) return;
    auto s = std::make_unique<JointState>();
    s->joint = &j;
    s->id = j.GetId();
    s->index = joints.size();
    j.state_ = s.get();
    joints.push_back(std::move(s));
    QueueJoint(*j.state_);
}

// The constraint leaves the world before it is destroyed, and both bodies' lists and the queue let
// go of the state before it is freed.
void WorldImpl::RemoveJoint(CharacterJoint& j) {
    JointState* s = j.state_;
    if (!s) return;
    RemoveConstraint(*s);
    s->constraint.reset();
    if (s->a) EraseValue(s->a->joints, s);
    if (s->b) EraseValue(s->b->joints, s);
    if (s->queued) EraseValue(dirtyJoints, s);
    j.state_ = nullptr;
    SwapRemove(joints, s);
}

// Two flags with different jobs: `dirty` says a rebuild is needed, and `queued` says the state is
// already in the list, so marking it many times gives one entry. RebuildCollider clears `dirty`
// alone, and SyncStructure skips queued entries that are no longer dirty.
void WorldImpl::MarkColliderDirty(ColliderState& s) {
    s.dirty = true;
    if (!s.queued) {
        s.queued = true;
        dirtyColliders.push_back(&s);
    }
}

// Leaves `dirty` alone: SyncStructure rebuilds every queued joint, and uses the flag only to learn
// whether the joint is still waiting for its bodies.
void WorldImpl::QueueJoint(JointState& j) {
    if (!j.queued) {
        j.queued = true;
        dirtyJoints.push_back(&j);
    }
}

void WorldImpl::MarkBodyDirty(BodyState& s) {
    s.dirty = true;
    if (!s.queued) {
        s.queued = true;
        dirtyBodies.push_back(&s);
    }
}

// Keeps the list of colliders without a body, which SyncMoved walks. An index of all ones means
// not listed, so asking for the present state does nothing.
void WorldImpl::SetFree(ColliderState& s, bool free) {
    bool listed = s.freeIndex != ~size_t(0);
    if (free == listed) return;
    if (free) {
        s.freeIndex = freeColliders.size();
        freeColliders.push_back(&s);
        return;
    }
    // The last entry fills the hole. If `s` is itself the last, these lines write its own index
    // back, which is why the index is reset only at the end.
    ColliderState* last = freeColliders.back();
    freeColliders[s.freeIndex] = last;
    last->freeIndex = s.freeIndex;
    freeColliders.pop_back();
    s.freeIndex = ~size_t(0);
}

// Bullet objects hold a raw pointer to the shape, so the collider is detached before the shape is
// freed. It stays registered and gets a new shape at the next SyncStructure.
void WorldImpl::ReleaseColliderShape(ColliderState& s) {
    DetachCollider(s);
    s.shape.reset();
    MarkColliderDirty(s);
}

// --- structure ---------------------------------------------------------------------------------

void WorldImpl::RemoveOwnObject(ColliderState& s) {
    // Only takes the object out of the world. The btCollisionObject itself is kept, and
    // AddOwnObject uses it again.
    if (s.inBullet) world.removeCollisionObject(s.object.get());
    s.inBullet = false;
}

// The trigger followers leave together with the body. The btRigidBody is kept, and with it the
// velocity that RebuildBody carries on with.
void WorldImpl::RemoveBodyFromBullet(BodyState& b) {
    for (ColliderState* c : b.colliders)
        if (c->object && c->inBullet) RemoveOwnObject(*c);
    if (b.inBullet) world.removeRigidBody(b.body.get());
    b.inBullet = false;
}

void WorldImpl::DetachCollider(ColliderState& s) {
    if (s.body) {
        BodyState* b = s.body;
        // The body's compound points at this shape: take the body out until it is rebuilt.
        RemoveBodyFromBullet(*b);
        // Both lists must forget the collider before the body is rebuilt, or the new compound
        // would be given a shape that is about to be freed. Marking the body dirty is what brings
        // it back into the world.
        EraseValue(b->colliders, &s);
        EraseValue(b->solids, &s);
        MarkBodyDirty(*b);
        s.body = nullptr;
        s.childIndex = -1;
    }
    RemoveOwnObject(s);
}

void WorldImpl::RemoveConstraint(JointState& j) {
    // A constraint can exist without being in the world: RebuildJoint builds one between two
    // kinematic bodies but does not add it.
    if (j.constraint && j.inBullet) world.removeConstraint(j.constraint.get());
    j.inBullet = false;
}

// A constraint stores its frames relative to the bodies' centres of mass, which a rebuild may
// shift, so it has to be made anew. The entries in `b.joints` stay until RebuildJoint or
// RemoveJoint takes them out.
void WorldImpl::DropJointsOf(BodyState& b) {
    for (JointState* j : b.joints) {
        RemoveConstraint(*j);
        j->constraint.reset();
        QueueJoint(*j);
        j->dirty = true;
    }
}

// A collider follows its body's kind. Without a body it is static, except the controller, which is
// moved from code and so counts as kinematic.
Kind WorldImpl::KindOf(const ColliderState& s) const {
    if (s.body) return s.body->rb->IsKinematic() ? Kind::Kinematic : Kind::Dynamic;
    return s.isController ? Kind::Kinematic : Kind::Static;
}

void WorldImpl::UpdateColliderInfo(ColliderState& s) {
    // The clamp keeps the shift and the matrix index below within 0 to 31, whatever layer number
    // the object holds.
    s.layer = Clamp(s.collider->GetGameObject().GetLayer(), 0, 31);
    s.kind = KindOf(s);
    s.trigger = s.collider->IsTrigger() && !s.isController;
    s.layers = 1u << s.layer;
    // A copy of the matrix row and not a reference, so an edit of the matrix takes effect only
    // after the collider is rebuilt; SetLayerCollision queues that.
    s.meets = matrix[s.layer];
    s.group = s.body;
}

// A collider on a body is placed from the simulated pose times its fixed local pose, so a trigger
// follows the body even before the object's transform is written. A free collider, or one whose
// body does not exist yet, is placed from its object's transform.
void WorldImpl::PlaceOwnObject(ColliderState& s) {
    if (!s.object) return;
    btTransform pose;
    if (s.body && s.body->body) {
        pose = s.body->body->getWorldTransform() * s.localInBody;
    } else {
        Vec3 p;
        Quat q;
        s.collider->GetShapePose(s.collider->GetTransform(), p, q);
        pose = ToBt(p, q);
    }
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    // The broadphase proxy exists only while the object is in the world. AddOwnObject calls this
    // before adding, and then only the pose is set.
    if (s.inBullet) {
        world.updateSingleAabb(s.object.get());
        if (s.object->isKinematicObject()) SimWorld::MarkBoundsFresh(*s.object);
    }
}

// Followers copy the body's sleep state, so the triggers of a resting body are skipped by
// updateAabbs and cost nothing there. They are placed here even when the body sleeps, to end at
// its final pose.
void WorldImpl::PlaceFollowers(BodyState& b) {
    bool awake = b.body && b.body->isActive();
    for (ColliderState* c : b.colliders) {
        if (!c->object || !c->inBullet) continue;
        PlaceOwnObject(*c);
        c->object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
}

void WorldImpl::AddOwnObject(ColliderState& s) {
    if (!s.shape) return;
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(static_cast<ObjectInfo*>(&s));
    int flags = 0;
    // A trigger on a moving body is kinematic too, and not static: its pose is set by
    // PlaceFollowers and no solver moves it.
    if (s.kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    else flags |= btCollisionObject::CF_KINEMATIC_OBJECT;  // moved by us: controller, body trigger
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static objects are put to sleep so that the bounds update skips them, and the controller is
    // kept from ever falling asleep. The forced call also overrides a state left from an earlier
    // use of the same object.
    if (s.isController) o.forceActivationState(DISABLE_DEACTIVATION);
    else if (s.kind == Kind::Static) o.forceActivationState(ISLAND_SLEEPING);
    else o.forceActivationState(ACTIVE_TAG);
    // Placed before it is added, because Bullet creates the broadphase proxy from the pose the
    // object has at that moment.
    PlaceOwnObject(s);
    world.addCollisionObject(&o, FilterGroup(s), btBroadphaseProxy::AllFilter);
    s.inBullet = true;
}

// Starts from nothing: the collider leaves its old body and Bullet, finds its body again, and gets
// a new shape for the present scale. Free colliders enter the world here; those with a body wait
// for RebuildBody, which sorts solids from triggers.
void WorldImpl::RebuildCollider(ColliderState& s) {
    DetachCollider(s);
    s.dirty = false;
    Collider& c = *s.collider;
    BodyState* body = nullptr;
    if (!s.isController) {
        // The nearest body wins, beginning with the collider's own object and going up through its
        // parents. Only bodies registered with this world count, so a disabled body is passed
        // over. A controller never joins one.
        for (Transform* t = &c.GetTransform(); t && !body; t = t->GetParent())
            for (Rigidbody* rb : t->GetGameObject().GetComponents<Rigidbody>())
                if (rb->state_ && rb->world_ == &owner) {
                    body = rb->state_;
                    break;
                }
    }
    s.body = body;
    SetFree(s, body == nullptr);
    UpdateColliderInfo(s);
    Vec3 scale = c.GetTransform().GetLossyScale();
    s.shape.reset(c.CreateShape(scale));
    // Scale and version are remembered so the sync can tell a plain move, which only needs a new
    // pose, from a scale change, which needs a new shape.
    s.builtScale = scale;
    s.version = c.GetTransform().GetHierarchyVersion();
    if (!s.shape) return;  // nothing to collide with yet (an empty mesh or height grid)
    if (body) {
        body->colliders.push_back(&s);
        MarkBodyDirty(*body);
    } else {
        AddOwnObject(s);
    }
}

// Puts the body together in order: sort the colliders, find the centre of mass, choose a shape,
// set mass and flags, add the body to the world, then add its triggers. An existing btRigidBody is
// taken out first and reused, so a dynamic body keeps its velocity.
void WorldImpl::RebuildBody(BodyState& b) {
    b.dirty = false;
    DropJointsOf(b);
    RemoveBodyFromBullet(b);
    Rigidbody& rb = *b.rb;
    Transform& t = rb.GetTransform();

    // Solid colliders form the body's shape; triggers ride along as their own objects.
    b.solids.clear();
    std::vector<ColliderState*> triggers;
    for (ColliderState* c : b.colliders) {
        UpdateColliderInfo(*c);
        if (!c->shape) continue;
        (c->trigger ? triggers : b.solids).push_back(c);
    }
    btTransform objPose = ObjectPose(t);
    btTransform inv = objPose.inverse();
    for (ColliderState* c : b.colliders) {
        Vec3 p;
        Quat q;
        c->collider->GetShapePose(c->collider->GetTransform(), p, q);
        // Each collider's pose relative to the body's object. SyncMoved compares against this to
        // notice a child collider that moved on its own.
        c->localInObject = inv * ToBt(p, q);
        c->version = c->collider->GetTransform().GetHierarchyVersion();
    }

    // Centre of mass: volume-weighted centre of the solids (of the triggers without solids).
    const std::vector<ColliderState*>& massSet = b.solids.empty() ? triggers : b.solids;
    // A single convex solid on the body's own object can serve as the body's shape without a
    // compound around it; a kinematic body allows a concave one as well. The body's frame is then
    // the frame of that shape.
    bool direct = b.solids.size() == 1 && &b.solids[0]->collider->GetGameObject() == &rb.GetGameObject() &&
                  (b.solids[0]->shape->isConvex() || rb.IsKinematic());
    if (direct) {
        b.offset = b.solids[0]->localInObject;
    } else {
        btVector3 com(0, 0, 0);
        btScalar total = 0;
        for (ColliderState* c : massSet) {
            // The floor gives a collider without volume a small weight, so the total cannot be
            // zero. Volumes of 1 at x = 0 and 3 at x = 4 give a centre of (0 * 1 + 4 * 3) / 4 = 3.
            btScalar v = std::max(1e-6f, c->collider->GetVolume(c->builtScale));
            com += c->localInObject.getOrigin() * v;
            total += v;
        }
        if (total > 0) com /= total;
        b.offset = btTransform(btQuaternion::getIdentity(), com);
    }
    btTransform offsetInv = b.offset.inverse();
    // Bullet places a body by its centre of mass, so the local poses are shifted to it: with the
    // centre at x = 3, the colliders at 0 and 4 end up at -3 and 1.
    for (ColliderState* c : b.colliders) c->localInBody = offsetInv * c->localInObject;

    // Shape.
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    b.noSolids = b.solids.empty();
    if (b.noSolids) {
        // Bullet needs some shape even for a body that has only triggers or nothing at all. The
        // body gets no layers and no contact response further down, so this sphere meets nothing.
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(btScalar(0.05));
        shape = b.placeholder.get();
    } else if (direct) {
        shape = b.solids[0]->shape.get();
        b.solids[0]->childIndex = -1;
    } else {
        // Child i is solids[i]. Resolve relies on this to turn a child index reported by Bullet
        // into a collider, so the two lists must be filled in the same order.
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            b.compound->addChildShape(b.solids[i]->localInBody, b.solids[i]->shape.get());
            b.solids[i]->childIndex = int(i);
        }
        shape = b.compound.get();
    }
    // The thinnest collider decides how far the body may travel in a step before it could pass
    // through something. Step uses this for its sweep test, and the continuous collision settings
    // below use it too.
    b.minExtent = 1e9f;
    for (ColliderState* c : massSet) b.minExtent = std::min(b.minExtent, MinHalfExtent(*c->shape));
    if (massSet.empty()) b.minExtent = 0.05f;

    // Mass and inertia (from the solids, or from the first trigger when there are none).
    bool kinematic = rb.IsKinematic();
    // Bullet treats zero mass as immovable, which keeps forces and contacts from moving a
    // kinematic body.
    btScalar mass = kinematic ? 0 : rb.GetMass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        const btCollisionShape* inertiaShape = shape;
        if (b.noSolids && !triggers.empty()) inertiaShape = triggers[0]->shape.get();
        inertiaShape->calculateLocalInertia(mass, inertia);
        // Zero inertia becomes zero inverse inertia in Bullet, so torques have no effect. The
        // angular factor set further down blocks rotation as well.
        if (rb.GetFreezeRotation()) inertia.setZero();
    }
    btTransform pose = objPose * b.offset;
    bool created = !b.body;
    if (created) {
        // No motion state is given: poses are set directly on the body here and read back by
        // WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
    }
    btRigidBody& body = *b.body;
    body.setUserPointer(static_cast<ObjectInfo*>(&b));
    // Setting a mass of zero makes Bullet mark the body static. The flag is cleared so that a
    // kinematic body is kinematic only and still lands in the list of non-static bodies.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                             btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.noSolids) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // Bullet multiplies velocity by (1 - d) to the power dt. With d = 1 - exp(-drag) this becomes
    // exp(-drag * dt), the same decay for any step length: a drag of 1 leaves about 37 % after one
    // second, and a drag of 0 leaves everything.
    body.setDamping(btScalar(1.0 - std::exp(-double(rb.GetDrag()))), btScalar(1.0 - std::exp(-double(rb.GetAngularDrag()))));
    if (rb.GetFreezeRotation()) body.setAngularFactor(0);
    else body.setAngularFactor(1);
    // A new body starts with the velocity kept in the component. A reused dynamic one keeps what
    // Bullet already holds, so a change of shape does not stop it.
    if (created || kinematic) {
        body.setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.velocity_));
        body.setAngularVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity_));
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    // Bullet sweeps a sphere when the body moves further than the threshold in a step; the radius
    // of 0.9 times the thinnest half extent keeps the sphere inside the shape. A threshold of 0
    // turns this off for compounds and bodies without solids.
    if (!kinematic && rb.GetContinuousCollision() && !b.compound && !b.noSolids) {
        body.setCcdMotionThreshold(b.minExtent);
        body.setCcdSweptSphereRadius(b.minExtent * 0.9f);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }

    // Broadphase info: the solids' layers (none for a body without solids).
    b.kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    b.layers = 0;
    b.meets = 0;
    b.trigger = false;
    for (ColliderState* c : b.solids) {
        b.layers |= c->layers;
        b.meets |= c->meets;
    }
    world.addRigidBody(&body, FilterGroup(b), btBroadphaseProxy::AllFilter);
    // Done after adding, because addRigidBody gives a dynamic body the world's gravity unless the
    // flag is already set, which it is not on a body's first time in the world.
    if (!rb.GetUseGravity()) {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    } else {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    }
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    b.inBullet = true;
    b.version = t.GetHierarchyVersion();

    // Cached so that SyncMoved can check the common body without reading its collider's state.
    // These values hold only until the next rebuild.
    b.sole = b.colliders.size() == 1 && b.colliders[0]->owner == b.object;
    b.soleLayer = b.sole ? b.colliders[0]->layer : 0;
    b.soleScaleFree = b.sole && b.colliders[0]->scaleFree;
    b.soleBuiltScale = b.sole ? b.colliders[0]->builtScale : Vec3(1.0f);
    b.hasFollowers = false;
    // Triggers are added after the body has its new pose, since PlaceOwnObject derives theirs from
    // it.
    for (ColliderState* c : triggers) {
        c->childIndex = -1;
        AddOwnObject(*c);
        b.hasFollowers |= c->inBullet;
    }
    PlaceFollowers(b);
}

// Links the two bodies at the pose they have now, so that pose becomes the joint's zero angle.
// Each early return leaves the joint dirty, and SyncStructure then queues it again.
void WorldImpl::RebuildJoint(JointState& s) {
    RemoveConstraint(s);
    s.constraint.reset();
    if (s.a) EraseValue(s.a->joints, &s);
    if (s.b) EraseValue(s.b->joints, &s);
    s.a = s.b = nullptr;
    s.dirty = true;  // stays pending until both bodies are in the world
    CharacterJoint& j = *s.joint;
    Rigidbody* own = j.GetComponent<Rigidbody>();
    if (!own || !own->state_ || !own->state_->inBullet) return;
    Rigidbody* other = j.GetConnectedBody();
    if (other && (!other->state_ || !other->state_->inBullet)) return;
    if (other == own) return;

    Transform& t = j.GetTransform();
    Vec3 anchorW = t.TransformPoint(j.GetAnchor());
    Quat rot = t.GetRotation();
    // The twist axis is the frame's x. If the configured axis has no length, the object's own
    // right direction takes its place.
    Vec3 x = Normalize(rot * j.GetAxis());
    if (Length(x) < 0.5f) x = rot * Vec3s::Right;
    Vec3 swing = rot * j.GetSwingAxis();
    Vec3 z = Normalize(Cross(x, swing));
    // A swing axis parallel to the twist gives a zero cross product, so another helper is picked:
    // world up, or right when the twist is itself nearly vertical. A twist of (0, 1, 0) has |y| =
    // 1 and uses right.
    if (Length(z) < 0.5f) z = Normalize(Cross(x, std::fabs(x.y) < 0.9f ? Vec3s::Up : Vec3s::Right));
    Vec3 y = Cross(z, x);
    // The constructor takes its numbers row by row, so the axes are interleaved to end up as
    // columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frameW(basis, ToBt(anchorW));

    BodyState* a = own->state_;
    btRigidBody& ra = *a->body;
    btTransform inA = ra.getWorldTransform().inverse() * frameW;
    btGeneric6DofSpring2Constraint* c = nullptr;
    if (other) {
        btRigidBody& rb = *other->state_->body;
        btTransform inB = rb.getWorldTransform().inverse() * frameW;
        c = new btGeneric6DofSpring2Constraint(ra, rb, inA, inB, RO_XYZ);
    } else {
        // Without a connected body the joint ties this one to a fixed frame in the world.
        c = new btGeneric6DofSpring2Constraint(ra, inA, RO_XYZ);
    }
    // Equal lower and upper limits of zero lock all three translations, so the anchors stay
    // together and only rotation is left.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float d2r = kDeg2Rad;
    // The twist has separate low and high limits, while each swing is symmetric: a limit of 30
    // degrees allows -0.52 to 0.52 radians.
    c->setAngularLowerLimit(btVector3(j.GetLowTwistLimit() * d2r, -j.GetSwing1Limit() * d2r, -j.GetSwing2Limit() * d2r));
    c->setAngularUpperLimit(btVector3(j.GetHighTwistLimit() * d2r, j.GetSwing1Limit() * d2r, j.GetSwing2Limit() * d2r));
    s.constraint.reset(c);
    // A solver cannot move two kinematic bodies, or one kinematic body held to the world. Such a
    // constraint is kept but not added.
    bool holds = !own->IsKinematic() || (other && !other->IsKinematic());
    if (holds) world.addConstraint(c, !j.GetEnableCollision());
    s.inBullet = holds;
    s.a = a;
    a->joints.push_back(&s);
    if (other) {
        s.b = other->state_;
        s.b->joints.push_back(&s);
    }
    s.dirty = false;
}

// Rebuilding a collider marks its body, which is picked up later in the same pass. The limit of
// four passes bounds the work, and anything still marked stays queued for the next call.
void WorldImpl::SyncStructure() {
    // Colliders first (they may dirty bodies), then bodies (they may dirty joints), then joints.
    for (int pass = 0; pass < 4 && (!dirtyColliders.empty() || !dirtyBodies.empty()); ++pass) {
        // The queue is swapped out and the flags are cleared before any rebuild, so a mark made
        // during the loop goes into the fresh queue and is neither lost nor added to the vector
        // being walked.
        std::vector<ColliderState*> cs;
        cs.swap(dirtyColliders);
        for (ColliderState* c : cs) c->queued = false;
        for (ColliderState* c : cs)
            if (c->dirty) RebuildCollider(*c);
        std::vector<BodyState*> bs;
        bs.swap(dirtyBodies);
        for (BodyState* b : bs) b->queued = false;
        for (BodyState* b : bs)
            if (b->dirty) RebuildBody(*b);
    }
    // Joints come last because they need both bodies in the world. One that is still waiting goes
    // back into the queue and is tried again at each later SyncStructure.
    if (!dirtyJoints.empty()) {
        std::vector<JointState*> js;
        js.swap(dirtyJoints);
        for (JointState* j : js) j->queued = false;
        for (JointState* j : js) {
            RebuildJoint(*j);
            if (j->dirty) QueueJoint(*j);  // waiting for its bodies
        }
    }
}

// One free collider's sync up to its leaf's re-fit. Reads its object's transform and writes
// only the collider's own state, its Bullet object and its proxy; what must happen in collider
// order (a rebuild to queue, a leaf to move) is returned. A transform with a parent may refresh
// its ancestors' world values when read, so such a collider is left to the ordered pass whole
// when `rootsOnly`.
WorldImpl::FreeSync WorldImpl::SyncFree(ColliderState& s, bool rootsOnly) {
    if (s.dirty || s.body) return FreeSync::Same;
    Transform& t = s.owner->GetTransform();
    if (rootsOnly && t.GetParent()) return FreeSync::Ordered;
    // The layer is part of the filter data, which Bullet consults when pairs are formed, so a
    // change goes through a full rebuild and not just a new pose.
    if (s.owner->GetLayer() != s.layer) return FreeSync::Rebuild;
    uint64_t v = t.GetHierarchyVersion();
    // An unchanged hierarchy version means neither the object nor its parents moved, which ends
    // the work for the idle majority after one comparison.
    if (v == s.version) return FreeSync::Same;
    s.version = v;
    if (!s.scaleFree && !SameScale(t.GetLossyScale(), s.builtScale)) return FreeSync::Rebuild;
    if (!s.object) return FreeSync::Same;
    Vec3 p;
    Quat q;
    s.collider->GetShapePose(t, p, q);
    const btTransform pose = ToBt(p, q);
    btCollisionObject& o = *s.object;
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    if (!s.inBullet) return FreeSync::Same;
    // Bounds as btCollisionWorld::updateSingleAabb makes them for an object that is not a
    // rigid body; an oversized moving one is left to it (it switches the object off).
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(pose, mn, mx);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= threshold;
    mx += threshold;
    // Bounds with a diagonal of 1e6 units or more are not written here. FinishFree hands the
    // object to Bullet on the calling thread instead.
    if (!o.isStaticObject() && (mx - mn).length2() >= btScalar(1e12)) return FreeSync::Bounds;
    // Each worker writes only its own collider's proxy. When the result says the leaf must move in
    // the tree, that shared change is left to the ordered pass.
    const bool refit = broadphase.SetBounds(o.getBroadphaseHandle(), mn, mx);
    if (o.isKinematicObject()) SimWorld::MarkBoundsFresh(o);
    return refit ? FreeSync::Refit : FreeSync::Same;
}

void WorldImpl::FinishFree(ColliderState& s, FreeSync sync) {
    switch (sync) {
        case FreeSync::Same: break;
        case FreeSync::Rebuild: MarkColliderDirty(s); break;
        case FreeSync::Refit: broadphase.Refit(s.object->getBroadphaseHandle()); break;
        case FreeSync::Bounds:
            world.updateSingleAabb(s.object.get());
            if (s.object->isKinematicObject()) SimWorld::MarkBoundsFresh(*s.object);
            break;
        // The second call passes false for `rootsOnly`, so it cannot return Ordered again and the
        // recursion ends after one level.
        case FreeSync::Ordered: FinishFree(s, SyncFree(s, false)); break;
    }
}

void WorldImpl::SyncMoved() {
    // Static colliders and the character mover follow their objects when those moved: poses
    // and bounds on the worker pool, then rebuilds and leaf moves in collider order (the same
    // trees and pairs with any number of workers).
    constexpr size_t kAhead = 8;  // prefetch distance, in states
    const size_t n = freeColliders.size();
    // One slot per collider: workers write to different elements and need no lock, and the loop
    // afterwards reads them in order.
    freeSync.resize(n);
    freeProxies.resize(n);
    ParallelFor(n, 512, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            if (i + kAhead < end) Prefetch(freeColliders[i + kAhead]);
            if (i + kAhead / 2 < end) Prefetch(freeColliders[i + kAhead / 2]->owner);
            ColliderState& s = *freeColliders[i];
            freeSync[i] = SyncFree(s, true);
            if (freeSync[i] == FreeSync::Refit) freeProxies[i] = s.object->getBroadphaseHandle();
        }
    });
    // Leaves to move are gathered and moved together, before anything else reaches the trees.
    std::vector<btBroadphaseProxy*>& refits = refitScratch;
    refits.clear();
    auto moveLeaves = [&] {
        broadphase.RefitAll(refits.data(), refits.size());
        refits.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        const FreeSync sync = freeSync[i];
        if (sync == FreeSync::Same) continue;
        if (sync == FreeSync::Refit) {
            refits.push_back(freeProxies[i]);
            continue;
        }
        // Bounds and Ordered results may change the trees at once, so the moves gathered so far
        // are applied first to keep the collider order. A Rebuild only queues the collider and can
        // wait.
        if (sync != FreeSync::Rebuild) moveLeaves();
        FinishFree(*freeColliders[i], sync);
    }
    moveLeaves();
    // Bodies: kinematic ones follow their objects; a dynamic one moved from code is teleported.
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i + kAhead < bodies.size()) Prefetch(bodies[i + kAhead].get());
        if (i + kAhead / 2 < bodies.size()) Prefetch(bodies[i + kAhead / 2]->object);
        BodyState& b = *bodies[i];
        // A dirty body gets its pose from RebuildBody, so moving it here would be wasted work.
        if (b.dirty || !b.inBullet) continue;
        Transform& t = b.object->GetTransform();
        uint64_t v = 0;
        // The common case, one collider on the body's own object: its version and layer are
        // synced with the body's, so only the object needs reading.
        bool checked = false;
        if (b.sole && b.object->GetLayer() == b.soleLayer) {
            v = t.GetHierarchyVersion();
            if (v == b.version) continue;
            checked = b.soleScaleFree || SameScale(t.GetLossyScale(), b.soleBuiltScale);
        }
        if (!checked) {
            bool rebuild = false;
            // The loop runs on after the first finding so that every collider's version is
            // recorded. A scale change queues the collider alone; its rebuild detaches it and
            // thereby marks the body.
            for (ColliderState* c : b.colliders) {
                if (c->collider->GetGameObject().GetLayer() != c->layer) rebuild = true;
                Transform& ct = c->collider->GetTransform();
                uint64_t cv = ct.GetHierarchyVersion();
                if (cv == c->version) continue;
                c->version = cv;
                if (!c->scaleFree && !SameScale(ct.GetLossyScale(), c->builtScale)) {
                    MarkColliderDirty(*c);
                    continue;
                }
                if (c->owner != b.object) {
                    // A collider on a child object: rebuild when it moved relative to the body.
                    Vec3 p;
                    Quat q;
                    c->collider->GetShapePose(ct, p, q);
                    btTransform local = ObjectPose(t).inverse() * ToBt(p, q);
                    if (!SamePose(local, c->localInObject)) rebuild = true;
                }
            }
            if (rebuild) {
                MarkBodyDirty(b);
                continue;
            }
            v = t.GetHierarchyVersion();
            if (v == b.version) continue;
        }
        b.version = v;
        btTransform pose = ObjectPose(t) * b.offset;
        btRigidBody& body = *b.body;
        // The version also changes when a transform is written with the pose it already has.
        // Returning here keeps such a write from waking a sleeping body.
        if (SamePose(pose, body.getWorldTransform())) continue;
        body.setWorldTransform(pose);
        bool kinematic = b.kind == Kind::Kinematic;
        // Bullet derives a kinematic body's velocity from the gap between its interpolation pose
        // and its world pose, so the old one is left in place. For a teleported dynamic body both
        // are set, so that the jump is not read as motion.
        if (!kinematic) body.setInterpolationWorldTransform(pose);
        body.activate(true);
        world.updateSingleAabb(&body);
        if (kinematic) SimWorld::MarkBoundsFresh(body);
        if (b.hasFollowers) PlaceFollowers(b);
    }
}

// Structural changes are applied on every call, but moved transforms only once for each frame and
// step. An object moved after the first query of a frame is therefore seen by later queries only
// after a step or SyncTransforms. The second SyncStructure builds what SyncMoved queued.
void WorldImpl::SyncForQuery() {
    SyncStructure();
    int64_t frame = owner.GetScene().GetTime().frameCount;
    if (frame != lastSyncFrame || stepCount != lastSyncStep) {
        SyncMoved();
        SyncStructure();
        lastSyncFrame = frame;
        lastSyncStep = stepCount;
    }
}

void WorldImpl::PurgePairs(ColliderState* s) {
    for (auto* map : {&triggerPairs, &contactPairs})
        for (auto it = map->begin(); it != map->end();)
            it = (it->first.a == s || it->first.b == s) ? map->erase(it) : std::next(it);
}

// --- helpers -----------------------------------------------------------------------------------

ColliderState* WorldImpl::Resolve(const btCollisionObject* obj, int index) const {
    // Turns a Bullet object and child index into a collider. An index of -1, or one out of range,
    // falls back to the first solid, which is also the answer for a body without a compound. A
    // body with no solids gives nullptr.
    auto* info = static_cast<ObjectInfo*>(obj->getUserPointer());
    if (!info) return nullptr;
    if (!info->isBody) return static_cast<ColliderState*>(info);
    auto* b = static_cast<BodyState*>(info);
    if (b->solids.empty()) return nullptr;
    if (b->compound && index >= 0 && index < int(b->solids.size())) return b->solids[size_t(index)];
    return b->solids[0];
}

// The same rules as the broadphase filter, but for two exact colliders. A body with solids on
// layers 3 and 5 passes the filter if either meets the other side; this drops the contacts of the
// one that does not.
bool WorldImpl::CollidersMeet(const ColliderState& a, const ColliderState& b) const {
    if (&a == &b) return false;
    if (a.body && a.body == b.body) return false;
    if (!LayerMeets(a.layer, b.layer) || !LayerMeets(b.layer, a.layer)) return false;
    if (a.kind == Kind::Static && b.kind == Kind::Static) return false;
    if (a.kind != Kind::Dynamic && b.kind != Kind::Dynamic) return a.trigger || b.trigger;
    return true;
}

Vec3 WorldImpl::VelocityAt(const ColliderState& s, const btVector3& point) const {
    // Bodies: the velocity they came in with (before this step's contacts changed it).
    if (s.body && s.body->body && s.body->inBullet) {
        const BodyState& b = *s.body;
        // Step does not record velocities for kinematic bodies, so theirs is read from Bullet,
        // which derives it from their movement.
        if (b.rb->IsKinematic()) return ToVx(b.body->getVelocityInLocalPoint(point - b.body->getCenterOfMassPosition()));
        // Adds the part due to rotation: a spin of 2 rad/s about y, at a point 1 m out along x,
        // gives 2 m/s sideways on top of the linear velocity.
        return ToVx(b.prevLinear + b.prevAngular.cross(point - b.body->getCenterOfMassPosition()));
    }
    if (s.isController) return static_cast<CharacterController*>(s.collider)->GetVelocity();
    return Vec3(0.0f);
}

ColliderState* WorldImpl::StateOf(const Collider& c) { return c.state_; }
PhysicsWorld* WorldImpl::WorldOf(const Collider& c) { return c.world_; }

bool WorldImpl::IsLive(const ColliderState& s) const {
    auto* c = static_cast<Collider*>(static_cast<Behaviour*>(detail::BehaviourSlots().Get(s.id)));
    return c && c->state_ == &s;
}

// --- step --------------------------------------------------------------------------------------

void WorldImpl::DropDestroyed() {
    // Destroyed components leave at the end of the frame; the simulation lets them go now, so
    // a stopped arrow whose body was destroyed does not fly on for the frame's remaining steps.
    for (Collider* c : Destroyed(colliders, &ColliderState::collider)) RemoveCollider(*c);
    for (Rigidbody* b : Destroyed(bodies, &BodyState::rb)) RemoveBody(*b);
    for (CharacterJoint* j : Destroyed(joints, &JointState::joint)) RemoveJoint(*j);
}

// One step: bring Bullet up to date with the scene, apply forces, simulate, write poses back, then
// find and send events. Handlers run after WriteBack, so they see the objects where the step left
// them.
void WorldImpl::Step(float dt) {
    ++stepCount;
    DropDestroyed();
    SyncStructure();
    SyncMoved();
    SyncStructure();
    // Records this sync, so that queries later in the same frame do not repeat it unless another
    // step has run.
    lastSyncFrame = owner.GetScene().GetTime().frameCount;
    lastSyncStep = stepCount;

    // Forces held by the components, and which bodies move fast enough to need a sweep.
    float g = float(world.getGravity().length());
    for (auto& up : bodies) {
        BodyState& b = *up;
        b.fast = false;
        if (!b.inBullet || b.kind == Kind::Kinematic) continue;
        btRigidBody& body = *b.body;
        Rigidbody& rb = *b.rb;
        if (LengthSq(rb.pendingForce_) > 0) {
            body.applyCentralForce(ToBt(rb.pendingForce_));
            body.activate(true);
        }
        if (LengthSq(rb.pendingTorque_) > 0) {
            body.applyTorque(ToBt(rb.pendingTorque_));
            body.activate(true);
        }
        // Cleared after use, so a force acts for one step and has to be added again to last.
        rb.pendingForce_ = rb.pendingTorque_ = Vec3(0.0f);
        // Taken before the solver runs, so that contact events can report the speed at impact and
        // not what is left after the bounce.
        b.prevLinear = body.getLinearVelocity();
        b.prevAngular = body.getAngularVelocity();
        if (rb.GetContinuousCollision() && body.isActive()) {
            // An upper estimate of the distance covered, including the speed gravity adds. At 50
            // m/s with dt = 0.02 this is (50 + 0.196) * 0.02, about 1.0 m, far beyond half of a
            // 0.05 m extent, so the body is swept.
            float travel = (float(body.getLinearVelocity().length()) + g * dt) * dt;
            if (travel > 0.5f * b.minExtent) {
                b.fast = true;
                b.prevPose = body.getWorldTransform();
            }
        }
    }

    // With zero substeps Bullet advances by exactly dt and does not cut it into fixed steps or
    // interpolate.
    world.stepSimulation(dt, 0, dt);
    WriteBack();

    std::unordered_map<PairKey, ContactInfo, PairHash> triggers, contacts;
    GatherPairs(dt, triggers, contacts);
    SweepFastBodies(triggers);
    Dispatch(triggers, contacts);
    SyncStructure();
}

void WorldImpl::WriteBack() {
    using Item = MovingBody;
    std::vector<Item>& moving = movingScratch;
    moving.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i + 8 < bodies.size()) Prefetch(bodies[i + 8].get());
        BodyState& b = *bodies[i];
        if (!b.inBullet || b.kind == Kind::Kinematic || !b.body->isActive()) continue;
        moving.push_back({&b, Depth(b.rb->GetTransform())});
    }
    // Parents first, so a child's world pose is written after its parent moved.
    std::stable_sort(moving.begin(), moving.end(), [](const Item& x, const Item& y) { return x.depth < y.depth; });
    for (const Item& it : moving) {
        // The body's frame sits at its centre of mass; undoing the offset gives the pose of the
        // object.
        btTransform objPose = it.b->body->getWorldTransform() * it.b->offset.inverse();
        it.b->rb->GetTransform().SetPositionAndRotation(ToVx(objPose.getOrigin()), ToVx(objPose.getRotation()));
    }
    // A separate loop, because writing a parent changes the version of its children. Recording
    // versions only after all writes keeps the next SyncMoved from taking the simulation's own
    // motion for a move made by code.
    for (const Item& it : moving) {
        it.b->version = it.b->rb->GetTransform().GetHierarchyVersion();
        for (ColliderState* c : it.b->colliders) c->version = c->collider->GetTransform().GetHierarchyVersion();
        PlaceFollowers(*it.b);
    }
    // Bodies that fell asleep this step: let their trigger followers sleep too.
    for (auto& up : bodies)
        if (up->hasFollowers && up->inBullet && !up->body->isActive()) PlaceFollowers(*up);
}

void WorldImpl::GatherPairs(float, std::unordered_map<PairKey, ContactInfo, PairHash>& triggers,
                            std::unordered_map<PairKey, ContactInfo, PairHash>& contacts) {
    // Touching counts; a trigger keeps a centimetre of slack so a body stopped right at its
    // surface (an arrow stuck where its sweep met it) stays inside.
    constexpr btScalar kTriggerSlack = 0.01, kContactSlack = 0.005;
    // Most pairs go on from the last step: room for them at once, not rehash after rehash.
    if (!triggerPairs.empty()) triggers.reserve(triggerPairs.size());
    if (!contactPairs.empty()) contacts.reserve(contactPairs.size());
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int nc = m->getNumContacts();
        if (nc == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < nc; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // The distance is positive for a gap and negative for overlap. A gap of 0.007 counts
            // for a trigger but is too wide for a solid pair.
            if (pt.getDistance() > kTriggerSlack) continue;  // apart, whatever the pair
            ColliderState* c0 = Resolve(o0, pt.m_index0);
            ColliderState* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || !CollidersMeet(*c0, *c1)) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (!trigger && pt.getDistance() > kContactSlack) continue;
            PairKey key = MakePair(c0, c1);
            auto [it, added] = (trigger ? triggers : contacts).try_emplace(key);
            if (!added) continue;  // the first point of a pair stands for it
            ContactInfo& ci = it->second;
            btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5;
            ci.point = ToVx(p);
            Vec3 n0 = ToVx(pt.m_normalWorldOnB);  // from o1 toward o0
            // MakePair may put the two colliders in the other order than Bullet did. The normal is
            // flipped then, so it points from key.b toward key.a in either case.
            ci.normalOnB = key.a == c0 ? n0 : -n0;
            ci.velA = VelocityAt(*key.a, p);
            ci.velB = VelocityAt(*key.b, p);
        }
    }
}

namespace {
// Collects every trigger pair a fast body's collider crosses during a step.
struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
    const WorldImpl* w = nullptr;
    ColliderState* self = nullptr;
    BodyState* body = nullptr;
    struct Hit {
        ColliderState* other;
        btScalar fraction;
        btVector3 point, normal;
    };
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
        // What addSingleResult would drop anyway, before the exact sweep: its own body, layers
        // that do not meet, and solid pairs (only triggers are swept for).
        return info && info->group != body && (info->layers & self->meets) && (self->layers & info->meets) &&
               (self->trigger || info->trigger);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's number in the triangle field. For a mesh it is
        // a real triangle number, which Resolve ignores when no compound is involved.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* other = w->Resolve(r.m_hitCollisionObject, index);
        if (!other || other == self || !(self->trigger || other->trigger) || !w->CollidersMeet(*self, *other))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A compound or mesh can report the same collider many times. One entry is kept for each,
        // with the earliest fraction along the path.
        for (Hit& h : hits)
            if (h.other == other) {
                if (r.m_hitFraction < h.fraction) h = {other, r.m_hitFraction, r.m_hitPointLocal, n};
                return m_closestHitFraction;
            }
        hits.push_back({other, r.m_hitFraction, r.m_hitPointLocal, n});
        return m_closestHitFraction;  // keep 1: report every collider along the path
    }
};

// How far past the first touch a swept body is placed for its contact's handlers, metres.
constexpr float kSweptSink = 0.03f;

// Only the position is interpolated; the rotation is the one at the end of the step.
btTransform LerpPose(const btTransform& a, const btTransform& b, btScalar t) {
    return btTransform(b.getRotation(), a.getOrigin().lerp(b.getOrigin(), t));
}
}  // namespace

// Finds triggers that a fast body passed through between two poses, which the contact test at the
// end pose misses. The body's colliders are swept one by one along the step's path, and new pairs
// join those from GatherPairs.
void WorldImpl::SweepFastBodies(std::unordered_map<PairKey, ContactInfo, PairHash>& triggers) {
    for (auto& up : bodies) {
        BodyState& b = *up;
        if (!b.fast || !b.inBullet) continue;
        btTransform now = b.body->getWorldTransform();
        if ((now.getOrigin() - b.prevPose.getOrigin()).length2() < 1e-12) continue;
        for (ColliderState* c : b.colliders) {
            if (!c->shape || !c->shape->isConvex()) continue;
            TriggerSweep cb;
            cb.w = this;
            cb.self = c;
            cb.body = &b;
            btTransform from = b.prevPose * c->localInBody;
            btTransform to = now * c->localInBody;
            world.convexSweepTest(static_cast<btConvexShape*>(c->shape.get()), from, to, cb, 0);
            for (const TriggerSweep::Hit& h : cb.hits) {
                PairKey key = MakePair(c, h.other);
                // A pair that still overlaps at the end of the step is already present and keeps
                // its ordinary record.
                if (triggers.count(key)) continue;
                ContactInfo ci;
                ci.point = ToVx(h.point);
                Vec3 n = ToVx(h.normal);  // from the other collider toward the swept one
                ci.normalOnB = key.a == c ? n : -n;
                ci.velA = VelocityAt(*key.a, h.point);
                ci.velB = VelocityAt(*key.b, h.point);
                ci.swept = true;
                // The pointer alone is not enough, since a handler may remove the body before this
                // event is sent. Dispatch looks the component up by id before it uses the pointer.
                ci.sweptBody = &b;
                ci.sweptId = b.id;
                ci.sweptFraction = float(h.fraction);
                // Placed a little past the first touch, so a body stopped there is inside what
                // it met (an arrow's tip sinks in) rather than a hair before it.
                btScalar travel = (now.getOrigin() - b.prevPose.getOrigin()).length();
                // Turns the sink distance into a fraction of the path: over 1.5 m of travel 0.03
                // becomes 0.02, so a hit at 0.4 places the body at 0.42. The minimum below keeps
                // it from passing the end of the step.
                btScalar sink = travel > 0 ? btScalar(kSweptSink) / travel : 0;
                ci.sweptPose = LerpPose(b.prevPose, now, std::min<btScalar>(1, h.fraction + sink));
                triggers.emplace(key, ci);
            }
        }
    }
}

namespace {
// Calls `fn` on every live, enabled behaviour of the object (copied first: handlers may add).
template <class Fn>
void ForEachBehaviour(GameObject& obj, Fn fn) {
    // Each behaviour is looked up again by id just before its call, so one that an earlier handler
    // destroyed or disabled is skipped.
    std::vector<Id> ids;
    ids.reserve(obj.GetBehaviours().size());
    for (auto& b : obj.GetBehaviours()) ids.push_back(b->GetId());
    for (Id id : ids) {
        auto* b = static_cast<Behaviour*>(detail::BehaviourSlots().Get(id));
        if (b && b->IsActiveAndEnabled() && !b->IsBeingDestroyed()) fn(*b);
    }
}

// The objects told about a collider's events: its own, and its body's when that is elsewhere.
void Recipients(const ColliderState& s, GameObject*& first, GameObject*& second) {
    first = &s.collider->GetGameObject();
    second = nullptr;
    // The second stays null when the body is on the collider's own object, so that object is not
    // told twice.
    if (s.body && &s.body->rb->GetGameObject() != first) second = &s.body->rb->GetGameObject();
}
}  // namespace

// Compares this step's pairs with the stored ones: new pairs become enters and missing trigger
// pairs become exits. A pair that continues, or a solid contact that ends, sends nothing.
void WorldImpl::Dispatch(std::unordered_map<PairKey, ContactInfo, PairHash>& triggers,
                         std::unordered_map<PairKey, ContactInfo, PairHash>& contacts) {
    // The order of these values is the order of delivery, since the sort below uses them as ranks.
    enum class Type { TriggerExit, CollisionEnter, TriggerEnter };
    struct Event {
        Type type;
        PairKey key;
        ContactInfo info;
    };
    std::vector<Event> events;
    for (auto& [key, ci] : triggerPairs)
        if (!triggers.count(key)) events.push_back({Type::TriggerExit, key, ci});
    for (auto& [key, ci] : contacts)
        if (!contactPairs.count(key)) events.push_back({Type::CollisionEnter, key, ci});
    for (auto& [key, ci] : triggers)
        if (!triggerPairs.count(key)) events.push_back({Type::TriggerEnter, key, ci});
    // Stored before any handler runs, so that a collider removed by a handler is purged from the
    // current pairs and not from the old ones.
    triggerPairs = std::move(triggers);
    contactPairs = std::move(contacts);
    if (events.empty()) return;

    // Deterministic order: exits, contacts, then enters; swept enters along each body's path.
    auto rank = [](const Event& e) { return int(e.type); };
    auto order = [](const ColliderState* s) { return s->index; };
    std::stable_sort(events.begin(), events.end(), [&](const Event& x, const Event& y) {
        if (rank(x) != rank(y)) return rank(x) < rank(y);
        if (x.info.swept != y.info.swept) return !x.info.swept;
        if (x.info.swept && x.info.sweptFraction != y.info.sweptFraction) return x.info.sweptFraction < y.info.sweptFraction;
        if (order(x.key.a) != order(y.key.a)) return order(x.key.a) < order(y.key.a);
        return order(x.key.b) < order(y.key.b);
    });

    // Bodies stopped by a handler at a swept contact: later contacts on their path never happen.
    std::vector<BodyState*> stopped;
    for (Event& e : events) {
        if (!IsLive(*e.key.a) || !IsLive(*e.key.b)) continue;
        Collider& ca = *e.key.a->collider;
        Collider& cb = *e.key.b->collider;
        // References and not plain pointers: a handler may destroy either collider, and the
        // remaining handlers then skip their call.
        Ref<Collider> ra(&ca), rbRef(&cb);

        // A swept contact is delivered with the fast body placed where it met the collider.
        BodyState* swept = nullptr;
        Ref<Rigidbody> sweptRb;
        btTransform endPose;
        btVector3 velBefore(0, 0, 0);
        uint64_t placedVersion = 0;
        if (e.type == Type::TriggerEnter && e.info.swept) {
            // The body may have left the world in an earlier handler of this dispatch.
            BodyState* b = e.info.sweptBody;
            auto* owner = static_cast<Rigidbody*>(static_cast<Behaviour*>(detail::BehaviourSlots().Get(e.info.sweptId)));
            // The order of these checks matters: `b` may point to a freed state and is followed
            // only after a live component confirms that it still owns it.
            if (!owner || owner->state_ != b || !b->inBullet) continue;
            if (std::find(stopped.begin(), stopped.end(), b) != stopped.end()) {
                // The body never got this far, so the pair is forgotten. If it reaches the trigger
                // in a later step, that counts as a new enter.
                triggerPairs.erase(e.key);
                continue;
            }
            swept = b;
            sweptRb = b->rb;
            endPose = b->body->getWorldTransform();
            velBefore = b->body->getLinearVelocity();
            b->body->setWorldTransform(e.info.sweptPose);
            b->body->setInterpolationWorldTransform(e.info.sweptPose);
            PlaceFollowers(*b);
            btTransform objPose = e.info.sweptPose * b->offset.inverse();
            b->rb->GetTransform().SetPositionAndRotation(ToVx(objPose.getOrigin()), ToVx(objPose.getRotation()));
            // Taken after the placement, so a different version later means that a handler moved
            // the object.
            placedVersion = b->rb->GetTransform().GetHierarchyVersion();
        }

        GameObject* a1;
        GameObject* a2;
        GameObject* b1;
        GameObject* b2;
        Recipients(*e.key.a, a1, a2);
        Recipients(*e.key.b, b1, b2);
        ObjectRef ra1(a1), ra2(a2), rb1(b1), rb2(b2);
        auto each = [&](ObjectRef o, auto fn) {
            if (GameObject* g = o.Get()) ForEachBehaviour(*g, fn);
        };
        switch (e.type) {
            case Type::TriggerEnter:
            case Type::TriggerExit: {
                bool enter = e.type == Type::TriggerEnter;
                auto tell = [&](ObjectRef o, Ref<Collider>& other) {
                    each(o, [&](Behaviour& beh) {
                        if (Collider* oc = other.Get()) enter ? beh.OnTriggerEnter(*oc) : beh.OnTriggerExit(*oc);
                    });
                };
                tell(ra1, rbRef);
                tell(ra2, rbRef);
                tell(rb1, ra);
                tell(rb2, ra);
                break;
            }
            case Type::CollisionEnter: {
                Collision forA;
                forA.collider = &cb;
                forA.gameObject = &cb.GetGameObject();
                forA.point = e.info.point;
                // The stored normal points from b toward a, which is how a's side sees it. The
                // copy for b gets the opposite normal and relative velocity.
                forA.normal = e.info.normalOnB;
                forA.relativeVelocity = e.info.velB - e.info.velA;
                forA.rigidbody = e.key.b->body ? e.key.b->body->rb : nullptr;
                Collision forB = forA;
                forB.collider = &ca;
                forB.gameObject = &ca.GetGameObject();
                forB.normal = -e.info.normalOnB;
                forB.relativeVelocity = e.info.velA - e.info.velB;
                forB.rigidbody = e.key.a->body ? e.key.a->body->rb : nullptr;
                each(ra1, [&](Behaviour& beh) { beh.OnCollisionEnter(forA); });
                each(ra2, [&](Behaviour& beh) { beh.OnCollisionEnter(forA); });
                each(rb1, [&](Behaviour& beh) { beh.OnCollisionEnter(forB); });
                each(rb2, [&](Behaviour& beh) { beh.OnCollisionEnter(forB); });
                break;
            }
        }

        if (swept) {
            Rigidbody* rb = sweptRb.Get();
            // A handler may have removed, destroyed or frozen the body, so all of this is checked
            // again before the body is touched.
            bool still = rb && rb->state_ == swept && swept->inBullet && !rb->IsKinematic() && !rb->IsBeingDestroyed();
            // A change in velocity above 1e-4 m/s, or a changed transform, counts as the handler
            // taking over the body. It is then not put back at its end pose.
            bool untouched = still && (swept->body->getLinearVelocity() - velBefore).length2() < 1e-8 &&
                             rb->GetTransform().GetHierarchyVersion() == placedVersion;
            if (untouched) {
                // Passed through: back to where the step left it.
                swept->body->setWorldTransform(endPose);
                swept->body->setInterpolationWorldTransform(endPose);
                PlaceFollowers(*swept);
                btTransform objPose = endPose * swept->offset.inverse();
                rb->GetTransform().SetPositionAndRotation(ToVx(objPose.getOrigin()), ToVx(objPose.getRotation()));
                // Records the restored pose as known, or the next sync would treat it as a move
                // made by code.
                swept->version = rb->GetTransform().GetHierarchyVersion();
                for (ColliderState* c : swept->colliders) c->version = c->collider->GetTransform().GetHierarchyVersion();
            } else {
                // Stopped (or moved) by the handler: it stays where it met the collider; the next
                // sync takes the body to its object's pose.
                if (rb && rb->state_ == swept) stopped.push_back(swept);
            }
        }
    }
}

}  // namespace physics_detail

using physics_detail::WorldImpl;

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {}
// Defaulted here, where WorldImpl is a complete type, as destroying the unique_ptr to it requires.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(dt > 0.0f)) return;
    impl_->Step(dt);
}

Vec3 PhysicsWorld::GetGravity() const { return physics_detail::ToVx(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.setGravity(physics_detail::ToBt(g));
    // Each body holds its own gravity, so the new value is copied to those that use it. They are
    // also woken, since a sleeping body would otherwise stay at rest under the new direction.
    for (auto& b : impl_->bodies)
        if (b->inBullet && b->rb->GetUseGravity() && !b->rb->IsKinematic()) {
            b->body->setGravity(physics_detail::ToBt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t* m = impl_->matrix;
    bool was = (m[a] >> b) & 1u;
    // An unchanged setting returns early, because the rest would rebuild every collider on both
    // layers.
    if (was == collide) return;
    if (collide) {
        // Both rows are written to keep the matrix symmetric: for layers 2 and 5, bit 5 of row 2
        // and bit 2 of row 5.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Re-add the colliders on either layer so their pairs are filtered again.
    for (auto& c : impl_->colliders)
        if (c->layer == a || c->layer == b) impl_->MarkColliderDirty(*c);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->matrix[a] >> b) & 1u;
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return 0;
    return impl_->matrix[layer];
}

// Unlike SyncForQuery this runs without looking at the frame, so code that moves objects and then
// queries within one frame can call it to make the moves visible.
void PhysicsWorld::SyncTransforms() {
    impl_->SyncStructure();
    impl_->SyncMoved();
    impl_->SyncStructure();
    impl_->lastSyncFrame = GetScene().GetTime().frameCount;
    impl_->lastSyncStep = impl_->stepCount;
}

// Pending changes are applied first, so a const getter can still rebuild colliders and bodies. A
// collider counts through its own object or through its body, so one whose shape is empty and that
// has no body is left out.
int PhysicsWorld::GetColliderCount() const {
    impl_->SyncStructure();
    int n = 0;
    for (auto& c : impl_->colliders) n += c->inBullet || (c->body && c->body->inBullet) ? 1 : 0;
    return n;
}

int PhysicsWorld::GetBodyCount() const {
    impl_->SyncStructure();
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inBullet ? 1 : 0;
    return n;
}

int PhysicsWorld::GetAwakeBodyCount() const {
    impl_->SyncStructure();
    int n = 0;
    for (auto& b : impl_->bodies) n += (b->inBullet && !b->rb->IsKinematic() && b->body->isActive()) ? 1 : 0;
    return n;
}

int PhysicsWorld::GetJointCount() const {
    impl_->SyncStructure();
    int n = 0;
    // Counts the constraints that were built, including those between kinematic bodies that are
    // not in the Bullet world. Joints still waiting for a body are left out.
    for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
    return n;
}

void PhysicsWorld::AddCollider(Collider& c) { impl_->AddCollider(c); }
void PhysicsWorld::RemoveCollider(Collider& c) { impl_->RemoveCollider(c); }
void PhysicsWorld::AddBody(Rigidbody& b) { impl_->AddBody(b); }
void PhysicsWorld::RemoveBody(Rigidbody& b) { impl_->RemoveBody(b); }
void PhysicsWorld::AddJoint(CharacterJoint& j) { impl_->AddJoint(j); }
void PhysicsWorld::RemoveJoint(CharacterJoint& j) { impl_->RemoveJoint(j); }

}  // namespace vx
