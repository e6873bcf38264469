#include "game/battle/BattleServices.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/battle/ModeManager.h"
#include "game/core/EngineBridge.h"
#include "game/core/GameController.h"

namespace battle {

GameController* Hub() { return GameController::_I.Get(); }

GlobalEnums::GameMode CurrentMode() {
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    return modes ? modes->_GameMode : GlobalEnums::GameMode::Strategy;
}

bool IsSandboxScene() {
    GameController* hub = Hub();
    return hub && hub->IsSandboxScene();
}

bool IsPaused() { return vx::Time::TimeScale() == 0.0f; }

void Spawn(const vx::Template& tmpl, vx::Vec3 position, vx::Quat rotation) {
    if (!tmpl.IsSet() || !vx::Scene::Current()) return;
    vx::Instantiate(tmpl, position, rotation);
}

// The strategy camera is a screen of its own (CameraControls); scenes built so far carry only
// its placeholder object, so the camera never holds a target and always lets the player act.
bool CameraControl() { return true; }
void SetCameraControl(bool) {}
bool CameraHasTarget() { return false; }
void CameraFollowSoldier(Soldier&) {}

bool PointerRay(float maxDistance, vx::GameObject*& hitObject, vx::Vec3& hitPoint) {
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    if (!modes || modes->_RtsCamera.GetId().IsNull()) return false;
    vx::Vec3 point{0.0f};
    if (!bridge::RaycastFromCamera(modes->_RtsCamera, bridge::PointerPosition(), maxDistance, point)) return false;
    // The bridge reports the point; find the object there with a short ray down onto it.
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(point + vx::Vec3(0.0f, 0.05f, 0.0f), vx::Vec3(0.0f, -1.0f, 0.0f), 0.1f,
                              vx::kDefaultRaycastLayers, &hit))
        return false;
    hitObject = hit.gameObject;
    hitPoint = point;
    return hitObject != nullptr;
}

bool PointerReleasedThisFrame() { return bridge::PrimaryPointerReleased(); }

// Scene flow fades and the tutorial belong to their own screens; battle scenes without them
// skip these calls.
void StartFadeCycle() {}
void ReportTutorialStep(int) {}

}  // namespace battle
