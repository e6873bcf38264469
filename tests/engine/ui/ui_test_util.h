#pragma once
// Shared fixture for UI tests: a scene, the process-wide input fed frame by frame, and a screen.

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::test {

class UiFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        Input::State().Reset();
        SetScreen(1920, 1080);
        scene.MakeCurrent();
        canvas = UiBuilder::CreateCanvas(scene, "Canvas");
    }

    void SetScreen(int w, int h) {
        Camera::SetScreenSize(w, h);
        Input::State().SetScreenSize(w, h);
    }

    // One frame with these input events.
    void Frame(std::vector<InputEvent> events = {}) {
        Input::State().BeginFrame(events, kDt);
        scene.Step(kDt);
    }

    void Click(Vec2 p) {
        Frame({InputEvent::PointerMove(p), InputEvent::PointerDown(p)});
        Frame({InputEvent::PointerUp(p)});
    }

    UiSystem& Ui() { return scene.GetOrCreateSystem<UiSystem>(); }

    static Vec2 Centre(GameObject* o) { return o->GetComponent<RectTransform>()->GetScreenCenter(); }

    Scene scene{"UiTest"};
    GameObject* canvas = nullptr;
};

}  // namespace vx::test
