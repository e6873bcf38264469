#pragma once
// SandboxSelector: finds the placed scenery object under the pointer in every frame in which the
// primary button goes down, through a ray from the strategy camera against the clickable layers,
// and hands the press to its Item. Presses over the on-screen controls are left to them.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class Camera;
}

class SandboxSelector : public vx::Behaviour {
public:
    vx::Ref<vx::Camera> _RtsCamera;  // the strategy camera
    uint32_t _ClickableLayers = 0;   // layers of placed scenery (authored)
    int32_t _Counter = 0;            // numbers the log lines of hits

    static constexpr float kRayLength = 500.0f;

    void TrySelectSandboxObject();
    void Update() override;
};
