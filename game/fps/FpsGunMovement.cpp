/*
 * Start records the model's tilt relative to the camera, and LateUpdate smooths twice towards the
 * camera's rotation with that tilt.
 */
#include "game/fps/FpsGunMovement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void FpsGunMovement::Start() {
    _LocalRot = GetTransform().GetLocalRotation();
    const vx::GameObject* camera = _Camera.Get();
    _CurrentRot = camera ? camera->GetTransform().GetRotation() * _LocalRot : GetTransform().GetRotation();
    GetTransform().SetRotation(_CurrentRot);
}

void FpsGunMovement::LateUpdate() {
    const vx::GameObject* camera = _Camera.Get();
    if (!camera) return;
    vx::Transform& model = GetTransform();
    // This share is per frame, while the next step's depends on frame time: 0.1 at 0.02 s.
    _CurrentRot = vx::Nlerp(_CurrentRot, camera->GetTransform().GetRotation() * _LocalRot, _Speed * 0.02f);
    model.SetRotation(vx::Nlerp(model.GetRotation(), _CurrentRot, vx::Time::DeltaTime() * 5.0f));
}
