/*
 * Keeps poses, activity flags and behaviours consistent across the object hierarchy. Local setters
 * end in Touch, which bumps the version, raises the watcher's bits and marks the subtree stale;
 * world getters later pull fresh values down the parent chain through RefreshWorld. World setters
 * convert into the parent's space and then use the local setters. Activity is cached in
 * activeInHierarchy_, and the scene is told of a change only after the flags of the whole subtree
 * are settled.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <glm/mat4x4.hpp>

namespace vx {

// --- Transform --------------------------------------------------------------------------------

void Transform::MarkWorldStale() {
    worldStale_ = true;
    for (Transform* c : children_)
        if (!c->worldStale_) c->MarkWorldStale();
}

void Transform::RaiseWatch(uint8_t bits) const { object_->scene_->RaiseChanges(watchSlot_, bits); }

// Recurses upwards only as far as the nearest fresh ancestor, then combines the parent's cached
// values with the local ones. The scale is a per-axis product, so it is only approximate when a
// rotated child sits under a non-uniformly scaled parent.
void Transform::RefreshWorld() const {
    Mat4 local = TRS(localPosition_, localRotation_, localScale_);
    if (!parent_) {
        worldMatrix_ = local;
        worldRotation_ = localRotation_;
        worldPosition_ = localPosition_;
        lossyScale_ = localScale_;
    } else {
        parent_->EnsureWorld();
        worldMatrix_ = parent_->worldMatrix_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldPosition_ = parent_->TransformPoint(localPosition_);
        lossyScale_ = parent_->lossyScale_ * localScale_;
    }
    worldStale_ = false;
}

Mat4 Transform::GetLocalToWorldMatrix() const {
    EnsureWorld();
    return worldMatrix_;
}

Mat4 Transform::GetWorldToLocalMatrix() const { return glm::inverse(GetLocalToWorldMatrix()); }

Vec3 Transform::GetPosition() const {
    // A root's local values are its world values, so the cache is neither read nor refreshed here.
    if (!parent_) return localPosition_;
    EnsureWorld();
    return worldPosition_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::GetRotation() const {
    if (!parent_) return localRotation_;
    EnsureWorld();
    return worldRotation_;
}

void Transform::SetRotation(Quat q) {
    // Solves parent * local = q for the local rotation.
    SetLocalRotation(parent_ ? glm::inverse(parent_->GetRotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::GetLossyScale() const {
    if (!parent_) return localScale_;
    EnsureWorld();
    return lossyScale_;
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    if (!parent_) return localPosition_ + localRotation_ * (localScale_ * p);
    return Vec3(GetLocalToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    if (!parent_) {
        Vec3 d = glm::inverse(localRotation_) * (p - localPosition_);
        // An axis scaled to zero has no inverse, so it yields 0 instead of dividing by zero.
        return {localScale_.x != 0 ? d.x / localScale_.x : 0.0f, localScale_.y != 0 ? d.y / localScale_.y : 0.0f,
                localScale_.z != 0 ? d.z / localScale_.z : 0.0f};
    }
    return Vec3(GetWorldToLocalMatrix() * Vec4(p, 1.0f));
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
    // A local delta is turned by the object's rotation but not scaled, so its length stays the
    // same in world units.
    SetPosition(GetPosition() + (worldSpace ? delta : GetRotation() * delta));
}

void Transform::Rotate(Vec3 e, bool worldSpace) {
    Quat r = Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(r * GetRotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - GetPosition();
    // The limit is on the squared distance, so a target closer than about 1e-6 units gives no
    // usable direction and the rotation is kept.
    if (LengthSq(d) < 1e-12f) return;
    SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused too. A
    // null parent skips the loop and makes this a root.
    for (Transform* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("Transform::SetParent: refusing to make an object a child of its own descendant");
            return;
        }
    }
    // The world pose and activity must be read before the links change, because the getters go
    // through parent_.
    Vec3 wp = GetPosition();
    Quat wr = GetRotation();
    Vec3 ws = GetLossyScale();
    bool wasActive = object_->activeInHierarchy_;
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // parent_ is already the new parent, so these setters convert the old world pose into its
        // space.
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->GetLossyScale() : Vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is 0, the old world scale is taken as the local one.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Needed even when the pose setters ran: localScale_ was written directly, and without
    // worldPositionStays nothing has yet marked the world values stale.
    Touch();
    ReportStructureChange();
    // The flags of the whole subtree are updated first; the scene then gets one call for its top
    // object, and only if the activity really flipped.
    object_->RefreshActiveInHierarchy();
    bool nowActive = object_->activeInHierarchy_;
    if (wasActive != nowActive) object_->GetScene().OnHierarchyActiveChanged(*object_, nowActive);
}

Transform* Transform::Find(std::string_view path) const {
    // For "a/b/c" the head is "a" and the recursion gets "b/c". If a matching child lacks the rest
    // of the path, the search goes on to later siblings of the same name.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->object_->GetName() == head) {
            if (slash == std::string_view::npos) return c;
            if (Transform* t = c->Find(path.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}

Transform* Transform::GetRoot() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

uint64_t Transform::GetHierarchyVersion() const {
    uint64_t v = 0;
    for (const Transform* t = this; t; t = t->parent_) v += t->version_;
    return v;
}

// --- GameObject -------------------------------------------------------------------------------

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    // Both counts are adjusted while tag_ still holds the old tag and before the new one is moved
    // from.
    scene_->CountTag(tag_, -1);
    scene_->CountTag(tag, +1);
    tag_ = std::move(tag);
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    transform_.object_ = this;
    id_ = detail::ObjectSlots().Allocate(this);
}

GameObject::~GameObject() { detail::ObjectSlots().Release(id_); }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("GameObject::SetLayer: layer out of range 0..31 on '" + name_ + "'");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // A layer is not part of the pose, so Touch is not involved and the watcher has to be told
    // separately.
    transform_.ReportStructureChange();
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : transform_.children_) c->object_->SetLayerRecursively(layer);
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_.parent_;
    bool now = activeSelf_ && (!p || p->object_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below follows this flag, so it is unchanged too
    // Must be set before the recursion, since the children read their parent's flag.
    activeInHierarchy_ = now;
    for (Transform* c : transform_.children_) c->object_->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Under an inactive parent the effective activity stays false whichever way activeSelf_ goes,
    // so only the object's own flag is stored and the scene is not notified.
    bool parentActive = !transform_.parent_ || transform_.parent_->object_->activeInHierarchy_;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (parentActive) scene_->OnHierarchyActiveChanged(*this, active);
}

void GameObject::Attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    // The owner and id are set and ownership is taken before OnAttached, because hooks run from
    // there may already use them. The raw pointer stays valid when the vector grows, as only the
    // unique_ptrs move.
    raw->object_ = this;
    raw->id_ = detail::BehaviourSlots().Allocate(raw);
    behaviours_.push_back(std::move(b));
    scene_->OnAttached(*raw);
}

int GameObject::SendOperation(std::string_view name, const OpArg* arg) {
    int called = 0;
    static const OpArg kNone;
    // Index loop: an operation may add behaviours to this object.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        // Fetched anew on each pass, because an operation that adds a behaviour can reallocate the
        // vector. The size is re-read as well, so behaviours added on the way are also called if
        // they have the operation.
        Behaviour* b = behaviours_[i].get();
        if (const Operation* op = b->Operations().Find(name)) {
            op->fn(*b, arg ? *arg : kNone);
            ++called;
        }
    }
    return called;
}

}  // namespace vx
