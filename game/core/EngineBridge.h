#pragma once
// Small calls of the game core into engine services (input, cameras, physics rays, UI texts
// and panels, world lines). Each one does nothing (or reports "nothing happened") when its
// target is missing, so callers need no checks of their own.

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <string>

namespace vx {
class Camera;
class Text;
class CanvasGroup;
class LineRenderer;
}  // namespace vx

namespace bridge {

// Pointer position in pixels, origin bottom-left.
vx::Vec2 PointerPosition();
// True in the frame the primary pointer button (or the first touch) was released.
bool PrimaryPointerReleased();
// True in the frame the Escape key went down.
bool EscapeDown();

// Casts a ray from the camera through a screen point; on a hit within maxDistance stores the
// hit point and returns true. A missing camera hits nothing.
bool RaycastFromCamera(const vx::Ref<vx::Camera>& camera, vx::Vec2 screenPoint, float maxDistance,
                       vx::Vec3& hitPoint);
void SetCameraEnabled(const vx::Ref<vx::Camera>& camera, bool enabled);

void SetText(const vx::Ref<vx::Text>& text, const std::string& value);
void SetOpacity(const vx::Ref<vx::CanvasGroup>& panel, float alpha);

void SetLineVisible(const vx::Ref<vx::LineRenderer>& line, bool visible);
void SetLinePoint(const vx::Ref<vx::LineRenderer>& line, int index, vx::Vec3 point);

// Shows or hides a scene object (canvases, banners, menus); an empty reference is skipped.
void SetObjectActive(const vx::ObjectRef& object, bool active);

}  // namespace bridge
