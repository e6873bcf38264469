// The free-view camera and the small movers beside it: a soldier trailed from above and behind,
// an object pinned to another, a steady spin, and the watched view's pan, range and flight.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/cameras/FollowTransform.h"
#include "game/cameras/FreeviewCamera.h"
#include "game/cameras/GoToSoldier.h"
#include "game/cameras/RotateObject.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

class Freeview : public ::testing::Test {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        vx::Input::State().Reset();
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
        scene = std::make_unique<vx::Scene>("Scene_Freeview_Test");
        scene->MakeCurrent();
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* hubObject = scene->CreateObject("GameController");
        hub = hubObject->AddComponent<GameController>();
        ally = scene->CreateObject("Ally")->AddComponent<FactionController>();
        hub->_Ally = ally;
    }
    void TearDown() override {
        scene.reset();
        vx::Input::State().Reset();
    }
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }
    // A soldier of the player's side at a place.
    Soldier* Own(vx::Vec3 p) {
        vx::GameObject* o = scene->CreateObject("Own");
        o->GetTransform().SetPosition(p);
        auto* s = o->AddComponent<Soldier>();
        s->_Faction = GlobalEnums::Faction::Ally;
        ally->RegisterSoldier(s);
        s->_Registered = true;
        return s;
    }
    FreeviewCamera* MakeCamera(vx::Vec3 p, vx::Vec3 euler = {20.0f, 0.0f, 0.0f}) {
        vx::GameObject* o = scene->CreateObject("SpectatorCamera");
        o->GetTransform().SetPositionAndRotation(p, vx::Euler(euler));
        auto* camera = o->AddComponent<vx::Camera>();
        camera->fieldOfView = 30.0f;
        return o->AddComponent<FreeviewCamera>();
    }

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    FactionController* ally = nullptr;
};

// With one soldier on the side it is trailed from 8 above and 8 behind; with none nothing is,
// until a later choice finds one.
TEST_F(Freeview, GoToSoldierTrailsASoldierOfThePlayersSide) {
    vx::GameObject* follower = scene->CreateObject("Follower");
    auto* go = follower->AddComponent<GoToSoldier>();
    Run(0.1f);
    EXPECT_FALSE(go->_Target) << "nobody to trail yet";
    const vx::Vec3 idle = follower->GetTransform().GetPosition();
    Run(0.5f);
    EXPECT_EQ(follower->GetTransform().GetPosition(), idle);

    Soldier* s = Own({20.0f, 0.0f, 10.0f});
    go->MoveToSoldier();
    EXPECT_EQ(go->_Target.Get(), s);
    Run(3.0f);
    EXPECT_LT(vx::Distance(follower->GetTransform().GetPosition(), vx::Vec3(20.0f, 8.0f, 2.0f)), 0.05f);

    // Every soldier may be chosen.
    std::vector<Soldier*> more = {s, Own({30.0f, 0.0f, 0.0f}), Own({40.0f, 0.0f, 0.0f})};
    std::vector<int> chosen(3, 0);
    vx::Random::Seed(3);
    for (int i = 0; i < 300; ++i) {
        go->MoveToSoldier();
        for (size_t k = 0; k < 3; ++k) chosen[k] += go->_Target.Get() == more[k];
    }
    for (int n : chosen) EXPECT_GT(n, 60);
}

// When the trailed soldier is gone the follower stops where it is.
TEST_F(Freeview, GoToSoldierStopsWhenItsSoldierIsGone) {
    Soldier* s = Own({20.0f, 0.0f, 10.0f});
    auto* go = scene->CreateObject("Follower")->AddComponent<GoToSoldier>();
    Run(0.3f);
    ASSERT_EQ(go->_Target.Get(), s);
    scene->Destroy(&s->GetGameObject());
    Frame();
    const vx::Vec3 at = go->GetTransform().GetPosition();
    Run(1.0f);
    EXPECT_EQ(go->GetTransform().GetPosition(), at);
}

// FollowTransform copies the position, and the facing only with faceForward.
TEST_F(Freeview, FollowTransformPinsItsObjectToAnother) {
    vx::GameObject* leader = scene->CreateObject("Leader");
    leader->GetTransform().SetPositionAndRotation({5.0f, 1.0f, -3.0f}, vx::Euler(0.0f, 70.0f, 0.0f));
    for (bool face : {false, true}) {
        SCOPED_TRACE(face ? "facing too" : "position only");
        vx::GameObject* o = scene->CreateObject("Pinned");
        auto* f = o->AddComponent<FollowTransform>();
        f->targetTransform = leader->GetRef();
        f->faceForward = face;
        Frame();
        EXPECT_LT(vx::Distance(o->GetTransform().GetPosition(), leader->GetTransform().GetPosition()), 1e-5f);
        const float turned = vx::Angle(o->GetTransform().GetForward(), leader->GetTransform().GetForward());
        if (face) EXPECT_LT(turned, 0.01f);
        else EXPECT_NEAR(turned, 70.0f, 0.01f);
    }
}

// (0, 90, 0) degrees per second turns a quarter turn about the own vertical axis each second.
TEST_F(Freeview, RotateObjectSpinsAtItsRate) {
    vx::GameObject* o = scene->CreateObject("Spinner");
    o->GetTransform().SetRotation(vx::Euler(0.0f, 0.0f, 30.0f));  // leaning: the own axis is not world Y
    o->AddComponent<RotateObject>()->_RotateAngles = {0.0f, 90.0f, 0.0f};
    const vx::Vec3 up = o->GetTransform().GetUp();
    const vx::Vec3 forward = o->GetTransform().GetForward();
    Run(1.0f);
    EXPECT_LT(vx::Angle(o->GetTransform().GetUp(), up), 0.05f) << "it turns about its own vertical axis";
    EXPECT_NEAR(vx::Angle(o->GetTransform().GetForward(), forward), 90.0f, 0.5f);
}

// The free view keeps to X 100 to 300: placed at 50 it stands at 100 after its first frame.
TEST_F(Freeview, TheFreeViewKeepsToItsRange) {
    FreeviewCamera* view = MakeCamera({50.0f, 20.0f, -40.0f});
    Frame();
    EXPECT_FLOAT_EQ(view->GetTransform().GetPosition().x, 100.0f);
    view->GetTransform().SetPosition({900.0f, 20.0f, -40.0f});
    Frame();
    EXPECT_FLOAT_EQ(view->GetTransform().GetPosition().x, 300.0f);
}

// A drag of one finger pans it sideways, the world following the finger, and it glides on a
// little; height, depth and tilt drift back to where it started.
TEST_F(Freeview, ADragPansTheFreeViewSidewaysAndItDriftsHome) {
    FreeviewCamera* view = MakeCamera({200.0f, 20.0f, -40.0f});
    Run(0.2f);
    const vx::Vec3 home = view->GetTransform().GetPosition();
    Frame({vx::InputEvent::PointerDown({600.0f, 300.0f})});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove({600.0f + 10.0f * i, 300.0f})});
    const float dragged = view->GetTransform().GetPosition().x;
    EXPECT_LT(dragged, home.x - 1.0f) << "dragging to the right moves the view to the left";
    Frame({vx::InputEvent::PointerUp({700.0f, 300.0f})});
    Run(1.0f);
    EXPECT_LT(view->GetTransform().GetPosition().x, dragged) << "it glides on after the release";
    // Pushed up and tilted, it drifts back to its home height, depth and tilt.
    view->GetTransform().SetPositionAndRotation(view->GetTransform().GetPosition() + vx::Vec3(0.0f, 10.0f, 5.0f),
                                                vx::Euler(50.0f, 10.0f, 0.0f));
    Run(4.0f);
    EXPECT_NEAR(view->GetTransform().GetPosition().y, home.y, 0.05f);
    EXPECT_NEAR(view->GetTransform().GetPosition().z, home.z, 0.05f);
    EXPECT_LT(vx::Angle(view->GetTransform().GetRotation(), vx::Euler(view->_StartRotation)), 0.5f);
}

// A flight to a soldier approaches it and looks at it for 1.2 s; then the view goes home.
TEST_F(Freeview, AFlightToASoldierEndsAfterItsTime) {
    FreeviewCamera* view = MakeCamera({200.0f, 20.0f, -40.0f});
    Soldier* s = Own({220.0f, 0.0f, 10.0f});
    Run(0.1f);
    view->SetSoldierTarget(s->GetTransform());
    Run(1.0f);
    EXPECT_TRUE(view->_HasTarget);
    EXPECT_LT(vx::Distance(view->GetTransform().GetPosition(), vx::Vec3(220.0f, 4.0f, 10.0f)), 5.0f);
    vx::Log::SetQuiet(true);
    vx::Log::ClearRecent();
    Run(0.3f);
    EXPECT_FALSE(view->_HasTarget);
    bool said = false;
    for (const std::string& line : vx::Log::Recent()) said = said || line.find("Exit target called") != std::string::npos;
    EXPECT_TRUE(said);
    vx::Log::SetQuiet(false);
}

}  // namespace
