/*
 * Turns by rate times frame time: 90 degrees per second at 0.02 s gives 1.8.
 */
#include "game/cameras/RotateObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void RotateObject::Update() {
    if (_RotateAngles == vx::Vec3(0.0f)) return;
    GetTransform().Rotate(_RotateAngles * vx::Time::DeltaTime(), false);
}
