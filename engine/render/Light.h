#pragma once
// Light: the scene's sun, a directional light shining along its object's forward (+Z) axis.
// The first enabled Light of a scene overrides RenderSettings' sun direction, colour and
// intensity; without one those settings apply.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace vx {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;

    // Direction the light travels (the object's forward).
    Vec3 GetDirection() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vx
