/*
 * Turns the figure with the pointer's horizontal movement. OnPointerDown sets the grab flag;
 * Update reads it each frame and clears it on release.
 */
#include "game/frontend/MenuCharacterRotate.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"

void MenuCharacterRotate::Start() {
    if (auto* capsule = GetComponent<vx::CapsuleCollider>()) {
        capsule->SetEnabled(false);
        capsule->SetEnabled(true);
    }
}

void MenuCharacterRotate::OnPointerDown(const vx::PointerEvent& e) {
    if (e.button == 0) _Nakliklej = true;
}

void MenuCharacterRotate::Update() {
    if (vx::Input::GetMouseButtonUp(0)) {
        _Nakliklej = false;
        return;
    }
    // The press itself does not turn: a finger landing moves the pointer in one jump.
    if (!_Nakliklej || !vx::Input::GetMouseButton(0) || vx::Input::GetMouseButtonDown(0)) return;
    // The factor pi/180 only scales the speed, as Rotate takes degrees: at rotSpeed 600, a Mouse X
    // of 1 turns the figure by about -10.5 degrees.
    const float degrees = -(vx::Input::GetAxis("Mouse X") * rotSpeed * vx::kPi / 180.0f);
    if (degrees != 0.0f) GetTransform().Rotate({0.0f, degrees, 0.0f});
}
