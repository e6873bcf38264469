/*
 * Keeps the enabled on-screen controls in one process-wide list, stores what the pointer hooks
 * report, and lets game code poll the result by control name. The hooks are called by UiSystem,
 * and a control holds its own state between them. A finger_ of -2 means unheld, since UiSystem
 * uses -1 for the mouse and finger ids for touches. Per-frame values carry the frame they were
 * made in and lapse when read in a later one, so no update step clears them.
 */
#include "engine/ui/TouchControls.h"

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace vx {
namespace {

// Built on first use. The pointers are not owned, so a control has to leave the list before it
// dies.
std::vector<TouchControl*>& Registry() {
    static std::vector<TouchControl*> controls;
    return controls;
}

int64_t FrameOf(const Behaviour& b) { return b.GetScene().GetTime().frameCount; }

}  // namespace

// ---- TouchControl -----------------------------------------------------------------------------

void TouchControl::OnEnable() {
    if (registered_) return;
    Registry().push_back(this);
    registered_ = true;
}

void TouchControl::OnDisable() {
    // Runs before the registered_ test, so a held finger or button is dropped even when the
    // control is not in the list.
    ResetControl();
    if (!registered_) return;
    std::erase(Registry(), this);
    registered_ = false;
}

void TouchControl::OnDestroy() { TouchControl::OnDisable(); }

// ---- Joystick ---------------------------------------------------------------------------------

void Joystick::ResetControl() {
    value_ = Vec2(0.0f);
    finger_ = -2;
    if (RectTransform* h = handle.Get()) h->anchoredPosition = Vec2(0.0f);
}

void Joystick::Follow(Vec2 screen) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // The range in pixels, with floors that keep the division finite. With movementRange 100 and a
    // pixel scale of 0.5, full deflection takes 50 pixels: a finger 25 pixels right of the centre
    // gives x = 0.5, and the handle moves 50 canvas units.
    float range = std::max(movementRange, 1e-3f) * std::max(rt->GetPixelScale().x, 1e-4f);
    Vec2 off = (screen - rt->GetScreenCenter()) / range;
    value_ = glm::clamp(off, Vec2(-1.0f), Vec2(1.0f));
    if (RectTransform* h = handle.Get()) h->anchoredPosition = value_ * movementRange;
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    if (finger_ != -2) return;  // one finger at a time
    finger_ = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEvent& e) {
    if (e.pointerId == finger_) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId == finger_) ResetControl();
}

// ---- Touchpad ---------------------------------------------------------------------------------

Vec2 Touchpad::GetValue() const { return deltaFrame_ == FrameOf(*this) ? delta_ : Vec2(0.0f); }

void Touchpad::ResetControl() {
    delta_ = Vec2(0.0f);
    deltaFrame_ = -1;
    finger_ = -2;
}

void Touchpad::OnPointerDown(const PointerEvent& e) {
    if (finger_ != -2) return;
    finger_ = e.pointerId;
    last_ = e.position;
}

void Touchpad::OnDrag(const PointerEvent& e) {
    if (e.pointerId != finger_) return;
    auto* rt = GetComponent<RectTransform>();
    float scale = rt ? std::max(rt->GetPixelScale().x, 1e-4f) : 1.0f;
    Vec2 d = (e.position - last_) / scale * sensitivity;
    last_ = e.position;
    // Several moves in one frame add up.
    int64_t frame = FrameOf(*this);
    // A sum from an earlier frame is dropped, not extended. At sensitivity 0.1 and scale 1, moves
    // of 10 and 5 pixels within one frame give 1.5.
    delta_ = (deltaFrame_ == frame ? delta_ : Vec2(0.0f)) + d;
    deltaFrame_ = frame;
}

void Touchpad::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId == finger_) ResetControl();
}

// ---- TouchButton ------------------------------------------------------------------------------

bool TouchButton::WentDown() const { return held_ && downFrame_ == FrameOf(*this); }

void TouchButton::ResetControl() {
    held_ = false;
    downFrame_ = -1;
}

void TouchButton::OnPointerDown(const PointerEvent&) {
    held_ = true;
    downFrame_ = FrameOf(*this);
}

void TouchButton::OnPointerUp(const PointerEvent&) { held_ = false; }

// ---- lookup by name ---------------------------------------------------------------------------

namespace TouchControls {

TouchControl* Find(std::string_view name) {
    auto& r = Registry();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if ((*it)->controlName == name) return *it;
    return nullptr;
}

Vec2 GetAxis(std::string_view name) {
    TouchControl* c = Find(name);
    // Find can return null or another kind of control; dynamic_cast yields null for both, so the
    // lookup falls through to zero.
    if (auto* j = dynamic_cast<Joystick*>(c)) return j->GetValue();
    if (auto* t = dynamic_cast<Touchpad*>(c)) return t->GetValue();
    return Vec2(0.0f);
}

bool GetButton(std::string_view name) {
    auto* b = dynamic_cast<TouchButton*>(Find(name));
    return b && b->IsHeld();
}

bool GetButtonDown(std::string_view name) {
    auto* b = dynamic_cast<TouchButton*>(Find(name));
    return b && b->WentDown();
}

bool Reset(std::string_view name) {
    TouchControl* c = Find(name);
    if (!c) return false;
    c->ResetControl();
    return true;
}

void ResetAll() {
    for (TouchControl* c : Registry()) c->ResetControl();
}

}  // namespace TouchControls
}  // namespace vx
