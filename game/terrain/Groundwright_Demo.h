#pragma once
// Groundwright_Demo: the terrain editor's own scene. When it starts it asks for 60 frames a
// second, prepares the core, the editor camera and the panels with the scene's main camera,
// names each new patch "Terrain_<n>" (n: the patches in the grid with it) and makes the start
// grid of the settings. Each physics step the brush listens while no field holds the keys;
// each frame, after every other update, the camera listens.

#include "engine/core/Behaviour.h"
#include "game/terrain/RuntimeTerrain.h"

#include <memory>

namespace vx {
class Camera;
}

namespace Groundwright {

class CameraController;
class InputController;
class ViewController;

class Groundwright_Demo : public vx::Behaviour {
public:
    Groundwright_Demo();
    ~Groundwright_Demo() override;

    GlobalSettings settings;  // the core's settings, set with the scene
    vx::Ref<RuntimeTerrain> runtimeTerrain;
    vx::Ref<CameraController> cameraController;
    vx::Ref<ViewController> viewController;
    vx::Ref<vx::Camera> mainCamera;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::unique_ptr<InputController> _inputController;
};

}  // namespace Groundwright
