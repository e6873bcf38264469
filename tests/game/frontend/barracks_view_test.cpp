// The barracks as drawn (needs a display: the test command runs under Xvfb): the selected unit
// type stands in the middle of the screen, lit by the low sun and casting its shadow on the dais
// as the battle's soldiers cast theirs. Set VX_LOOKS_PNG_DIR to a folder to keep the picture.
#include "content/Content.h"
#include "content/barracks/BarracksScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/core/SavedValues.h"
#include "game/frontend/BarracksMenuController.h"

#include "tests/game/HiddenWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kW = 960, kH = 540;

class BarracksView : public vxtest::HiddenWindowTest {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_NE(window_, nullptr);
        vx::Log::SetQuiet(true);
        SavedValues::ResetToInitialValues();
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::QualitySettings::SetQualityLevel(3);
        vx::QualitySettings::SetRenderResolution(0, 0);
        scene_ = std::make_unique<vx::Scene>("Boot");
        scene_->MakeCurrent();
        renderer_ = &scene_->GetOrCreateSystem<vx::Renderer>();
        renderer_->AttachSurface(window_);
        renderer_->SetOffscreenTarget(kW, kH);
        vx::Camera::SetScreenSize(kW, kH);
    }
    void TearDown() override {
        if (renderer_) renderer_->AttachSurface(nullptr);
        scene_.reset();
        SavedValues::ResetToInitialValues();
        vx::QualitySettings::SetQualityLevel(4);
        vx::Camera::SetScreenSize(1280, 720);
    }
    vx::Image Frame() {
        scene_->Step(1.0f / 60.0f);
        return renderer_->ReadLastFrame();
    }
    static void Keep(const vx::Image& img, const std::string& name) {
        const char* dir = std::getenv("VX_LOOKS_PNG_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        vx::WritePng(img, (std::filesystem::path(dir) / name).string());
    }
    std::unique_ptr<vx::Scene> scene_;
    vx::Renderer* renderer_ = nullptr;
};

TEST_F(BarracksView, TheSelectedTypeStandsInViewAndCastsItsShadowOnTheDais) {
    for (int32_t faction : {1, 0}) {
        SCOPED_TRACE(faction);
        SavedValues::_Faction = faction;
        ASSERT_TRUE(scene_->LoadNow(content::kBarracksScene));
        for (int i = 0; i < 75; ++i) Frame();  // past the opening fade
        const vx::Image img = Frame();
        Keep(img, faction == 1 ? "barracks_barbarians.png" : "barracks_romans.png");
        EXPECT_GT(renderer_->GetStats().shadowCasters, 0);

        const auto* barracks = scene_->FindObjectOfType<BarracksMenuController>();
        ASSERT_NE(barracks, nullptr);
        const vx::GameObject* model = barracks->SideModels()[0].Get();
        ASSERT_TRUE(model && model->IsActiveInHierarchy());
        const vx::Camera* camera = vx::Camera::Main();
        ASSERT_NE(camera, nullptr);
        // The model stands in the middle of the screen, between the two side panels.
        const vx::Vec3 chest = camera->WorldToScreenPoint(model->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.5f, 0.0f));
        EXPECT_NEAR(chest.x, kW * 0.5f, kW * 0.06f);
        EXPECT_GT(chest.y, kH * 0.3f);
        EXPECT_LT(chest.y, kH * 0.8f);

        // The dais beside the feet, away from the sun, is darker than the dais toward the sun.
        const vx::Vec3 d = renderer_->GetSun()->GetDirection();
        const vx::Vec3 along = vx::Normalize(vx::Vec3(d.x, 0.0f, d.z));
        const vx::Vec3 feet = model->GetTransform().GetPosition();
        auto brightness = [&](vx::Vec3 p) {
            const vx::Vec3 s = camera->WorldToScreenPoint(p);
            const vx::Rgba8 c = img.Get(int(s.x), kH - 1 - int(s.y));
            return int(c.r) + int(c.g) + int(c.b);
        };
        int shaded = 0, lit = 0;
        for (float k : {0.5f, 0.7f, 0.9f}) {
            shaded += brightness(feet + along * k);
            lit += brightness(feet - along * k);
        }
        EXPECT_LT(shaded, lit * 0.8) << "shadow " << shaded << " lit dais " << lit;
    }
}

}  // namespace
