/*
 * Forwards three button presses to the first-person controller, which Controller looks up and
 * keeps.
 */
#include "game/fps/FpsAimingButton.h"

#include "engine/core/Scene.h"
#include "game/fps/FpsController.h"

FpsController* FpsAimingButton::Controller() {
    // A failed search leaves the reference empty, so the next press searches again.
    if (!_FpsController) _FpsController = GetScene().FindObjectOfType<FpsController>();
    return _FpsController.Get();
}

void FpsAimingButton::PressAimingButton() {
    if (FpsController* c = Controller()) c->AimingButtonPressed();
}

void FpsAimingButton::PressChangeWeaponButton() {
    if (FpsController* c = Controller()) c->ChangeWeapon();
}

void FpsAimingButton::PressJumpButton() {
    if (FpsController* c = Controller()) c->Jumping();
}
