/*
 * Wraps engine services in free functions for the game core. Which engine headers exist decides at
 * build time between the real call and a fallback that returns zero or false, or does nothing. At
 * run time each call resolves its handle afresh and skips one that yields null, so no pointer is
 * held between calls.
 */
#include "game/core/EngineBridge.h"

#include "engine/core/GameObject.h"

// Each service is used once its engine module is part of the build; until then the call
// reports that nothing happened.
#if __has_include("engine/input/Input.h")
#include "engine/input/Input.h"
#define VX_BRIDGE_INPUT 1
#endif
#if __has_include("engine/render/Camera.h") && __has_include("engine/physics/Physics.h")
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
// Needs both headers, as the ray comes from the camera and the hit from physics. SetCameraEnabled
// shares this switch, so it too does nothing without the physics header.
#define VX_BRIDGE_RAYS 1
#endif
#if __has_include("engine/ui/Graphic.h") && __has_include("engine/ui/RectTransform.h")
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#define VX_BRIDGE_UI 1
#endif
#if __has_include("engine/render/LineRenderer.h")
#include "engine/render/LineRenderer.h"
#define VX_BRIDGE_LINES 1
#endif

namespace bridge {

vx::Vec2 PointerPosition() {
#ifdef VX_BRIDGE_INPUT
    const vx::Vec3 p = vx::Input::mousePosition();
    // Drops z, which has no meaning for a screen position.
    return vx::Vec2(p.x, p.y);
#else
    return vx::Vec2(0.0f);
#endif
}

bool PrimaryPointerReleased() {
#ifdef VX_BRIDGE_INPUT
    // The first touch also drives button 0, so this covers touches too.
    return vx::Input::GetMouseButtonUp(0);
#else
    return false;
#endif
}

bool EscapeDown() {
#ifdef VX_BRIDGE_INPUT
    return vx::Input::GetKeyDown(vx::Key::Escape);
#else
    return false;
#endif
}

bool RaycastFromCamera(const vx::Ref<vx::Camera>& camera, vx::Vec2 screenPoint, float maxDistance,
                       vx::Vec3& hitPoint) {
#ifdef VX_BRIDGE_RAYS
    const vx::Camera* cam = camera.Get();
    if (cam == nullptr) return false;
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(cam->ScreenPointToRay(screenPoint), maxDistance, vx::kDefaultRaycastLayers, &hit))
        return false;
    // Written only on a hit; after a false return the caller's value is unchanged.
    hitPoint = hit.point;
    return true;
#else
    (void)camera, (void)screenPoint, (void)maxDistance, (void)hitPoint;
    return false;
#endif
}

void SetCameraEnabled(const vx::Ref<vx::Camera>& camera, bool enabled) {
#ifdef VX_BRIDGE_RAYS
    if (vx::Camera* cam = camera.Get()) cam->SetEnabled(enabled);
#else
    (void)camera, (void)enabled;
#endif
}

void SetText(const vx::Ref<vx::Text>& text, const std::string& value) {
#ifdef VX_BRIDGE_UI
    if (vx::Text* t = text.Get()) t->text = value;
#else
    (void)text, (void)value;
#endif
}

void SetOpacity(const vx::Ref<vx::CanvasGroup>& panel, float alpha) {
#ifdef VX_BRIDGE_UI
    if (vx::CanvasGroup* g = panel.Get()) g->alpha = alpha;
#else
    (void)panel, (void)alpha;
#endif
}

void SetLineVisible(const vx::Ref<vx::LineRenderer>& line, bool visible) {
#ifdef VX_BRIDGE_LINES
    if (vx::LineRenderer* l = line.Get()) l->visible = visible;
#else
    (void)line, (void)visible;
#endif
}

void SetLinePoint(const vx::Ref<vx::LineRenderer>& line, int index, vx::Vec3 point) {
#ifdef VX_BRIDGE_LINES
    vx::LineRenderer* l = line.Get();
    if (l == nullptr) return;
    // Index 0 sets the start; any other index, not just 1, sets the end.
    if (index == 0) l->start = point;
    else l->end = point;
#else
    (void)line, (void)index, (void)point;
#endif
}

void SetObjectActive(const vx::ObjectRef& object, bool active) {
    // Needs no build switch, because GameObject.h is included unconditionally above.
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace bridge
