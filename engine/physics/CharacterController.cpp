// CharacterController: collide-and-slide capsule mover built on shape casts.
//
// A move runs in three passes: up (the upward part of the motion plus the step offset),
// across (sliding along what it meets), down (the downward part plus the step taken). A step
// that lands on ground too steep to stand on is undone and the move is redone without it.
#include "engine/physics/CharacterController.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace vx {

using namespace physics_detail;

namespace {

struct CastResult {
    bool hit = false;
    float fraction = 1.0f;
    Vec3 normal{0.0f};
};

// Closest solid the capsule would meet moving along `dir`, ignoring itself, triggers, layers
// that do not meet it and surfaces it moves away from (so it can leave what it touches).
struct MoverCast : btCollisionWorld::ConvexResultCallback {
    const WorldImpl* w;
    const ColliderState* self;
    btVector3 dir;
    CastResult result;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (obj == self->object.get()) return false;
        auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
        return info && !info->trigger && (info->layers & self->meets);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderState* c = w->Resolve(r.m_hitCollisionObject, index);
        if (!c || c == self || c->trigger || !w->LayerMeets(self->layer, c->layer)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) >= btScalar(-1e-4)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        result = {true, float(r.m_hitFraction), Normalize(ToVx(n))};
        return r.m_hitFraction;
    }
};

// Sums the push-out of every solid the capsule overlaps at its current pose.
struct MoverOverlap : btCollisionWorld::ContactResultCallback {
    const WorldImpl* w;
    const ColliderState* self;
    Vec3 push{0.0f};
    int count = 0;

    float skin = 0.0f;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
        return obj != self->object.get() && info && !info->trigger && (info->layers & self->meets);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() >= skin * 0.5f) return 0;
        bool selfIs0 = w0->getCollisionObject() == self->object.get();
        const ColliderState* c = w->Resolve(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? i1 : i0);
        if (!c || c->trigger || !w->LayerMeets(self->layer, c->layer)) return 0;
        Vec3 n = ToVx(cp.m_normalWorldOnB);  // from B toward A
        if (!selfIs0) n = -n;
        push += n * (skin - float(cp.getDistance()));
        ++count;
        return 0;
    }
};

class Mover {
public:
    Mover(WorldImpl& w, ColliderState& s, float skin, float cosSlope)
        : w_(w), s_(s), shape_(static_cast<btConvexShape*>(s.shape.get())), skin_(skin), cosSlope_(cosSlope) {}

    CastResult Cast(Vec3 from, Vec3 delta) const {
        MoverCast cb;
        cb.w = &w_;
        cb.self = &s_;
        cb.dir = ToBt(delta);
        btTransform a(btQuaternion::getIdentity(), ToBt(from));
        btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
        w_.world.convexSweepTest(shape_, a, b, cb, 0);
        return cb.result;
    }

    // Pushes the capsule out of solids it starts inside or nearer than half the skin (spawned
    // in a wall, a body moved onto it), so every cast starts clear of what it touches.
    Vec3 Depenetrate(Vec3 pos) {
        for (int i = 0; i < 3; ++i) {
            Place(pos);
            MoverOverlap cb;
            cb.w = &w_;
            cb.self = &s_;
            cb.skin = skin_;
            cb.m_closestDistanceThreshold = skin_;
            w_.world.contactTest(s_.object.get(), cb);
            if (cb.count == 0 || LengthSq(cb.push) < 1e-10f) break;
            pos += ClampMagnitude(cb.push, 1.0f);
        }
        return pos;
    }

    // Moves along `delta`, sliding along what it meets (up to four contacts).
    Vec3 Slide(Vec3 pos, Vec3 delta, uint32_t& flags) const {
        Vec3 rem = delta;
        for (int i = 0; i < 4; ++i) {
            float len = Length(rem);
            if (len < 1e-6f) break;
            CastResult r = Cast(pos, rem);
            if (!r.hit) {
                pos += rem;
                break;
            }
            float d = std::max(0.0f, r.fraction * len - skin_);
            Vec3 dir = rem / len;
            pos += dir * d;
            Vec3 n = r.normal;
            if (n.y > cosSlope_) flags |= kCollisionBelow;
            else if (n.y < -0.7f) flags |= kCollisionAbove;
            else flags |= kCollisionSides;
            Vec3 left = dir * (len - d);
            if (n.y <= cosSlope_) {
                // Walls and steep ground block only horizontally: no climbing up them.
                Vec3 h(n.x, 0.0f, n.z);
                if (LengthSq(h) < 1e-8f) break;
                n = Normalize(h);
            }
            rem = left - n * Dot(left, n);
        }
        return pos;
    }

    // Vertical cast; returns the distance moved (at most `dist`) and what was hit.
    float Vertical(Vec3& pos, float dist, float probe, bool down, CastResult& hit) const {
        float total = dist + probe;
        if (total <= 0.0f) return 0.0f;
        Vec3 delta = (down ? Vec3s::Down : Vec3s::Up) * total;
        hit = Cast(pos, delta);
        float moved = hit.hit ? std::min(dist, std::max(0.0f, hit.fraction * total - skin_)) : dist;
        pos += (down ? Vec3s::Down : Vec3s::Up) * moved;
        return moved;
    }

    void Place(Vec3 pos) {
        btTransform t(btQuaternion::getIdentity(), ToBt(pos));
        s_.object->setWorldTransform(t);
        s_.object->setInterpolationWorldTransform(t);
        w_.world.updateSingleAabb(s_.object.get());
    }

    float CosSlope() const { return cosSlope_; }
    float Skin() const { return skin_; }

private:
    WorldImpl& w_;
    ColliderState& s_;
    btConvexShape* shape_;
    float skin_;
    float cosSlope_;
};

// One full move from `start` with the given step height; `flags` gets what was touched.
Vec3 MoveOnce(const Mover& m, Vec3 start, Vec3 motion, float step, uint32_t& flags, bool& steepLanding) {
    Vec3 pos = start;
    Vec3 horiz(motion.x, 0.0f, motion.z);
    float rise = std::max(motion.y, 0.0f);
    float fall = std::max(-motion.y, 0.0f);
    steepLanding = false;

    // Up: the motion's rise plus the step height.
    CastResult up;
    float climbed = m.Vertical(pos, rise + step, 0.0f, false, up);
    if (up.hit && climbed < rise + step - 1e-4f && rise > 0.0f && climbed < rise) flags |= kCollisionAbove;
    float stepped = std::max(0.0f, climbed - rise);

    // Across.
    pos = m.Slide(pos, horiz, flags);

    // Down: the motion's fall plus the step taken; a short probe finds ground under a resting mover.
    CastResult down;
    float probe = motion.y <= 0.0f ? m.Skin() * 2.0f : 0.0f;
    m.Vertical(pos, fall + stepped, probe, true, down);
    if (down.hit) {
        if (down.normal.y > m.CosSlope()) flags |= kCollisionBelow;
        else {
            flags |= kCollisionSides;
            if (stepped > 0.0f) steepLanding = true;
        }
    }
    return pos;
}

}  // namespace

void CharacterController::SetRadius(float radius) {
    radius_ = std::max(1e-3f, std::isfinite(radius) ? std::fabs(radius) : 0.5f);
    MarkShapeDirty();
}

void CharacterController::SetHeight(float height) {
    height_ = std::max(0.0f, std::isfinite(height) ? std::fabs(height) : 2.0f);
    MarkShapeDirty();
}

btCollisionShape* CharacterController::CreateShape(Vec3) const {
    return new btCapsuleShape(radius_, std::max(0.0f, height_ - 2.0f * radius_));
}

void CharacterController::GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const {
    position = t.GetPosition() + GetCenter();
    rotation = IdentityQuat();
}

float CharacterController::GetVolume(Vec3) const {
    float h = std::max(0.0f, height_ - 2.0f * radius_);
    return kPi * radius_ * radius_ * h + 4.0f / 3.0f * kPi * radius_ * radius_ * radius_;
}

uint32_t CharacterController::Move(Vec3 motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) motion = Vec3(0.0f);
    Transform& t = GetTransform();
    if (!world_ || !state_) {
        lastFlags_ = kCollisionNone;
        velocity_ = Vec3(0.0f);
        return lastFlags_;
    }
    WorldImpl& impl = world_->GetImpl();
    impl.SyncStructure();
    ColliderState& s = *state_;
    if (!s.shape || !s.object || !s.inBullet) {
        lastFlags_ = kCollisionNone;
        velocity_ = Vec3(0.0f);
        return lastFlags_;
    }
    // Layer changes since the last sync.
    if (GetGameObject().GetLayer() != s.layer) {
        impl.UpdateColliderInfo(s);
    }

    Mover m(impl, s, skinWidth_, std::cos(slopeLimit_ * kDeg2Rad) - 1e-4f);
    Vec3 start = t.GetPosition() + GetCenter();
    Vec3 pos = m.Depenetrate(start);
    uint32_t flags = kCollisionNone;
    bool horizontal = motion.x * motion.x + motion.z * motion.z > 1e-12f;
    bool steep = false;
    Vec3 end = MoveOnce(m, pos, motion, horizontal ? stepOffset_ : 0.0f, flags, steep);
    if (steep) {
        flags = kCollisionNone;
        end = MoveOnce(m, pos, motion, 0.0f, flags, steep);
    }

    t.SetPosition(end - GetCenter());
    s.version = t.GetHierarchyVersion();
    m.Place(end);
    float dt = GetScene().GetTime().deltaTime;
    velocity_ = dt > 0.0f ? (end - start) / dt : Vec3(0.0f);
    lastFlags_ = flags;
    return flags;
}

bool CharacterController::SimpleMove(Vec3 speed) {
    float dt = GetScene().GetTime().deltaTime;
    float g = world_ ? world_->GetGravity().y : -9.81f;
    if (IsGrounded()) fallSpeed_ = 0.0f;
    else fallSpeed_ += g * dt;
    Move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    if (IsGrounded()) fallSpeed_ = 0.0f;
    return IsGrounded();
}

}  // namespace vx
