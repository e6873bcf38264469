/*
 * Passes a press of button 0 to the controller, provided both entry and controller are set.
 */
#include "game/sandbox/SandboxItemButton.h"

#include "game/sandbox/SandboxController.h"

void SandboxItemButton::OnPointerDown(const vx::PointerEvent& e) {
    if (e.button != 0 || _SandboxItem == nullptr) return;
    if (SandboxController* controller = _SandboxController.Get()) controller->PressCreateSandboxItem(*_SandboxItem);
}
