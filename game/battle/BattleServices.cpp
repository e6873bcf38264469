/*
 * Free functions through which battle code reaches the mode manager, strategy camera, scene flow
 * and tutorial. Those lookups start from the current hub on each call and cache nothing, so they
 * follow a change of hub. Pausing, spawning and pointer release do not go through the hub.
 */
#include "game/battle/BattleServices.h"

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/EngineBridge.h"
#include "game/core/GameController.h"
#include "game/core/HubServices.h"
#include "game/core/ScenesController.h"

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

// The comparison is exact: a battle slowed to 0.25 is not paused.
bool IsPaused() { return vx::Time::TimeScale() == 0.0f; }

// The copy is not returned, so a caller cannot move or stop it afterwards.
void Spawn(const vx::Template& tmpl, vx::Vec3 position, vx::Quat rotation) {
    if (!tmpl.IsSet() || !vx::Scene::Current()) return;
    vx::Instantiate(tmpl, position, rotation);
}

// The hub's strategy camera (CameraControls); a scene without one always lets the player act
// and never flies to a soldier.
namespace {
CameraControls* StrategyCamera() {
    GameController* hub = Hub();
    return hub ? hub->_CameraControls.Get() : nullptr;
}
}  // namespace

bool CameraControl() {
    CameraControls* c = StrategyCamera();
    return c ? c->_Control : true;
}
// Without a camera the value is dropped, so CameraControl() still returns true after a call with
// false.
void SetCameraControl(bool control) {
    if (CameraControls* c = StrategyCamera()) c->_Control = control;
}
bool CameraHasTarget() {
    CameraControls* c = StrategyCamera();
    return c && c->_HasTarget;
}
void CameraFollowSoldier(Soldier& soldier) {
    if (CameraControls* c = StrategyCamera()) c->SetSoldierTarget(soldier.GetTransform());
}

// The ray comes from the mode manager's _RtsCamera, not from CameraControls. Both output
// parameters are written only on success; after false they hold whatever the caller put there.
bool PointerRay(float maxDistance, vx::GameObject*& hitObject, vx::Vec3& hitPoint) {
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    vx::Camera* camera = modes ? modes->_RtsCamera.Get() : nullptr;
    if (!camera) return false;
    const vx::Ray ray = camera->ScreenPointToRay(bridge::PointerPosition());
    // Soldiers are pressed and hit through their capsules, never through their body parts.
    uint32_t mask = vx::kDefaultRaycastLayers;
    // A negative index means the layer does not exist, and shifting by it would be undefined. For
    // index 9 this clears bit 9 and leaves the other layers hittable.
    if (const int parts = vx::Layers::NameToLayer("BodyPart"); parts >= 0) mask &= ~(1u << parts);
    vx::RaycastHit hit;
    // Trigger colliders are ignored, and a hit that carries no game object counts as a miss.
    if (!vx::Physics::Raycast(ray, maxDistance, mask, &hit, vx::QueryTriggers::Ignore) ||
        !hit.gameObject)
        return false;
    hitObject = hit.gameObject;
    hitPoint = hit.point;
    return true;
}

bool PointerReleasedThisFrame() { return bridge::PrimaryPointerReleased(); }

// Scene flow fades and the tutorial belong to their own screens; battle scenes without them
// skip these calls.
void StartFadeCycle() {
    GameController* hub = Hub();
    if (ScenesController* flow = hub ? hub->_ScenesController.Get() : nullptr) flow->_CycleFinished = false;
}

void ReportTutorialStep(int step) {
    // The name before `::` is looked up only among namespaces and types, so the local pointer
    // `hub` does not hide the namespace `hub`.
    if (GameController* hub = Hub()) hub::ReportTutorialStep(*hub, step);
}

}  // namespace battle
