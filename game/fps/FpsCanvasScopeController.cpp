/*
 * Switches the screen between normal and spyglass view and runs the wound flash. A hit sets the
 * overlay's opacity to full and Update lowers it from there, so a new hit restarts the fade.
 */
#include "game/fps/FpsCanvasScopeController.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

vx::CanvasGroup* FpsCanvasScopeController::WoundGroup() {
    if (!_WoundGroup)
        if (vx::GameObject* wound = _WoundEffect.Get()) _WoundGroup = wound->GetComponent<vx::CanvasGroup>();
    return _WoundGroup.Get();
}

void FpsCanvasScopeController::Start() { WoundGroup(); }

void FpsCanvasScopeController::Update() {
    vx::CanvasGroup* group = WoundGroup();
    // Clamped at zero; a full flash takes 1 / 0.15, about 6.7 seconds, to vanish.
    if (group && group->alpha > 0.0f) group->alpha = std::max(0.0f, group->alpha - kWoundFade * vx::Time::DeltaTime());
}

void FpsCanvasScopeController::ShowHitVisual() {
    if (vx::CanvasGroup* group = WoundGroup()) group->alpha = 1.0f;
}

// Being const, it cannot store the group as WoundGroup does, so it looks it up locally.
float FpsCanvasScopeController::GetWoundOpacity() const {
    const vx::CanvasGroup* group = _WoundGroup.Get();
    if (!group)
        if (const vx::GameObject* wound = _WoundEffect.Get()) group = wound->GetComponent<vx::CanvasGroup>();
    return group ? group->alpha : 0.0f;
}

void FpsCanvasScopeController::SetWeaponCameraEnabled(bool enabled) {
    // Tagged objects without a camera are passed over, and the search ends at the first camera
    // found.
    for (vx::GameObject* o : GetScene().FindGameObjectsWithTag("WeaponCamera"))
        if (vx::Camera* camera = o->GetComponent<vx::Camera>()) {
            camera->SetEnabled(enabled);
            return;
        }
}

void FpsCanvasScopeController::Scope() {
    for (const vx::ObjectRef& ref : _ObjectsToDisableWhenScoped)
        if (vx::GameObject* o = ref.Get()) o->SetActive(false);
    if (vx::GameObject* scope = _Scope.Get()) scope->SetActive(true);
    SetWeaponCameraEnabled(false);
}

void FpsCanvasScopeController::Unscope() {
    // Switches on each listed object, whatever its state was before Scope.
    for (const vx::ObjectRef& ref : _ObjectsToDisableWhenScoped)
        if (vx::GameObject* o = ref.Get()) o->SetActive(true);
    if (vx::GameObject* scope = _Scope.Get()) scope->SetActive(false);
    SetWeaponCameraEnabled(true);
}
