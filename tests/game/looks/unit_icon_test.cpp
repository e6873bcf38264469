// Unit icons drawn from the soldiers' looks for the deployment buttons: which picture names are
// unit icons, the drawn picture in the side's colours (a greyed copy for buttons that cannot be
// paid for), the game's state left as it was, and the swatch kept where nothing can be drawn.
#include "content/Content.h"
#include "content/looks/UnitIcons.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/window/Window.h"
#include "game/core/SavedValues.h"
#include "game/deployment/Pictures.h"

#include "tests/game/HiddenWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace looks = content::looks;

namespace {

void Register() {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
}

TEST(UnitIcons, PictureNamesOfUnitIcons) {
    Register();
    struct Case {
        const char* picture;
        const char* unit;
        bool grey;
    };
    const Case cases[] = {
        {"roman_legionary_icon", "roman_legionary", false},
        {"roman_legionary_icon_gray", "roman_legionary", true},
        {"barbarian_hunter_lightbox", "barbarian_hunter", false},
        {"barbarian_hunter_lightbox_gray", "barbarian_hunter", true},
        {"roman_nobody_icon", "", false},  // no such unit
        {"coin", "", false},
        {"coin_gray", "", false},
        {"_icon", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        bool grey = !c.grey;
        EXPECT_EQ(looks::UnitOfPicture(c.picture, &grey), c.unit) << c.picture;
        if (*c.unit) {
            EXPECT_EQ(grey, c.grey) << c.picture;
        }
    }
}

// Headless there is nothing to draw with: no icon, and the buttons keep their swatches. (A unit
// no other test here draws: icons once drawn are kept for the process.)
TEST(UnitIcons, HeadlessButtonsKeepTheirSwatches) {
    Register();
    vx::Scene scene("Headless");
    EXPECT_FALSE(looks::UnitIcon("barbarian_slinger", false));
    looks::UseUnitIconPictures();
    vx::UiImage* image = scene.CreateObject("Icon")->AddComponent<vx::UiImage>();
    pictures::Show(image, "barbarian_slinger_icon");
    EXPECT_FALSE(image->texture);
    EXPECT_EQ(image->color, pictures::ColorOf("barbarian_slinger_icon"));
    EXPECT_EQ(pictures::Shown(image), "barbarian_slinger_icon");
    pictures::SetPictureSource(nullptr);
}

class UnitIconView : public vxtest::HiddenWindowTest {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        Register();
        SavedValues::ResetToInitialValues();
        scene_ = std::make_unique<vx::Scene>("Deployment");
        scene_->GetOrCreateSystem<vx::Renderer>().AttachSurface(window_);
    }
    void TearDown() override {
        pictures::SetPictureSource(nullptr);
        scene_.reset();
    }
    std::unique_ptr<vx::Scene> scene_;
};

TEST_F(UnitIconView, IconsShowTheSoldierInHisSidesColoursAndGreyWhenUnaffordable) {
    for (const char* unit : {"roman_legionary", "barbarian_tribesman", "roman_scorpio"}) {
        SCOPED_TRACE(unit);
        const vx::Image img = looks::DrawUnitIcon(unit);
        ASSERT_EQ(img.Width(), looks::kUnitIconSize);
        ASSERT_EQ(img.Height(), looks::kUnitIconSize);
        const bool roman = std::string(unit).rfind("roman", 0) == 0;
        int side = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const vx::Rgba8 c = img.Get(x, y);
                side += roman ? (c.r > c.g + 70 && c.r > c.b + 70) : (c.b > c.r + 60 && c.b > c.g + 30);
            }
        EXPECT_GT(side, img.Width() * img.Height() / 40);  // the figure fills a fair part
    }
    const vx::TextureHandle colour = looks::UnitIcon("roman_legionary", false);
    const vx::TextureHandle grey = looks::UnitIcon("roman_legionary", true);
    ASSERT_TRUE(colour && grey);
    EXPECT_NE(colour, grey);
    EXPECT_EQ(looks::UnitIcon("roman_legionary", false), colour);  // drawn once
    EXPECT_FALSE(looks::UnitIcon("roman_nobody", false));
}

TEST_F(UnitIconView, DrawingAnIconLeavesTheGameAsItWas) {
    vx::Random::Seed(1234);
    vx::RandomSource expected = vx::Random::Source();
    const uint64_t next = expected.NextU64();
    vx::Camera::SetScreenSize(1280, 720);
    vx::QualitySettings::SetRenderResolution(640, 360);
    ASSERT_FALSE(looks::DrawUnitIcon("barbarian_champion").Empty());
    EXPECT_EQ(vx::Random::Source().NextU64(), next);
    EXPECT_EQ(vx::Camera::ScreenWidth(), 1280);
    EXPECT_EQ(vx::Camera::ScreenHeight(), 720);
    int w = 0, h = 0;
    vx::QualitySettings::GetRenderResolution(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(vx::Scene::Current(), scene_.get());
    vx::QualitySettings::SetRenderResolution(0, 0);
}

TEST_F(UnitIconView, ButtonsShowTheDrawnIconsAndSwatchesForOtherPictures) {
    looks::UseUnitIconPictures();
    vx::UiImage* image = scene_->CreateObject("Icon")->AddComponent<vx::UiImage>();
    pictures::Show(image, "barbarian_hunter_icon_gray");
    EXPECT_EQ(image->texture, looks::UnitIcon("barbarian_hunter", true));
    EXPECT_EQ(image->color, (vx::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(pictures::Shown(image), "barbarian_hunter_icon_gray");
    // A picture the icons do not draw: its swatch, with the texture taken off again.
    pictures::Show(image, "coin");
    EXPECT_FALSE(image->texture);
    EXPECT_EQ(image->color, pictures::ColorOf("coin"));
}

}  // namespace
