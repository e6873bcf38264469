#pragma once
// CamFpsHandsFollow: on the first-person character. The strategy camera, switched off while
// first person lasts, travels along at the offset it had when the character was made, so it is
// over the character's place when the player leaves first person.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace vx {
class Camera;
}

class CamFpsHandsFollow : public vx::Behaviour {
public:
    vx::Ref<vx::Camera> _RTScamera;  // the mode manager's strategy camera
    vx::Vec3 _Distance{0.0f};        // strategy camera position minus the character's

    void Awake() override;
    void LateUpdate() override;
};
