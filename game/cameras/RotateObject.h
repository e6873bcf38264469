#pragma once
// RotateObject: spins its object at a constant rate about its own axes.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

class RotateObject : public vx::Behaviour {
public:
    vx::Vec3 _RotateAngles{0.0f};  // degrees per second about the own X, Y and Z axes (authored)

    void Update() override;
};
