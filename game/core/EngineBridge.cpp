#include "game/core/EngineBridge.h"

#include "engine/core/GameObject.h"

// Each service is used once its engine module is part of the build; until then the call
// reports that nothing happened.
#if __has_include("engine/input/Input.h")
#include "engine/input/Input.h"
#define VX_BRIDGE_INPUT 0
#endif

namespace bridge {

vx::Vec2 PointerPosition() { return vx::Vec2(0.0f); }

bool PrimaryPointerReleased() { return false; }

bool EscapeDown() { return false; }

bool RaycastFromCamera(const vx::Ref<vx::Camera>&, vx::Vec2, float, vx::Vec3&) { return false; }

void SetCameraEnabled(const vx::Ref<vx::Camera>&, bool) {}

void SetText(const vx::Ref<vx::Text>&, const std::string&) {}

void SetOpacity(const vx::Ref<vx::CanvasGroup>&, float) {}

void SetLineVisible(const vx::Ref<vx::LineRenderer>&, bool) {}

void SetLinePoint(const vx::Ref<vx::LineRenderer>&, int, vx::Vec3) {}

void SetObjectActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace bridge
