/*
 * Records the strategy camera's offset from the character once, then reapplies it after each
 * frame's updates. The offset is in world space, so turning the character does not swing the
 * camera around it.
 */
#include "game/fps/CamFpsHandsFollow.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"

void CamFpsHandsFollow::Awake() {
    GameController* hub = GameController::_I.Get();
    const ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    if (modes) _RTScamera = modes->_RtsCamera;
    if (const vx::Camera* rts = _RTScamera.Get())
        _Distance = rts->GetTransform().GetPosition() - GetTransform().GetPosition();
}

void CamFpsHandsFollow::LateUpdate() {
    if (vx::Camera* rts = _RTScamera.Get()) rts->GetTransform().SetPosition(GetTransform().GetPosition() + _Distance);
}
