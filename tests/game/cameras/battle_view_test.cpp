// The battle as the player sees it through the strategy camera, drawn on an offscreen target
// (needs a display: the test command runs under Xvfb): both sides plainly told apart by
// colour, the sky above the field, and the group-drag line shown while a group is dragged.
// Set VX_BATTLE_VIEW_PNG to a file path to keep the picture.
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/looks/Looks.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

#include "tests/game/HiddenWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kW = 640, kH = 360;

const Ranks* UnitById(const std::string& id) {
    ArmyData& armies = ArmyData::Default();
    for (const Ranks& unit : armies.Units())
        if (armies.UnitId(&unit) == id) return &unit;
    return nullptr;
}

// Share of a pixel's colour that is red rather than blue, -1 (pure blue) .. 1 (pure red).
float RedOverBlue(vx::Rgba8 c) {
    const float r = c.r, b = c.b;
    return (r + b) > 0 ? (r - b) / (r + b) : 0.0f;
}

class BattleView : public vxtest::HiddenWindowTest {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_NE(window_, nullptr);
        SavedValues::ResetToInitialValues();
        vx::Input::State().Reset();
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::QualitySettings::SetQualityLevel(2);
        vx::QualitySettings::SetRenderResolution(0, 0);
        scene_ = std::make_unique<vx::Scene>("Boot");
        renderer_ = &scene_->GetOrCreateSystem<vx::Renderer>();
        renderer_->AttachSurface(window_);
        renderer_->SetOffscreenTarget(kW, kH);
        vx::Input::State().SetScreenSize(kW, kH);
        ASSERT_TRUE(scene_->LoadNow("Scene_Battle_Plains"));
        hub_ = GameController::_I.Get();
        ASSERT_NE(hub_, nullptr);
        controls_ = hub_->_CameraControls.Get();
        ASSERT_NE(controls_, nullptr);
    }
    void TearDown() override {
        scene_.reset();
        vx::Input::State().Reset();
        SavedValues::ResetToInitialValues();
    }

    // A block of soldiers of one unit type, rows along Z, facing the other side.
    std::vector<vx::GameObject*> Block(const std::string& unitId, GlobalEnums::Faction side, float x, float z) {
        std::vector<vx::GameObject*> out;
        const Ranks* unit = UnitById(unitId);
        EXPECT_NE(unit, nullptr) << unitId;
        if (!unit) return out;
        const float yaw = side == GlobalEnums::Faction::Ally ? 90.0f : -90.0f;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                const vx::Vec3 at(x + (side == GlobalEnums::Faction::Ally ? -2.0f : 2.0f) * row, 0.0f, z + 2.0f * col);
                vx::GameObject* o = vx::Instantiate(*scene_, unit->_TemplateSoldiersRank, at, vx::Euler(0.0f, yaw, 0.0f));
                o->GetComponent<Soldier>()->_Faction = side;
                out.push_back(o);
            }
        return out;
    }

    vx::Image Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, 1.0f / 60.0f);
        scene_->Step(1.0f / 60.0f);
        return renderer_->ReadLastFrame();
    }

    // Mean red-over-blue of the pixels around a world point's picture.
    float SideColourAt(const vx::Image& img, vx::Vec3 world) {
        const vx::Camera* cam = controls_->_Camera.Get();
        const vx::Vec3 s = cam->WorldToScreenPoint(world);
        float sum = 0.0f;
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = int(s.x) + dx, y = kH - 1 - (int(s.y) + dy);
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                sum += RedOverBlue(img.Get(x, y));
                ++n;
            }
        return n ? sum / float(n) : 0.0f;
    }

    std::unique_ptr<vx::Scene> scene_;
    vx::Renderer* renderer_ = nullptr;
    GameController* hub_ = nullptr;
    CameraControls* controls_ = nullptr;
};

// Romans (left) read red, barbarians (right) blue; the sky shows above the field.
TEST_F(BattleView, SidesAreToldApartAtBattleDistance) {
    std::vector<vx::GameObject*> romans = Block("roman_legionary", GlobalEnums::Faction::Ally, -12.0f, -3.0f);
    std::vector<vx::GameObject*> barbarians = Block("barbarian_tribesman", GlobalEnums::Faction::Enemy, 12.0f, -3.0f);
    vx::Image img;
    for (int i = 0; i < 20; ++i) img = Frame();
    ASSERT_EQ(img.Width(), kW);
    if (const char* path = std::getenv("VX_BATTLE_VIEW_PNG")) renderer_->SaveScreenshot(path);

    int redRomans = 0, blueBarbarians = 0;
    for (vx::GameObject* o : romans)
        if (o && o->GetComponent<Soldier>() && SideColourAt(img, o->GetTransform().GetPosition() + vx::Vec3(0, 1.3f, 0)) > 0.25f)
            ++redRomans;
    // The enemy army builder may have replaced the placed enemies by now: look at whoever
    // stands for the barbarians.
    EXPECT_FALSE(barbarians.empty());
    for (Soldier* s : scene_->FindObjectsOfType<Soldier>())
        if (s->_Faction == GlobalEnums::Faction::Enemy &&
            SideColourAt(img, s->GetTransform().GetPosition() + vx::Vec3(0, 1.4f, 0)) < -0.1f)
            ++blueBarbarians;
    EXPECT_GE(redRomans, 8) << "of " << romans.size() << " Romans";
    EXPECT_GE(blueBarbarians, 6);

    // A strip of sky at the top: brighter blue than the ground.
    const vx::Rgba8 sky = img.Get(kW / 2, 3), ground = img.Get(kW / 2, kH - 4);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(int(sky.b), int(ground.b) + 40);
}

// Pressing on an own soldier once the battle runs and dragging shows the group-move line from
// the group to the pointer, with the mouse and with a finger alike; the camera stays still
// meanwhile; releasing hides the line and gives the camera back.
TEST_F(BattleView, GroupDragShowsItsLine) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "finger" : "mouse");
        if (touch) SetUp();  // a fresh scene
        std::vector<vx::GameObject*> romans = Block("roman_legionary", GlobalEnums::Faction::Ally, -12.0f, -3.0f);
        Block("barbarian_tribesman", GlobalEnums::Faction::Enemy, 30.0f, -3.0f);
        for (int i = 0; i < 30; ++i) Frame();
        ModeManager* modes = hub_->_ModeManager.Get();
        ASSERT_NE(modes, nullptr);
        modes->StartBattle();
        for (int i = 0; i < 30; ++i) Frame();
        ASSERT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);

        auto down = [&](vx::Vec2 p) { return touch ? vx::InputEvent::TouchDown(3, p) : vx::InputEvent::PointerDown(p); };
        auto move = [&](vx::Vec2 p) { return touch ? vx::InputEvent::TouchMove(3, p) : vx::InputEvent::PointerMove(p); };
        auto up = [&](vx::Vec2 p) { return touch ? vx::InputEvent::TouchUp(3, p) : vx::InputEvent::PointerUp(p); };

        const vx::Camera* cam = controls_->_Camera.Get();
        const vx::Vec3 at = cam->WorldToScreenPoint(romans[5]->GetTransform().GetPosition() + vx::Vec3(0, 1.4f, 0));
        const vx::Vec3 camBefore = controls_->GetTransform().GetPosition();
        Frame({down({at.x, at.y})});
        ASSERT_TRUE(hub_->_MovingGroup) << "the press did not reach the soldier";
        EXPECT_FALSE(controls_->_Control);
        for (int i = 1; i <= 10; ++i) Frame({move({at.x + 8.0f * i, at.y - 6.0f * i})});
        vx::LineRenderer* line = hub_->_LineRenderer.Get();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->visible);
        EXPECT_GT(vx::Distance(line->start, line->end), 3.0f);
        EXPECT_LT(std::fabs(controls_->GetTransform().GetPosition().x - camBefore.x), 0.05f) << "the camera panned";
        if (const char* path = std::getenv("VX_BATTLE_DRAG_PNG"); path && !touch) renderer_->SaveScreenshot(path);

        Frame({up({at.x + 80.0f, at.y - 60.0f})});
        Frame();
        if (const char* path = std::getenv("VX_BATTLE_MARKER_PNG"); path && !touch) renderer_->SaveScreenshot(path);
        EXPECT_FALSE(line->visible);
        EXPECT_TRUE(controls_->_Control);
        // The order's marker stands where the pointer was released.
        vx::GameObject* marker = scene_->Find("Marker_Move");
        ASSERT_NE(marker, nullptr);
        const vx::Vec3 m = cam->WorldToScreenPoint(marker->GetTransform().GetPosition() - vx::Vec3(0.0f, 2.0f, 0.0f));
        EXPECT_NEAR(m.x, at.x + 80.0f, 3.0f);
        EXPECT_NEAR(m.y, at.y - 60.0f, 3.0f);
        TearDown();
    }
}

// A double press on an own soldier in the strategy view flies the camera towards it.
TEST_F(BattleView, DoublePressFliesTheCameraToTheSoldier) {
    std::vector<vx::GameObject*> romans = Block("roman_legionary", GlobalEnums::Faction::Ally, -12.0f, -3.0f);
    Block("barbarian_tribesman", GlobalEnums::Faction::Enemy, 40.0f, -3.0f);
    for (int i = 0; i < 30; ++i) Frame();
    hub_->_ModeManager->StartBattle();
    for (int i = 0; i < 30; ++i) Frame();
    const vx::Camera* cam = controls_->_Camera.Get();
    const vx::Vec3 soldier = romans[5]->GetTransform().GetPosition();
    const vx::Vec3 at = cam->WorldToScreenPoint(soldier + vx::Vec3(0, 1.4f, 0));
    const float before = vx::Distance(controls_->GetTransform().GetPosition(), soldier);
    Frame({vx::InputEvent::PointerDown({at.x, at.y})});
    Frame({vx::InputEvent::PointerUp({at.x, at.y})});
    EXPECT_FALSE(controls_->_HasTarget);  // one press only selects
    Frame({vx::InputEvent::PointerDown({at.x, at.y})});
    Frame({vx::InputEvent::PointerUp({at.x, at.y})});
    ASSERT_TRUE(controls_->_HasTarget);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(vx::Distance(controls_->GetTransform().GetPosition(), soldier), before * 0.5f);
}

// Close up, every unit type of both armies is drawn where it stands (its picture differs from
// the empty ground beside it). Set VX_UNIT_GALLERY_PNG to keep the picture.
TEST_F(BattleView, EveryUnitTypeIsDrawn) {
    ArmyData& armies = ArmyData::Default();
    std::vector<vx::GameObject*> placed;
    int romans = 0, barbarians = 0;
    for (const Ranks& unit : armies.Units()) {
        const bool roman = armies.UnitId(&unit).rfind("roman", 0) == 0;
        const int i = roman ? romans++ : barbarians++;
        const vx::Vec3 at(-9.6f + 3.2f * float(i), 0.0f, roman ? -38.0f : -32.0f);
        vx::GameObject* o = vx::Instantiate(*scene_, unit._TemplateSoldiersRank, at, vx::Euler(0.0f, 200.0f, 0.0f));
        o->GetComponent<Soldier>()->_Faction = GlobalEnums::Faction::Ally;
        placed.push_back(o);
    }
    controls_->SetEnabled(false);  // hold the camera still, close to the line-up
    vx::Transform& cam = controls_->GetTransform();
    cam.SetPosition({0.0f, 6.0f, -62.0f});
    cam.LookAt({0.0f, 1.0f, -35.0f});
    vx::Image img;
    for (int i = 0; i < 3; ++i) img = Frame();
    if (const char* path = std::getenv("VX_UNIT_GALLERY_PNG")) renderer_->SaveScreenshot(path);
    const vx::Camera* camera = controls_->_Camera.Get();
    const vx::Rgba8 ground = img.Get(kW / 2, kH - 2);
    for (vx::GameObject* o : placed) {
        SCOPED_TRACE(o->GetName());
        const vx::Vec3 s = camera->WorldToScreenPoint(o->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.5f, 0.0f));
        ASSERT_TRUE(s.x >= 0 && s.x < kW && s.y >= 0 && s.y < kH);
        const vx::Rgba8 c = img.Get(int(s.x), kH - 1 - int(s.y));
        EXPECT_GT(std::abs(int(c.r) - ground.r) + std::abs(int(c.g) - ground.g) + std::abs(int(c.b) - ground.b), 40);
    }
}

}  // namespace
