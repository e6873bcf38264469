#pragma once
// A headless scene with the hub, a mode manager and the strategy camera looking over the field
// along +Z, tilted down 35 degrees; frames of 1/60 s with input events.

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/battle/ModeManager.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace camtest {

inline constexpr float kDt = 1.0f / 60.0f;

class CameraScene : public ::testing::Test {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        vx::Input::State().Reset();
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
    }
    void TearDown() override {
        scene.reset();
        vx::Input::State().Reset();
        SavedValues::ResetToInitialValues();
    }

    // Builds the scene with the camera at `position`; `sandbox` sets the mode manager's flag.
    void Build(vx::Vec3 position = {0.0f, 40.0f, -60.0f}, bool sandbox = false, bool withHub = true) {
        scene.reset();
        vx::Input::State().Reset();
        scene = std::make_unique<vx::Scene>("Scene_Camera_Test");
        vx::Scene::BuildScope build(*scene);
        if (withHub) {
            vx::GameObject* hubObject = scene->CreateObject("GameController");
            modes = hubObject->AddComponent<ModeManager>();
            modes->_Sandbox = sandbox;
            hub = hubObject->AddComponent<GameController>();
            hub->_ModeManager = modes;
        }
        vx::GameObject* cameraObject = scene->CreateObject("StrategyCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->GetTransform().SetPosition(position);
        cameraObject->GetTransform().SetRotation(vx::Euler(35.0f, 0.0f, 0.0f));
        camera = cameraObject->AddComponent<vx::Camera>();
        camera->fieldOfView = 30.0f;
        controls = cameraObject->AddComponent<CameraControls>();
        controls->_Camera = camera;
        if (hub) hub->_CameraControls = controls;
    }

    // One frame with these input events.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // Runs past the set-up delay, so the camera has recorded its home view.
    void RunPastSetUp() {
        Run(0.3f);
        ASSERT_TRUE(controls->_SetUp);
    }

    vx::Vec3 CameraPosition() const { return controls->GetTransform().GetPosition(); }

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    vx::Camera* camera = nullptr;
    CameraControls* controls = nullptr;
};

}  // namespace camtest
