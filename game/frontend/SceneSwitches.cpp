/*
 * Small components that switch or destroy objects when they start, or after a delay.
 */
#include "game/frontend/SceneSwitches.h"

#include "engine/core/Scene.h"

namespace {
void SetActive(const vx::ObjectRef& ref, bool active) {
    if (vx::GameObject* o = ref.Get()) o->SetActive(active);
}
}  // namespace

void ActivateObject::Start() { SetActive(_Object, true); }

void ActivateOnStart::Start() {
    for (const vx::ObjectRef& o : _ObjectsToActivate) SetActive(o, true);
    // Runs second, so an object in both lists ends up inactive.
    for (const vx::ObjectRef& o : _ObjectsToDeactivate) SetActive(o, false);
}

void DeactivateObject::Start() {
    SetActive(_Object, false);
    // Removes only this component; its game object stays.
    GetScene().Destroy(this);
}

void DestroyObject::Start() { Invoke("DestroyNow", _Time); }

void DestroyObject::DestroyNow() {
    // Something else may have begun destroying the object during the delay.
    if (!GetGameObject().IsBeingDestroyed()) GetScene().Destroy(&GetGameObject());
}
