#include "BattleSceneFixture.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Group.h"
#include "game/deployment/LevelSetup.h"

#include <algorithm>

using Faction = GlobalEnums::Faction;
using Rank = GlobalEnums::Rank;

namespace {

class GameControllerTest : public gctest::BattleScene {
protected:
    void TearDown() override {
        vx::Input::State().Reset();
        gctest::BattleScene::TearDown();
    }
    // One frame with these input events.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
    }
};

bool LogHas(const std::string& line) {
    const auto lines = vx::Log::Recent();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The hub publishes itself when it is created, starts the scene as not ended, writes the
// level line, and stops being the hub when its scene goes.
TEST_F(GameControllerTest, PublishesItselfAndLogsTheLevel) {
    vx::Log::SetQuiet(true);
    vx::Log::ClearRecent();
    SavedValues::_ActualLevelPlayingIndex = 7;
    Build();
    EXPECT_EQ(GameController::_I.Get(), hub);
    EXPECT_FALSE(hub->_GameEnded);
    EXPECT_FALSE(hub->_MovingGroup);
    EXPECT_TRUE(LogHas("PLAYING LEVEL WITH INDEX : 7"));
    EXPECT_FALSE(hub->IsSandboxScene());  // no sandbox controller: a campaign level
    EXPECT_EQ(hub->ModeManager().Get(), modes);
    EXPECT_EQ(hub->Ally().Get(), ally);

    scene.reset();
    EXPECT_FALSE(GameController::_I);
    vx::Log::SetQuiet(false);
}

// A notification hides the panel and restarts the timer; the panel then fades in, holds
// and fades out as the timer runs.
TEST_F(GameControllerTest, NotificationLineAndPanel) {
    Build();
    vx::GameObject* panel = scene->CreateObject("Notification");
    auto* group = panel->AddComponent<vx::CanvasGroup>();
    auto* text = scene->CreateObject("NotificationText", panel)->AddComponent<vx::Text>();
    hub->_NotificationCanvasGroup = group;
    hub->_NotificationText = text;
    Frame();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);  // nothing shown before the first notification

    hub->SetNotification("Checkpoint reached");
    EXPECT_EQ(text->text, "Checkpoint reached");
    EXPECT_FLOAT_EQ(hub->_NotificationTimer, 0.01f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    Run(1.0f);
    EXPECT_NEAR(hub->_NotificationTimer, 1.01f, 0.02f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Run(4.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// The hub's group-move line, drawn by the player's registry: it runs from the dragged group's
// centre to where the pointer meets the ground; a miss leaves the end, a dead first member
// leaves the start, a release ends it.
TEST_F(GameControllerTest, GroupLineFollowsThePointerUntilRelease) {
    Build();
    vx::Camera::SetScreenSize(1280, 720);
    vx::GameObject* camObject = scene->CreateObject("RtsCamera");
    camObject->GetTransform().SetPosition({0.0f, 50.0f, 0.0f});
    camObject->GetTransform().SetRotation(vx::Euler(90.0f, 0.0f, 0.0f));  // looking straight down
    modes->_RtsCamera = camObject->AddComponent<vx::Camera>();
    vx::GameObject* ground = scene->CreateObject("Ground");
    ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<vx::BoxCollider>()->SetSize({40.0f, 1.0f, 40.0f});
    auto* line = scene->CreateObject("GroupLine")->AddComponent<vx::LineRenderer>();
    hub->_LineRenderer = line;

    Ranks& unit = gctest::MakeUnit(units, "gc_line", Rank::Peasant, 100, 20);
    Soldier* member = Place(unit, Faction::Ally, {5.0f, 0.0f, 5.0f});
    member->_GroupMemberOffset = {1.0f, 0.0f, -1.0f};
    auto group = std::make_shared<Group>();
    group->_Members.push_back(member);
    Frame();

    const vx::Vec2 centre(640.0f, 360.0f);
    Frame({vx::InputEvent::PointerMove(centre), vx::InputEvent::PointerDown(centre)});
    hub->_ActualMovingGroup = group;
    hub->_MovingGroup = true;
    line->visible = true;
    Frame();
    EXPECT_NEAR(vx::Distance(line->start, {6.0f, 2.0f, 4.0f}), 0.0f, 1e-4f);
    EXPECT_NEAR(vx::Distance(line->end, {0.0f, 2.0f, 0.0f}), 0.0f, 1e-3f);

    // Off the ground (the screen corner looks past its edge): the end stays.
    Frame({vx::InputEvent::PointerMove({1.0f, 1.0f})});
    EXPECT_NEAR(vx::Distance(line->end, {0.0f, 2.0f, 0.0f}), 0.0f, 1e-3f);

    // The first member dies: the start stays, the end still follows the pointer.
    scene->Destroy(&member->GetGameObject());
    Frame({vx::InputEvent::PointerMove(centre)});
    Frame({vx::InputEvent::PointerMove({740.0f, 360.0f})});
    EXPECT_NEAR(vx::Distance(line->start, {6.0f, 2.0f, 4.0f}), 0.0f, 1e-4f);
    EXPECT_GT(line->end.x, 1.0f);
    EXPECT_TRUE(hub->_MovingGroup);

    Frame({vx::InputEvent::PointerUp({740.0f, 360.0f})});
    EXPECT_FALSE(hub->_MovingGroup);
    EXPECT_FALSE(line->visible);
}

// The hub names the level setup without knowing the deployment room: the setup makes itself
// known, whether it is created before the hub or after it.
TEST_F(GameControllerTest, TheLevelSetupMakesItselfKnownToTheHub) {
    for (const bool setupFirst : {true, false}) {
        SCOPED_TRACE(setupFirst ? "setup created before the hub" : "setup created after the hub");
        scene = std::make_unique<vx::Scene>("Scene_Battle_Test");
        LevelSetup* setup = nullptr;
        {
            vx::Scene::BuildScope build(*scene);
            if (setupFirst) setup = scene->CreateObject("LevelSetup")->AddComponent<LevelSetup>();
            hub = scene->CreateObject("Hub")->AddComponent<GameController>();
            if (!setupFirst) setup = scene->CreateObject("LevelSetup")->AddComponent<LevelSetup>();
        }
        Frame();
        EXPECT_EQ(hub->_LevelSetup.Get(), setup);
        scene.reset();
    }
}
