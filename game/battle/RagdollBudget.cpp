/*
 * Grants ragdoll places by count alone up to six, then by distance to the camera up to twelve.
 */
#include "game/battle/RagdollBudget.h"

#include "engine/render/Camera.h"

bool RagdollBudget::TryTake(vx::Vec3 at) {
    if (falling_ >= kMaxFalling) return false;
    if (falling_ >= kMaxFalling / 2) {
        const vx::Camera* camera = vx::Camera::Main();
        // With no main camera in this scene, distance refuses nobody.
        if (camera && &camera->GetScene() == &GetScene() &&
            vx::Length(camera->GetTransform().GetPosition() - at) > kNearCamera)
            return false;
    }
    ++falling_;
    return true;
}
