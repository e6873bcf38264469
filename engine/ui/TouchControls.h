#pragma once
// The on-screen touch controls kit: an axis stick ("Joystick"), a look pad ("Touchpad") and
// a hold button ("fireBtn"). Each is a component on a UI object with a raycast-target
// graphic; each registers under its control name while enabled, so game code reads it by
// name, and each can be reset to rest (zero output, released).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <string>
#include <string_view>

namespace vx {

class RectTransform;

// Base of the controls: a name and a reset.
class TouchControl : public Behaviour {
public:
    std::string controlName;

    // Back to rest: no finger, zero output.
    virtual void ResetControl() = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

// A stick: while a finger holds it, its value is the finger's offset from the centre divided
// by movementRange, each axis clamped to [-1, 1]; released, it returns to zero.
class Joystick : public TouchControl {
public:
    Joystick() { controlName = "Joystick"; }
    float movementRange = 100.0f;  // canvas units for full deflection
    Ref<RectTransform> handle;     // moved with the finger when set

    Vec2 GetValue() const { return value_; }
    void ResetControl() override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent&) override {}
    void OnEndDrag(const PointerEvent&) override {}
    void OnPointerUp(const PointerEvent& e) override;

private:
    void Follow(Vec2 screen);
    Vec2 value_{0.0f};
    int finger_ = -2;
};

// A look pad: its value is the finger's movement in the current frame (canvas units times
// sensitivity), zero in frames without movement and after release.
class Touchpad : public TouchControl {
public:
    Touchpad() { controlName = "Touchpad"; }
    float sensitivity = 0.1f;

    Vec2 GetValue() const;
    void ResetControl() override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent&) override {}
    void OnEndDrag(const PointerEvent&) override {}
    void OnPointerUp(const PointerEvent& e) override;

private:
    Vec2 delta_{0.0f};
    Vec2 last_{0.0f};
    int64_t deltaFrame_ = -1;
    int finger_ = -2;
};

// A hold button: held from press to release.
class TouchButton : public TouchControl {
public:
    TouchButton() { controlName = "fireBtn"; }

    bool IsHeld() const { return held_; }
    // True in the frame the press began.
    bool WentDown() const;
    void ResetControl() override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    bool held_ = false;
    int64_t downFrame_ = -1;
};

// Reading the controls by name (the enabled control of that name registered last wins).
namespace TouchControls {
// Axis of a Joystick or Touchpad; zero when none is enabled under the name.
Vec2 GetAxis(std::string_view name);
// Whether the TouchButton of that name is held.
bool GetButton(std::string_view name);
bool GetButtonDown(std::string_view name);
// Resets the named control; false when none is enabled under the name.
bool Reset(std::string_view name);
// Resets every enabled control.
void ResetAll();
TouchControl* Find(std::string_view name);
}  // namespace TouchControls

}  // namespace vx
