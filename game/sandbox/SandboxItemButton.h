#pragma once
// SandboxItemButton: a catalogue button. Pressing it (the pointer going down, not the click)
// starts the placement drag of its entry, so one press-drag-release places an object.

#include "engine/core/Behaviour.h"

struct SandboxItem;
class SandboxController;

class SandboxItemButton : public vx::Behaviour {
public:
    const SandboxItem* _SandboxItem = nullptr;       // the entry (authored)
    vx::Ref<SandboxController> _SandboxController;   // the scene's controller (authored)

    void OnPointerDown(const vx::PointerEvent& e) override;
};
