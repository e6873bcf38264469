// The physics components: colliders and their shapes, Rigidbody and CharacterJoint.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/WorldImpl.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace vx {

using namespace physics_detail;

namespace {
// Implements the colliders, Rigidbody and CharacterJoint on top of Bullet. Enabling a component
// registers it with its scene's PhysicsWorld, and while it is registered state_ links it to its
// Bullet side. Setters store a cleaned value that outlives any Bullet object. Most then mark the
// state dirty for a later rebuild, while velocity, drag and gravity go straight to the live body.
// The world asks each collider for a shape, a pose and a volume. Mesh and terrain shapes point
// into data their collider holds, so a shape must be released before that data is replaced or
// freed.
float MaxAbs(Vec3 v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }
Vec3 Abs(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
// Run this before any clamp: a NaN fails every comparison, so std::max or Clamp alone would give a
// result that depends on argument order.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// ===== Collider ==============================================================================

Collider::Collider() = default;

// Covers a collider destroyed while still registered, so that the world does not keep a reference
// to a dead object.
Collider::~Collider() {
    if (world_ && state_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    world_ = &GetScene().GetOrCreateSystem<PhysicsWorld>();
    world_->AddCollider(*this);
}

// Nothing here clears world_, so removal can be asked for again from OnDestroy after the collider
// has left; RemoveCollider has to accept that.
void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(*this);
}

// A trigger is kept out of its body's own shape (see IsInWorld), so flipping the flag needs a
// rebuild and not just a changed field.
void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}

void Collider::SetCenter(Vec3 center) {
    center_ = center;
    MarkShapeDirty();
}

// Without a state there is nothing to rebuild: the new values are simply read when CreateShape
// next runs.
void Collider::MarkShapeDirty() {
    if (world_ && state_) world_->GetImpl().MarkColliderDirty(*state_);
}

void Collider::ReleaseShape() {
    if (world_ && state_) world_->GetImpl().ReleaseColliderShape(*state_);
}

// A clean state answers from its cached link. While it is dirty or absent the link may be out of
// date, so the parents are walked, starting at this object. Disabled bodies are skipped: a
// collider on a hand whose own body is disabled belongs to the enabled body further up.
Rigidbody* Collider::GetAttachedRigidbody() const {
    if (state_ && !state_->dirty) return state_->body ? state_->body->rb : nullptr;
    for (const Transform* t = &GetTransform(); t; t = t->GetParent())
        for (Rigidbody* rb : t->GetGameObject().GetComponents<Rigidbody>())
            if (rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

bool Collider::IsInWorld() const {
    if (!state_) return false;
    // A collider is present in one of two ways: as a Bullet object of its own, or as part of its
    // body's shape. The second does not count for a trigger, which is never part of the body.
    return state_->inBullet || (state_->body && state_->body->inBullet && !state_->trigger);
}

Bounds Collider::GetBounds() const {
    if (!state_ || !state_->shape) return {};
    btTransform pose;
    // A collider with its own Bullet object uses that object's pose. One that is part of a body
    // has no pose of its own, so it is the body's pose times the collider's offset in the body.
    if (state_->object && state_->inBullet) pose = state_->object->getWorldTransform();
    else if (state_->body && state_->body->inBullet) pose = state_->body->body->getWorldTransform() * state_->localInBody;
    else return {};
    btVector3 mn, mx;
    state_->shape->getAabb(pose, mn, mx);
    return Bounds::FromMinMax(ToVx(mn), ToVx(mx));
}

// The centre passes through the full transform, so it is scaled and rotated with the object. The
// scale is not part of the returned pose; CreateShape builds it into the shape.
void Collider::GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const {
    position = t.TransformPoint(center_);
    rotation = t.GetRotation();
}

float Collider::GetVolume(Vec3) const { return 1.0f; }

// ===== BoxCollider ===========================================================================

void BoxCollider::SetSize(Vec3 size) {
    // Stored sizes are finite and not negative: (-2, NaN, 3) becomes (2, 1, 3).
    size_ = Abs(Vec3(Finite(size.x, 1), Finite(size.y, 1), Finite(size.z, 1)));
    MarkShapeDirty();
}

btCollisionShape* BoxCollider::CreateShape(Vec3 scale) const {
    Vec3 half = Abs(size_ * scale) * 0.5f;
    // Keeps a flat or zero-sized box from becoming a degenerate shape.
    half = glm::max(half, Vec3(1e-4f));
    auto* box = new btBoxShape(ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes (arrows) need a thinner margin.
    float minHalf = std::min(half.x, std::min(half.y, half.z));
    // A half extent of 0.5 keeps the 0.04 margin, while one of 0.01 gets 0.005. A margin larger
    // than the half extent would leave no box inside it.
    box->setMargin(std::min(0.04f, minHalf * 0.5f));
    return box;
}

float BoxCollider::GetVolume(Vec3 scale) const {
    Vec3 s = Abs(size_ * scale);
    return s.x * s.y * s.z;
}

// ===== SphereCollider ========================================================================

void SphereCollider::SetRadius(float radius) {
    radius_ = std::fabs(Finite(radius, 0.5f));
    MarkShapeDirty();
}

btCollisionShape* SphereCollider::CreateShape(Vec3 scale) const {
    // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 0.5)
    // gives 1.0. The floor keeps a zero scale from giving an empty shape.
    return new btSphereShape(std::max(1e-4f, radius_ * MaxAbs(scale)));
}

float SphereCollider::GetVolume(Vec3 scale) const {
    float r = radius_ * MaxAbs(scale);
    return 4.0f / 3.0f * kPi * r * r * r;
}

// ===== CapsuleCollider =======================================================================

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::fabs(Finite(radius, 0.5f));
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = std::fabs(Finite(height, 2.0f));
    MarkShapeDirty();
}

btCollisionShape* CapsuleCollider::CreateShape(Vec3 scale) const {
    float r = std::max(1e-4f, radius_ * std::max(std::fabs(scale.x), std::fabs(scale.z)));
    float h = height_ * std::fabs(scale.y);
    // Bullet wants the distance between the cap centres, not the total height. The defaults
    // (height 2, radius 0.5) give 1.0; a height of 0.8 would give -0.2, so it is held at 0 and
    // leaves a sphere.
    return new btCapsuleShape(r, std::max(0.0f, h - 2.0f * r));
}

float CapsuleCollider::GetVolume(Vec3 scale) const {
    float r = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // The cylinder part only; the two caps together make the one sphere added below. The same
    // clamp as in CreateShape keeps a short capsule from getting a negative volume.
    float h = std::max(0.0f, height_ * std::fabs(scale.y) - 2.0f * r);
    return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
}

// ===== MeshCollider ==========================================================================

struct MeshCollider::MeshData {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // whole triangles only, all in range
    // The BVH shape refers to this mesh without owning it. Members are destroyed in reverse order,
    // so keep it declared before bvh.
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;  // unscaled, shared by every scaled copy
};

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
    // The built shape points into mesh_: drop it first.
    if (world_ && state_) world_->RemoveCollider(*this);
}

// Builds the new data completely apart from the old and swaps it in at the end. Bad triangles are
// left out, and if none remain there is no BVH and CreateShape returns nullptr.
void MeshCollider::SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    // The built shape may still point into the old BVH, which is freed when mesh_ is replaced
    // below.
    ReleaseShape();
    auto data = std::make_shared<MeshData>();
    data->vertices = vertices;
    // Counts indices, not triangles: a list of 8 starts at 2 for the partial triangle, and one bad
    // triangle among the rest makes it 5.
    size_t dropped = indices.size() % 3;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        int n = int(vertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            dropped += 3;
            continue;
        }
        data->indices.insert(data->indices.end(), {a, b, c});
    }
    if (dropped) VX_WARN("MeshCollider '" << GetGameObject().GetName() << "': dropped " << dropped << " bad indices");
    if (!data->indices.empty()) {
        // 32-bit indices and three-component vertices; the false passed to addTriangle skips the
        // slow search for duplicate vertices.
        data->mesh = std::make_unique<btTriangleMesh>(true, false);
        for (size_t i = 0; i < data->indices.size(); i += 3)
            data->mesh->addTriangle(ToBt(vertices[size_t(data->indices[i])]), ToBt(vertices[size_t(data->indices[i + 1])]),
                                    ToBt(vertices[size_t(data->indices[i + 2])]), false);
        data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->mesh.get(), true, true);
    }
    mesh_ = std::move(data);
    MarkShapeDirty();
}

int MeshCollider::GetTriangleCount() const { return mesh_ ? int(mesh_->indices.size() / 3) : 0; }

void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    MarkShapeDirty();
}

btCollisionShape* MeshCollider::CreateShape(Vec3 scale) const {
    if (!mesh_ || !mesh_->bvh) return nullptr;
    Rigidbody* rb = GetAttachedRigidbody();
    // Bullet's BVH triangle shapes are meant for bodies that are not moved by forces, so a dynamic
    // body gets the hull. The choice depends on the body, which is why SetKinematic marks mesh
    // colliders dirty.
    if (convex_ || (rb && !rb->IsKinematic())) {
        auto* hull = new btConvexHullShape();
        // The hull copies its points with the scale already applied, so it does not depend on
        // mesh_ afterwards. Passing false puts off the bounds update, which then runs once after
        // the loop instead of once per point.
        for (int i : mesh_->indices) hull->addPoint(ToBt(mesh_->vertices[size_t(i)] * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    // Only a thin wrapper is made for each scale. It points at the shared BVH and does not own it,
    // so mesh_ must outlive it.
    return new btScaledBvhTriangleMeshShape(mesh_->bvh.get(), ToBt(scale));
}

// Uses the volume of the bounding box, which is enough for sharing out mass and also works for
// open meshes.
float MeshCollider::GetVolume(Vec3 scale) const {
    if (!mesh_ || mesh_->vertices.empty()) return 0.0f;
    Bounds b = Bounds::FromMinMax(mesh_->vertices[0] * scale, mesh_->vertices[0] * scale);
    for (const Vec3& v : mesh_->vertices) b.Encapsulate(v * scale);
    Vec3 s = b.Size();
    return s.x * s.y * s.z;
}

// ===== TerrainCollider =======================================================================

TerrainCollider::TerrainCollider() = default;

// heights_ is destroyed before the base destructor runs, and the built shape reads it in place, so
// the collider has to leave the world here.
TerrainCollider::~TerrainCollider() {
    if (world_ && state_) world_->RemoveCollider(*this);
}

void TerrainCollider::SetHeightfield(int resolution, Vec3 size, const float* heights01) {
    ReleaseShape();
    // The comparisons reject zero and negative extents, but size.y may be 0, which gives a flat
    // terrain.
    bool sizeOk = std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) && size.x > 0 &&
                  size.z > 0 && size.y >= 0;
    if (resolution < 2 || !heights01 || !sizeOk) {
        VX_WARN("TerrainCollider '" << GetGameObject().GetName() << "': bad height grid (resolution " << resolution
                                    << "), collider cleared");
        resolution_ = 0;
        size_ = Vec3(0.0f);
        heights_.reset();
        MarkShapeDirty();
        return;
    }
    // Each factor is widened first, since the product of two ints would overflow from a resolution
    // of 46341.
    auto h = std::make_shared<std::vector<float>>(size_t(resolution) * size_t(resolution));
    float mn = 1e30f, mx = -1e30f;
    for (size_t i = 0; i < h->size(); ++i) {
        float v = heights01[i];
        v = std::isfinite(v) ? Clamp01(v) : 0.0f;
        // Heights are stored in world units, so the shape needs no vertical scaling: 0.25 with
        // size.y 80 is stored as 20.
        float world = v * size.y;
        (*h)[i] = world;
        mn = std::min(mn, world);
        mx = std::max(mx, world);
    }
    resolution_ = resolution;
    size_ = size;
    minHeight_ = mn;
    maxHeight_ = mx;
    heights_ = std::move(h);
    MarkShapeDirty();
}

// The block runs from (x0, z0) up to but not including (x1, z1) and is cut to the grid; an empty
// block changes nothing and still returns true. heights01 is the whole grid, not just the block.
bool TerrainCollider::UpdateHeightfield(int resolution, Vec3 size, const float* heights01, int x0, int z0, int x1, int z1) {
    if (!heights_ || !heights01 || resolution != resolution_ || size != size_) return false;
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, resolution);
    z1 = std::min(z1, resolution);
    std::vector<float>& h = *heights_;  // the shape reads these in place
    // Starts from the current bounds, so they can only grow here. Lowering the highest peak leaves
    // maxHeight_ as it was, which is still a valid bound.
    float mn = minHeight_, mx = maxHeight_;
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(z) * size_t(resolution) + size_t(x);
            const float v = heights01[i];
            h[i] = (std::isfinite(v) ? Clamp01(v) : 0.0f) * size.y;
            mn = std::min(mn, h[i]);
            mx = std::max(mx, h[i]);
        }
    if (mn < minHeight_ || mx > maxHeight_) {
        // The block left the shape's bounds: a new shape over the same heights, with room for
        // the edit to go on (a tenth of the height range each way) so that it is not remade
        // every frame of a stroke.
        const float room = 0.1f * size.y;
        // With size.y 100 and bounds 20 to 50, an edit reaching 55 sets the upper bound to 65, and
        // further edits up to 65 keep the shape. The limits 0 and size.y are the range heights can
        // have.
        minHeight_ = mn < minHeight_ ? std::max(mn - room, 0.0f) : minHeight_;
        maxHeight_ = mx > maxHeight_ ? std::min(mx + room, size.y) : maxHeight_;
        // GetShapePose works out the centre from these same bounds, so a shape built with the old
        // ones would sit at the wrong height.
        ReleaseShape();
        MarkShapeDirty();
    }
    return true;
}

float TerrainCollider::GetSampleHeight(int x, int z) const {
    if (!heights_ || x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return 0.0f;
    return (*heights_)[size_t(z) * size_t(resolution_) + size_t(x)];
}

btCollisionShape* TerrainCollider::CreateShape(Vec3) const {
    if (!heights_ || resolution_ < 2) return nullptr;
    // The shape keeps the raw pointer to the heights, which lets UpdateHeightfield edit them in
    // place but means the vector must not be resized or freed while the shape lives. The 1 makes Y
    // the up axis.
    auto* shape = new btHeightfieldTerrainShape(resolution_, resolution_, heights_->data(), 1.0f, minHeight_,
                                                maxHeight_, 1, PHY_FLOAT, false);
    // A row of n samples has n - 1 gaps: 513 samples over 512 units are 1 unit apart. The
    // resolution check above rules out a division by zero.
    shape->setLocalScaling(btVector3(size_.x / float(resolution_ - 1), 1.0f, size_.z / float(resolution_ - 1)));
    return shape;
}

void TerrainCollider::GetShapePose(const Transform& t, Vec3& position, Quat& rotation) const {
    // Bullet centres the grid on its bounds; the object's position is the corner.
    position = t.GetPosition() + Vec3(size_.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f, size_.z * 0.5f);
    rotation = IdentityQuat();
}

// Gives terrain no weight when a body's mass is shared out by volume.
float TerrainCollider::GetVolume(Vec3) const { return 0.0f; }

// ===== Rigidbody =============================================================================

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_ && state_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    world_ = &GetScene().GetOrCreateSystem<PhysicsWorld>();
    world_->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::MarkDirty() {
    if (world_ && state_) world_->GetImpl().MarkBodyDirty(*state_);
}

bool Rigidbody::IsInWorld() const { return state_ && state_->inBullet; }

void Rigidbody::SetMass(float kg) {
    // The lower limit keeps mass_ above zero, which AddForce relies on when it divides an impulse
    // by it.
    mass_ = std::max(1e-4f, Finite(kg, 1.0f));
    MarkDirty();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    if (state_ && state_->body && !kinematic_) {
        velocity_ = ToVx(state_->body->getLinearVelocity());
        angularVelocity_ = ToVx(state_->body->getAngularVelocity());
    }
    // SetVelocity and SetAngularVelocity ignore kinematic bodies, so these stay zero until the
    // body is dynamic again.
    if (kinematic) velocity_ = angularVelocity_ = Vec3(0.0f);
    kinematic_ = kinematic;
    if (state_) {
        // Mesh colliders change between exact triangles and hulls with the switch.
        for (ColliderState* c : state_->colliders)
            if (dynamic_cast<MeshCollider*>(c->collider)) world_->GetImpl().MarkColliderDirty(*c);
        if (state_->body && kinematic) {
            state_->body->setLinearVelocity(btVector3(0, 0, 0));
            state_->body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    MarkDirty();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (state_ && state_->inBullet && !kinematic_) {
        btRigidBody& b = *state_->body;
        if (useGravity) {
            // The flag tells Bullet not to put the world's gravity on this body when it is added
            // or when world gravity changes. The flag and the body's own gravity have to change
            // together, or one would undo the other.
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(world_->GetImpl().world.getGravity());
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body is not simulated, so it would hang in place after gravity is switched on
        // until something touched it.
        b.activate(true);
    }
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(0.0f, Finite(drag, 0.0f));
    if (state_ && state_->body)
        state_->body->setDamping(btScalar(1.0 - std::exp(-double(drag_))), btScalar(1.0 - std::exp(-double(angularDrag_))));
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, Finite(drag, 0.05f));
    // Bullet sets both dampings in one call, so SetDrag is reused to send the pair.
    SetDrag(drag_);
}

void Rigidbody::SetContinuousCollision(bool on) {
    continuous_ = on;
    MarkDirty();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    if (freeze == freezeRotation_) return;
    freezeRotation_ = freeze;
    MarkDirty();
}

// The live body is trusted only while the state is clean; otherwise the last stored value answers.
Vec3 Rigidbody::GetVelocity() const {
    if (kinematic_) return Vec3(0.0f);
    if (state_ && state_->body && !state_->dirty) return ToVx(state_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (kinematic_) return;
    velocity_ = v;
    if (state_ && state_->body) {
        state_->body->setLinearVelocity(ToBt(v));
        // Bullet does not wake a body when its velocity is set, so a sleeping one would not move.
        state_->body->activate(true);
    }
}

Vec3 Rigidbody::GetAngularVelocity() const {
    if (kinematic_) return Vec3(0.0f);
    if (state_ && state_->body && !state_->dirty) return ToVx(state_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
    if (kinematic_) return;
    angularVelocity_ = v;
    if (state_ && state_->body) {
        state_->body->setAngularVelocity(ToBt(v));
        state_->body->activate(true);
    }
}

// Force and Acceleration add up in pendingForce_, while the other two change the velocity at once.
// For a mass of 2, a value of 10 adds 10 as Force and 20 as Acceleration, or changes the speed by
// 5 as Impulse and by 10 as VelocityChange. Non-finite input is dropped, since a NaN would stay in
// the sum.
void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (kinematic_ || !std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return;
    switch (mode) {
        case ForceMode::Force: pendingForce_ += f; break;
        case ForceMode::Acceleration: pendingForce_ += f * mass_; break;
        case ForceMode::Impulse: SetVelocity(GetVelocity() + f / mass_); break;
        case ForceMode::VelocityChange: SetVelocity(GetVelocity() + f); break;
    }
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    if (kinematic_ || !std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        pendingTorque_ += t;
        return;
    }
    if (state_ && state_->body && state_->inBullet) {
        btRigidBody& b = *state_->body;
        // Bullet turns the impulse into spin through the body's inverse inertia, so the result
        // depends on its shape and mass; VelocityChange skips that.
        if (mode == ForceMode::Impulse) b.applyTorqueImpulse(ToBt(t));
        else b.setAngularVelocity(b.getAngularVelocity() + ToBt(t));
        b.activate(true);
        // Copies the result back so that the stored value matches the live body.
        angularVelocity_ = ToVx(b.getAngularVelocity());
    } else {
        angularVelocity_ += t;
    }
}

void Rigidbody::MovePosition(Vec3 position) { GetTransform().SetPosition(position); }
void Rigidbody::MoveRotation(Quat rotation) { GetTransform().SetRotation(rotation); }

Vec3 Rigidbody::GetWorldCenterOfMass() const {
    // In Bullet a body's origin is its centre of mass, which may differ from the object's
    // position; the position is only the fallback.
    if (state_ && state_->body && state_->inBullet) return ToVx(state_->body->getCenterOfMassPosition());
    return GetTransform().GetPosition();
}

bool Rigidbody::IsSleeping() const {
    return state_ && state_->inBullet && !kinematic_ && !state_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (state_ && state_->body) state_->body->activate(true);
}

void Rigidbody::Sleep() {
    if (state_ && state_->body && state_->inBullet) {
        // Clears the motion first, so the body does not carry on at its old speed when it wakes.
        state_->body->setLinearVelocity(btVector3(0, 0, 0));
        state_->body->setAngularVelocity(btVector3(0, 0, 0));
        // The forced call also works in activation states where Bullet's plain setter would refuse
        // the change.
        state_->body->forceActivationState(ISLAND_SLEEPING);
    }
}

// ===== CharacterJoint ========================================================================

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    if (world_ && state_) world_->RemoveJoint(*this);
}

void CharacterJoint::OnEnable() {
    world_ = &GetScene().GetOrCreateSystem<PhysicsWorld>();
    world_->AddJoint(*this);
}

void CharacterJoint::OnDisable() {
    if (world_) world_->RemoveJoint(*this);
}

void CharacterJoint::OnDestroy() {
    if (world_) world_->RemoveJoint(*this);
}

// Setters on a joint that is not registered only store their values, so they can be called in any
// order before it is enabled.
void CharacterJoint::MarkDirty() {
    if (!world_ || !state_) return;
    world_->GetImpl().QueueJoint(*state_);
    state_->dirty = true;
}

Rigidbody* CharacterJoint::GetConnectedBody() const { return connected_.Get(); }

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connected_ = body;
    MarkDirty();
}

void CharacterJoint::SetAnchor(Vec3 anchor) {
    anchor_ = anchor;
    MarkDirty();
}

void CharacterJoint::SetAxis(Vec3 axis) {
    axis_ = axis;
    MarkDirty();
}

void CharacterJoint::SetSwingAxis(Vec3 axis) {
    swingAxis_ = axis;
    MarkDirty();
}

// Keeps low <= 0 <= high, so the pose in which the joint is made lies within its limits. (10, 50)
// is stored as (0, 50), and (-200, NaN) as (-180, 70).
void CharacterJoint::SetTwistLimits(float low, float high) {
    lowTwist_ = Clamp(Finite(low, -20.0f), -180.0f, 0.0f);
    highTwist_ = Clamp(Finite(high, 70.0f), 0.0f, 180.0f);
    MarkDirty();
}

// Each limit is cleaned on its own: (-10, 120) becomes (0, 85).
void CharacterJoint::SetSwingLimits(float s1, float s2) {
    swing1_ = Clamp(Finite(s1, 40.0f), 0.0f, 85.0f);
    swing2_ = Clamp(Finite(s2, 40.0f), 0.0f, 85.0f);
    MarkDirty();
}

void CharacterJoint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    MarkDirty();
}

// Being registered is not enough: a joint whose constraint has not been made, or has been dropped,
// reports false.
bool CharacterJoint::IsActive() const { return state_ && state_->constraint; }

}  // namespace vx
