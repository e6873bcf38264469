#pragma once
// FpsAimingButton: on the first-person screen's aim, change-weapon and jump buttons. The
// character is made at run time, so the buttons find the scene's first-person controller when
// first pressed; without one in the scene a press does nothing.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class FpsController;

class FpsAimingButton : public vx::Behaviour {
    VX_OPERATIONS(FpsAimingButton, vx::Behaviour, VX_OP(PressAimingButton), VX_OP(PressChangeWeaponButton),
                  VX_OP(PressJumpButton))
public:
    vx::Ref<FpsController> _FpsController;  // found in the scene when empty

    // The aim toggle of the controller.
    void PressAimingButton();
    // The controller's weapon change.
    void PressChangeWeaponButton();
    // The controller's jump.
    void PressJumpButton();

private:
    FpsController* Controller();
};
