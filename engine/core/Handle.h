// Checked handles: a small id (index + generation) that reads as empty once its target is gone.
//
// - Index 0 is never used, so a zero id is null.
// - A freed slot bumps its generation, so an old id fails validation instead of dangling.
// - Lookups are O(1); ids are valid across scene loads for objects kept alive.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class GameObject;
class Behaviour;

struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    bool operator==(const Id&) const = default;
};

namespace detail {
class SlotTable {
public:
    Id Allocate(void* ptr);
    void Release(Id id);
    void* Get(Id id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.ptr : nullptr;
    }

private:
    struct Slot {
        void* ptr = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_{Slot{}};  // slot 0 reserved for null
    std::vector<uint32_t> free_;
};
SlotTable& ObjectSlots();
SlotTable& BehaviourSlots();
}  // namespace detail

// A checked reference to a scene object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const GameObject* object);
    GameObject* Get() const { return static_cast<GameObject*>(detail::ObjectSlots().Get(id_)); }
    GameObject* operator->() const { return Get(); }
    GameObject& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
    bool operator==(const GameObject* o) const { return Get() == o; }
    Id GetId() const { return id_; }
    void Reset() { id_ = {}; }

private:
    Id id_;
};

// A checked reference to a behaviour of type T (T derives from Behaviour).
// T may be incomplete where the Ref is only declared; it must be complete where it is used.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    template <class U>
    Ref(const Ref<U>& other) { Set(other.Get()); }
    T* Get() const { return static_cast<T*>(static_cast<Behaviour*>(detail::BehaviourSlots().Get(id_))); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* o) const { return Get() == o; }
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    Id GetId() const { return id_; }
    void Reset() { id_ = {}; }

private:
    void Set(T* target);
    Id id_;
};

}  // namespace vx
