/*
 * Adds the camera and the surroundings that turn a bare battle scene into a playable view.
 * AddStrategyCamera returns the controls, which the caller passes to AddBattleLook to be stored in
 * the hub. AddBattleLook then adds the group line and, given a layout, scenery, ground and light.
 */
#include "content/looks/BattleLook.h"

#include "content/looks/GroundLook.h"
#include "content/looks/UnitIcons.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/terrain/Terrain.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"

namespace content::looks {

CameraControls* AddStrategyCamera(vx::Scene& scene, const StrategyCameraDef& def) {
    vx::GameObject* o = scene.CreateObject("StrategyCamera");
    o->SetTag("MainCamera");
    o->GetTransform().SetPosition(def.position);
    o->GetTransform().SetRotation(vx::Euler(def.tilt, 0.0f, 0.0f));
    auto* camera = o->AddComponent<vx::Camera>();
    camera->fieldOfView = def.fieldOfView;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 900.0f;
    auto* controls = o->AddComponent<CameraControls>();
    controls->_Camera = camera;
    controls->SetStop(def.leftStop, def.rightStop);
    return controls;
}

void AddBattleLook(vx::Scene& scene, GameController& hub, CameraControls* camera, const SceneryLayout* layout) {
    // A null camera leaves the hub's present one in place.
    if (camera) hub._CameraControls = camera;

    vx::GameObject* lineObject = scene.CreateObject("GroupMoveLine");
    auto* line = lineObject->AddComponent<vx::LineRenderer>();
    line->width = 0.45f;
    line->color = vx::Color{1.0f, 0.92f, 0.25f, 0.9f};
    line->visible = false;
    hub._LineRenderer = line;
    UseUnitIconPictures();  // the deployment buttons show the soldiers as they look

    if (layout == nullptr) return;
    PlaceBattlefieldScenery(scene, *layout);
    // The open plain's ground and daylight.
    if (vx::Terrain* terrain = scene.FindObjectOfType<vx::Terrain>(true)) {
        GroundLook ground;
        // Ground sizes follow the cleared area: a clearHalfZ of 50 gives a field half depth of 40
        // and a track at 62. The track goes to -Z when the camera stands on +Z, so it lies on the
        // far side.
        ground.seed = layout->seed + 4u;
        ground.fieldHalfX = layout->clearHalfX * 0.8f;
        ground.fieldHalfZ = layout->clearHalfZ * 0.8f;
        ground.trackZ = (layout->cameraOnPlusZ ? -1.0f : 1.0f) * (layout->clearHalfZ + 12.0f);
        DressGround(*terrain, ground);
    }
    LightOpenPlain(scene);
}

}  // namespace content::looks
