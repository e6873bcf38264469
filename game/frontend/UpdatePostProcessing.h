#pragma once
// UpdatePostProcessing: switches its camera's post-processing (bloom) by the graphics quality:
// off below quality 3; from quality 3 on, with the bloom tinted by the level's colour
// (_LevelBloomColor of the scene's level setup; a scene without one keeps the camera's tint).
// It updates itself whenever it is activated, and the options update every instance when the
// quality changes.

#include "engine/core/Behaviour.h"

namespace vx {
class Camera;
}

class UpdatePostProcessing : public vx::Behaviour {
public:
    vx::Ref<vx::Camera> _Camera;  // the camera with the effect; this object's camera when left empty

    // Quality level from which the effect runs.
    static constexpr int kFirstQualityWithEffect = 3;

    void UpdatePostProcesses();

    void OnEnable() override;
};
