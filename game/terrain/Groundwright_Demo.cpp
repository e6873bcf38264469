/*
 * Wires the editor scene together and drives its input. Start lends the settings to the core,
 * since Init refuses to run without them, then sets up the camera, the panels and the brush input,
 * and lays the grid last so that the naming handler hears of each patch. FixedUpdate polls the
 * brush and LateUpdate the camera. OnDestroy takes back the frame rate and drops the brush input.
 */
#include "game/terrain/Groundwright_Demo.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UiSystem.h"
#include "game/terrain/CameraController.h"
#include "game/terrain/InputController.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/ViewController.h"

#include <string>

namespace Groundwright {

Groundwright_Demo::Groundwright_Demo() = default;
Groundwright_Demo::~Groundwright_Demo() = default;

void Groundwright_Demo::Start() {
    vx::Application::SetTargetFrameRate(60);
    RuntimeTerrain* core = runtimeTerrain.Get();
    if (!core) {
        vx::Log::Error("terrain editor scene: no terrain core");
        return;
    }
    vx::Camera* cam = mainCamera.Get() ? mainCamera.Get() : vx::Camera::Main();
    core->settings = &settings;
    core->Init(cam);
    if (CameraController* camera = cameraController.Get()) camera->Init(cam);
    if (ViewController* view = viewController.Get()) view->Init(core);
    _inputController = std::make_unique<InputController>(core);
    vx::Ref<RuntimeTerrain> self = core;
    // CreateTerrainInternal adds a patch to the grid before it raises the event, so the first
    // patch of an empty grid becomes Terrain_1.
    core->OnTerrainCreated.Subscribe([self](vx::Terrain* terrain) {
        RuntimeTerrain* c = self.Get();
        if (!c || !terrain) return;
        terrain->GetGameObject().SetName("Terrain_" + std::to_string(c->Terrains().size()));
    });
    core->SetTerrainSize(settings.size);
    core->CreateGrid(settings.startColumnCount, settings.startRowCount);
}

void Groundwright_Demo::FixedUpdate() {
    if (!_inputController) return;
    vx::UiSystem* ui = GetScene().GetSystem<vx::UiSystem>();
    if (ui && ui->GetFocusedInputField()) return;
    _inputController->ListenInputs();
}

void Groundwright_Demo::LateUpdate() {
    if (CameraController* camera = cameraController.Get()) camera->ListenInputs();
}

void Groundwright_Demo::OnDestroy() {
    vx::Application::SetTargetFrameRate(0);
    // The controller's destructor unsubscribes through its raw core pointer, so that pointer is
    // cleared first when the core has already gone.
    if (_inputController && !runtimeTerrain.Get()) _inputController->Detach();
    _inputController.reset();
}

}  // namespace Groundwright
