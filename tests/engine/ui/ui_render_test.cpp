// The UI drawn for real: a hidden window's GL context renders the overlay into a small
// offscreen target (needs a display: the test command runs under Xvfb).
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "engine/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

constexpr int kW = 200, kH = 100;

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

TEST(UiRenderTest, PanelsGroupsAndTextReachTheFrame) {
    if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
    WindowDef def;
    def.width = 160;
    def.height = 120;
    def.hidden = true;
    def.vsync = false;
    std::string error;
    auto window = Window::Open(def, &error);
    ASSERT_NE(window, nullptr) << error;
    {
        Scene scene("UiRender");
        Renderer& renderer = scene.GetOrCreateSystem<Renderer>();
        renderer.AttachSurface(window.get());
        renderer.SetOffscreenTarget(kW, kH);
        GameObject* camObj = scene.CreateObject("Camera");
        auto* cam = camObj->AddComponent<Camera>();
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = Color{0.0f, 0.0f, 1.0f, 1.0f};

        GameObject* canvas = UiBuilder::CreateCanvas(scene, "Canvas");
        auto* c = canvas->GetComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ConstantPixelSize;
        // Left quarter: opaque red. Second quarter: red at half opacity through a group.
        UiBuilder::CreateImage(canvas, "Red", {0.0f, 0.5f}, {50.0f, 100.0f}, {25.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
        GameObject* faded = UiBuilder::CreatePanel(canvas, "Faded", {0.0f, 0.0f, 0.0f, 0.0f});
        faded->GetComponent<CanvasGroup>()->alpha = 0.5f;
        UiBuilder::CreateImage(faded, "HalfRed", {0.0f, 0.5f}, {50.0f, 100.0f}, {75.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
        // Right half: white text.
        GameObject* label = UiBuilder::CreateText(canvas, "Label", "Hi", 60, {1.0f, 0.5f}, {100.0f, 100.0f}, {-50.0f, 0.0f});
        label->GetComponent<Text>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
        label->GetComponent<Text>()->alignment = TextAnchor::MiddleCenter;

        scene.Step(1.0f / 60.0f);
        vx::Image frame = renderer.ReadLastFrame();
        ASSERT_EQ(frame.Width(), kW);
        ASSERT_EQ(frame.Height(), kH);
        Rgba8 red = frame.Get(25, 50);
        EXPECT_GT(red.r, 240);
        EXPECT_LT(red.b, 15);
        Rgba8 half = frame.Get(75, 50);
        EXPECT_NEAR(half.r, 128, 12);
        EXPECT_NEAR(half.b, 128, 12);
        // The text leaves white pixels in its box and the background around it.
        int white = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 100; x < kW; ++x) {
                Rgba8 p = frame.Get(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200;
            }
        EXPECT_GT(white, 150);
        EXPECT_LT(white, 100 * 100 / 2);
        Rgba8 corner = frame.Get(kW - 2, 2);
        EXPECT_LT(corner.r, 15);
        EXPECT_GT(corner.b, 240);
        EXPECT_FALSE(UiSystem::Current()->GetAtlasTexture().IsNull());
    }
    ReleaseGpuResources();
}

}  // namespace
}  // namespace vx
