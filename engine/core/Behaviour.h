// Behaviour: the base of every component attached to a scene object.
//
// Lifecycle (see Scene.h for the frame order):
// - Awake once, when the object is first active after creation (after its template or scene
//   builder finished), then OnEnable; Start once before the behaviour's first Update.
// - FixedUpdate each physics step, Update each frame, LateUpdate after every Update.
// - OnDisable when deactivated; OnDestroy at the end of the frame in which it was destroyed.
// - A behaviour that does not override Update/FixedUpdate/LateUpdate costs nothing per frame:
//   the scene drops it from that hook's list after the first call.
// Scheduled operations (Invoke) run in scaled time, whether or not the behaviour is enabled,
// and end with the behaviour.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Handle.h"
#include "engine/core/Operations.h"

#include <cstdint>
#include <string_view>

namespace vx {

class GameObject;
class Transform;
class Scene;

class Behaviour {
public:
    Behaviour();
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    GameObject& GetGameObject() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Id GetId() const { return id_; }

    bool IsEnabled() const { return enabled_; }
    // Enabling calls OnEnable (and Start before the next Update); disabling calls OnDisable.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // True from Destroy until the end of the frame.
    bool IsBeingDestroyed() const { return destroying_; }

    // --- named operations and the scheduler --------------------------------------------------
    static const OperationTable& StaticOperations();
    virtual const OperationTable& Operations() const { return StaticOperations(); }
    bool HasOperation(std::string_view name) const { return Operations().Find(name) != nullptr; }
    // Calls a named operation now; false (and a log line) when the class has no such operation.
    bool CallOperation(std::string_view name, const OpArg& arg = {});
    // Runs the named operation after `delay` seconds of scaled time.
    void Invoke(std::string_view name, float delay);
    // Runs the named operation after `delay`, then every `period` seconds of scaled time.
    void InvokeRepeating(std::string_view name, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;

    // --- hooks (called by the scene) ------------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { unusedHooks_ |= kHookFixed; }
    virtual void Update() { unusedHooks_ |= kHookUpdate; }
    virtual void LateUpdate() { unusedHooks_ |= kHookLate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The default pointer hooks only raise pointerHookUnhandled_, so the event system can tell
    // whether an object handles an event (then it stops) or lets it bubble to its parent.
    virtual void OnPointerDown(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnPointerUp(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnPointerClick(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnPointerEnter(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnPointerExit(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnBeginDrag(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnDrag(const PointerEvent&) { pointerHookUnhandled_ = true; }
    virtual void OnEndDrag(const PointerEvent&) { pointerHookUnhandled_ = true; }
    static inline bool pointerHookUnhandled_ = false;

    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

private:
    friend class Scene;
    friend class GameObject;
    enum : uint8_t { kHookFixed = 1, kHookUpdate = 2, kHookLate = 4, kAllHooks = 7 };

    GameObject* object_ = nullptr;
    Id id_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroying_ = false;
    bool lastHooksDone_ = false;  // OnDisable/OnDestroy delivered
    uint8_t unusedHooks_ = 0;
    uint8_t listedHooks_ = 0;
};

template <class T>
void Ref<T>::Set(T* target) {
    id_ = target ? static_cast<const Behaviour*>(target)->GetId() : Id{};
}

}  // namespace vx

#include "engine/core/GameObject.h"

namespace vx {
template <class T>
T* Behaviour::GetComponent() const {
    return object_->template GetComponent<T>();
}
}  // namespace vx
