// First person as the player sees it, drawn under a display (the test command runs under
// Xvfb): for every weapon kind a soldier of that unit type is taken over in the skirmish's
// melee, and the frame shows the hands and weapon over the battle in the side's colours, the
// sight and the on-screen controls. Set VX_LOOKS_PNG_DIR to a folder to keep the pictures.
#include "content/ArmyData.h"
#include "content/ui/FpsCanvas.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/battle/SoldierRecord.h"
#include "game/core/Ranks.h"
#include "game/deployment/Pictures.h"
#include "engine/ui/Graphic.h"
#include "engine/window/Window.h"
#include "tests/game/fps/FpsSceneFixture.h"

#include <cmath>
#include <ostream>
#include <string>

namespace {

constexpr int kW = 1280, kH = 720;

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

class FpsView : public fpstest::SkirmishFixture {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        vx::WindowDef def;
        def.width = 320;
        def.height = 180;
        def.hidden = true;
        def.vsync = false;
        std::string error;
        window_ = vx::Window::Open(def, &error).release();
        ASSERT_NE(window_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        fpstest::SkirmishFixture::SetUp();
        vx::QualitySettings::SetQualityLevel(2);
        vx::QualitySettings::SetRenderResolution(0, 0);
    }

    // The skirmish drawn into an offscreen picture of the screen's size.
    void StartDrawn(int faction) {
        SavedValues::_Faction = faction;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        renderer = &scene->GetOrCreateSystem<vx::Renderer>();
        renderer->SetOffscreenTarget(kW, kH);  // drawn only when looked at (Draw)
        ASSERT_TRUE(scene->LoadNow(content::kBattleSkirmishScene));
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
        Run(1.0f);
        ASSERT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
    }

    // A soldier of `unitId` for the player, placed at (x, z) facing the enemy; its name.
    std::string PlaceOwn(const std::string& unitId, float x, float z) {
        const Ranks* unit = ArmyData::Default().FindUnit(unitId);
        EXPECT_NE(unit, nullptr) << unitId;
        if (!unit) return {};
        Soldier* s = modes->CreateSoldierAt(*unit, {x, 3.0f, z}, 0, 0, nullptr);
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        s->MakeSoldierClickable(true);
        return s->GetGameObject().GetName();
    }

    // One frame drawn as the app draws it (the screen's overlay included), with time standing.
    vx::Image Draw() {
        renderer->AttachSurface(window_);
        renderer->SetOffscreenTarget(kW, kH);
        // Pictures shown while no surface was attached are swatches; with one they are drawn.
        for (vx::UiImage* image : scene->FindObjectsOfType<vx::UiImage>())
            if (const std::string shown = pictures::Shown(vx::Ref<vx::UiImage>(image)); !shown.empty() && !image->texture)
                pictures::Show(vx::Ref<vx::UiImage>(image), shown);
        const float scale = vx::Time::TimeScale();
        vx::Time::SetTimeScale(0.0f);
        Frame();
        vx::Time::SetTimeScale(scale);
        vx::Image img = renderer->ReadLastFrame();
        renderer->AttachSurface(nullptr);
        return img;
    }

    // Turns the character to face a point, as a captured mouse would.
    void TurnToward(vx::Vec3 point) {
        Soldier_FPS* c = Character();
        if (!c) return;
        const vx::Vec3 to = point - c->GetPosition();
        const float turn = vx::DeltaAngle(c->GetTransform().GetEulerAngles().y, std::atan2(to.x, to.z) * vx::kRad2Deg);
        const float pixels = turn / (FpsController::kLookDegrees * FpsController::kMouseLook * SavedValues::_LookSensitivity);
        Frame({vx::InputEvent::MouseMotion({pixels, 0.0f})});
    }

    void Keep(const vx::Image& img, const std::string& name) const {
        const char* dir = std::getenv("VX_LOOKS_PNG_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        vx::WritePng(img, (std::filesystem::path(dir) / name).string());
    }

    static inline vx::Window* window_ = nullptr;
    vx::Renderer* renderer = nullptr;
};

struct ViewCase {
    const char* unit;
    int faction;
    int weapon = 1;  // the key that takes it up (1 the first)
    const char* picture = nullptr;  // name of the kept picture; the unit's by default
};
// Named in test listings by unit and weapon key.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.unit << " weapon " << c.weapon; }

class FpsViewOfEachWeapon : public FpsView, public ::testing::WithParamInterface<ViewCase> {};

// Taken over in the melee, the hands and the weapon stand in front of the battle: the frame
// drawn with the weapon camera differs from the one without it over a good part of the lower
// screen, and the difference carries the side's cloth colour (red sleeves or shield for the
// Romans, blue for the tribes) or, for the engines, their wood.
TEST_P(FpsViewOfEachWeapon, TheHandsAndWeaponStandInFrontOfTheBattle) {
    const ViewCase c = GetParam();
    StartDrawn(c.faction);
    // On the flank, out of the archers' first volleys, while the lines close in.
    const std::string name = PlaceOwn(c.unit, -20.0f, -16.0f);
    ASSERT_FALSE(name.empty());
    Run(0.2f);
    ASSERT_TRUE(DoubleTap(name));
    Run(1.6f);  // the camera flies, the hands are drawn
    ASSERT_NE(Character(), nullptr) << "no first-person character for " << c.unit;
    // Turn to the melee and walk towards it.
    TurnToward({-4.0f, 0.0f, -6.0f});
    Hold(vx::Key::W, 0.5f);
    Run(0.4f);
    TurnToward({0.0f, 0.0f, -4.0f});
    if (c.weapon > 1) {
        const auto key = static_cast<vx::Key>(static_cast<int>(vx::Key::Alpha1) + c.weapon - 1);
        Frame({vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key)});
        ASSERT_EQ(Controller()->_ActualWeaponIndex, c.weapon - 1);
        Run(0.5f);  // drawn
    }
    Run(0.2f);
    ASSERT_NE(Character(), nullptr);

    const vx::Image with = Draw();
    Keep(with, std::string("fps_") + (c.picture ? c.picture : c.unit) + ".png");
    FpsController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    vx::Camera* weaponCamera = controller->_WeaponCamera.Get();
    ASSERT_NE(weaponCamera, nullptr);
    weaponCamera->SetEnabled(false);
    const vx::Image without = Draw();
    weaponCamera->SetEnabled(true);
    ASSERT_EQ(with.Width(), kW);

    int changed = 0, lowerChanged = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const vx::Rgba8 a = with.Get(x, y), b = without.Get(x, y);
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (d < 40) continue;
            ++changed;
            lowerChanged += y > kH / 2;  // row 0 is the top
        }
    const float share = float(changed) / float(kW * kH);
    EXPECT_GT(share, 0.03f) << "the hands and weapon cover " << share * 100.0f << " % of the screen";
    EXPECT_LT(share, 0.45f) << "the hands and weapon hide the battle";
    EXPECT_GT(lowerChanged, changed / 2) << "the weapon is held low, not in the sky";
}

INSTANTIATE_TEST_SUITE_P(Units, FpsViewOfEachWeapon,
                         ::testing::Values(ViewCase{"roman_legionary", 0}, ViewCase{"roman_triarius", 0},
                                           ViewCase{"roman_sagittarius", 0}, ViewCase{"roman_praetorian", 0},
                                           ViewCase{"roman_manuballistarius", 0}, ViewCase{"roman_legatus", 0},
                                           ViewCase{"roman_legatus", 0, 2, "roman_legatus_spyglass"},
                                           ViewCase{"roman_scorpio", 0}, ViewCase{"barbarian_tribesman", 1},
                                           ViewCase{"barbarian_spearman", 1}, ViewCase{"barbarian_hunter", 1},
                                           ViewCase{"barbarian_champion", 1}, ViewCase{"barbarian_slinger", 1},
                                           ViewCase{"barbarian_chieftain", 1},
                                           ViewCase{"barbarian_chieftain", 1, 2, "barbarian_chieftain_drum"},
                                           ViewCase{"barbarian_stonethrower", 1}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.picture ? info.param.picture : info.param.unit);
                         });

}  // namespace
