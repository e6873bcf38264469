// GameObject and Transform: a named scene object with a tag, a layer, an active flag, a place in
// the transform hierarchy and the behaviours attached to it. Objects are owned by their Scene;
// hold an ObjectRef (or Ref<T> for a behaviour) to refer to one across frames.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class Behaviour;
class Scene;
class GameObject;

// Position, rotation and scale relative to the parent, and the hierarchy links.
// World values are computed from the parent chain when first read after a change and kept until
// this transform or an ancestor changes (a change marks the whole subtree stale).
class Transform {
public:
    GameObject& GetGameObject() const { return *object_; }

    // --- local (relative to parent) ---
    Vec3 GetLocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
    Quat GetLocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); Touch(); }
    Vec3 GetLocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }
    Vec3 GetLocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Euler(e)); }

    // --- world ---
    Vec3 GetPosition() const;
    void SetPosition(Vec3 p);
    Quat GetRotation() const;
    void SetRotation(Quat q);
    Vec3 GetEulerAngles() const { return ToEuler(GetRotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 GetLossyScale() const;
    Mat4 GetLocalToWorldMatrix() const;
    // The same matrix by reference, refreshed first when stale; valid until this transform or
    // an ancestor changes. A pass reading many fresh transforms from several threads only reads.
    const Mat4& LocalToWorldMatrix() const {
        EnsureWorld();
        return worldMatrix_;
    }
    // Whether the cached world values are up to date (a read would not refresh them).
    bool IsWorldFresh() const { return !worldStale_; }
    Mat4 GetWorldToLocalMatrix() const;

    Vec3 GetForward() const { return GetRotation() * Vec3s::Forward; }
    Vec3 GetRight() const { return GetRotation() * Vec3s::Right; }
    Vec3 GetUp() const { return GetRotation() * Vec3s::Up; }
    void SetForward(Vec3 f) { SetRotation(LookRotation(f)); }

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return GetRotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(GetRotation()) * d; }
    void Translate(Vec3 delta, bool worldSpace = false);
    // Rotates by Euler degrees in local space (or world space).
    void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void LookAt(Vec3 target, Vec3 up = Vec3s::Up);

    // --- hierarchy ---
    Transform* GetParent() const { return parent_; }
    // Re-parents; keeps the world pose when worldPositionStays. Refuses cycles.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& GetChildren() const { return children_; }
    // Direct child by name, or a path "a/b/c"; nullptr when absent.
    Transform* Find(std::string_view path) const;
    Transform* GetRoot();
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;

    // Changes whenever this transform or any ancestor changes (for caches such as physics).
    uint64_t GetHierarchyVersion() const;

    // --- change flags for caches kept outside the transform (the renderer's) ---
    // A cache that derives values from many transforms takes a flag slot of the scene
    // (Scene::NewChangeSlot) and watches the transforms it depends on with it: every change of
    // this transform's local values raises `bits` in the slot; a re-parenting or a new layer of
    // its object raises kChangeStructure. One watcher per transform: watching again replaces.
    static constexpr uint8_t kChangeStructure = 0x80;
    void WatchChanges(uint32_t slot, uint8_t bits) {
        watchSlot_ = slot;
        watchBits_ = bits;
    }
    // The slot watching this transform (meaningful while WatchedBits() is not 0).
    uint32_t WatchSlot() const { return watchSlot_; }
    uint8_t WatchedBits() const { return watchBits_; }
    // Raises kChangeStructure in the watching slot (changes the transform cannot see itself,
    // such as its object's layer or a drawn mesh).
    void ReportStructureChange() const {
        if (watchBits_) RaiseWatch(kChangeStructure);
    }

private:
    friend class GameObject;
    friend class Scene;
    void Touch() {
        ++version_;
        if (watchBits_) RaiseWatch(watchBits_);
        if (!worldStale_) MarkWorldStale();
    }
    void RaiseWatch(uint8_t bits) const;
    // Marks this subtree's world values stale. A fresh transform always has fresh ancestors (a
    // refresh reads the parent's values first), so a stale one already has a stale subtree.
    void MarkWorldStale();
    void RefreshWorld() const;
    void EnsureWorld() const {
        if (worldStale_) RefreshWorld();
    }

    GameObject* object_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    uint64_t version_ = 1;
    // World values derived from the chain, valid while !worldStale_.
    mutable Mat4 worldMatrix_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldPosition_{0.0f};
    mutable Vec3 lossyScale_{1.0f};
    mutable bool worldStale_ = true;
    uint8_t watchBits_ = 0;   // raised in the scene's change slot watchSlot_ on a change
    uint32_t watchSlot_ = 0;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetTag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int GetLayer() const { return layer_; }
    void SetLayer(int layer);
    // Sets the layer of this object and all descendants.
    void SetLayerRecursively(int layer);

    // Activation: OnEnable/OnDisable reach every behaviour whose hierarchy activity changes.
    void SetActive(bool active);
    bool IsActiveSelf() const { return activeSelf_; }
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    Id GetId() const { return id_; }
    ObjectRef GetRef() const { return ObjectRef(this); }
    // True from Destroy until the end of the frame.
    bool IsBeingDestroyed() const { return destroying_; }

    // Adds a behaviour. Inside a template or scene build, Awake/OnEnable wait for the build's end;
    // otherwise they run now (when the object is active).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // First behaviour of type T (or derived) on this object, skipping destroyed ones.
    template <class T>
    T* GetComponent() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t) out.push_back(t);
        return out;
    }
    // Depth first, this object first. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.GetChildren())
            if (T* t = c->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->GetParent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& GetBehaviours() const { return behaviours_; }

    // Calls a named operation on every behaviour of this object that has it (animation events,
    // messages). Returns how many were called.
    int SendOperation(std::string_view name, const struct OpArg* arg = nullptr);

private:
    friend class Scene;
    friend class Behaviour;
    friend class Transform;
    GameObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Behaviour> b);
    // Recomputes the cached hierarchy activity here and, where it changed, below.
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !IsActiveInHierarchy()) return;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t) out.push_back(t);
        for (Transform* c : transform_.GetChildren()) c->GetGameObject().CollectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    Id id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ of this object and every ancestor
    bool destroying_ = false;
    bool lastHooksDone_ = false;
    bool keepAcrossLoads_ = false;
    size_t sceneIndex_ = 0;  // position in the scene's object array
    Transform transform_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace vx

// Behaviour must be complete wherever the component templates above are used.
#include "engine/core/Behaviour.h"
