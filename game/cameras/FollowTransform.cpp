/*
 * Snaps to the target's position on every Update, with no offset or smoothing; with no target the
 * object stays put.
 */
#include "game/cameras/FollowTransform.h"

#include "engine/core/GameObject.h"

void FollowTransform::Update() {
    const vx::GameObject* target = targetTransform.Get();
    if (!target) return;
    vx::Transform& me = GetTransform();
    me.SetPosition(target->GetTransform().GetPosition());
    if (faceForward) me.SetForward(target->GetTransform().GetForward());
}
