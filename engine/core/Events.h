// Data handed to pointer hooks. Physics hook arguments (Collider, Collision) are defined by
// engine/physics.
#pragma once

#include "engine/math/Math.h"

namespace vx {

class GameObject;
class Collider;
struct Collision;

struct PointerEvent {
    Vec2 position{0.0f};       // pixels, origin bottom-left
    Vec2 delta{0.0f};          // pixels moved since the last event
    Vec2 pressPosition{0.0f};  // where the press began
    int button = 0;            // 0 primary, 1 secondary, 2 middle
    int pointerId = -1;        // touch finger id, or -1 for the mouse
    int clickCount = 1;        // 2 for a double press
    Vec3 worldPosition{0.0f};  // hit point when the event came through a physics ray
    GameObject* target = nullptr;
};

}  // namespace vx
