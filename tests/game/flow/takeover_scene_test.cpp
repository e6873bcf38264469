// A double tap on an own soldier in a campaign battle, through the pointer as the player gives
// it, on a unit type that has no first-person character: the battle goes on as it was -
// the soldier stays with its health, group and place on its side, the strategy view stays, the
// screen never goes dark, and the camera, the Escape key (the pause) and the order buttons keep
// working.
#include "tests/game/FreshGameTest.h"
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/levels/CampaignScenes.h"
#include "content/ui/BattleCanvas.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameMode = GlobalEnums::GameMode;
constexpr float kDt = 1.0f / 60.0f;

class TakeOverScene : public vxtest::FreshGameTest {
protected:

    // The level's scene as the level selection hands it over.
    void Start(const std::string& levelName, const std::string& side) {
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(levelName, side, error, &sceneName)) << error;
        SavedValues::_IsTutorialEnded = 1;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
        flow = hub->_ScenesController.Get();
        controls = hub->_CameraControls.Get();
        ASSERT_TRUE(modes && flow && controls);
        camera = modes->_RtsCamera.Get();
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(&camera->GetGameObject(), &controls->GetGameObject());
    }

    // One frame with these input events; records the darkest the screen has been.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
        darkest = std::max(darkest, flow->GetFadeOpacity());
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    void Tap(vx::Vec2 at) {
        Frame({vx::InputEvent::PointerDown(at)});
        Frame({vx::InputEvent::PointerUp(at)});
    }
    // A tap on the named object where the screen shows it.
    bool Click(const std::string& name) {
        vx::Vec2 at;
        if (!scene->GetOrCreateSystem<vx::UiSystem>().TapPoint(name, at)) return false;
        Tap(at);
        return true;
    }
    // Where a soldier's chest is on the screen.
    vx::Vec2 OnScreen(const Soldier& s) const {
        const vx::Vec3 p = camera->WorldToScreenPoint(s.GetPosition() + vx::Vec3(0.0f, 1.4f, 0.0f));
        EXPECT_GT(p.z, 0.0f);
        EXPECT_TRUE(p.x > 0.0f && p.x < 1280.0f && p.y > 0.0f && p.y < 720.0f) << p.x << ", " << p.y;
        return {p.x, p.y};
    }
    int CountOnSide(const Soldier* s) const {
        const auto& list = hub->_Ally->_FactionSoldiers;
        return static_cast<int>(std::count_if(list.begin(), list.end(), [s](const vx::Ref<Soldier>& r) { return r.Get() == s; }));
    }

    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    ScenesController* flow = nullptr;
    CameraControls* controls = nullptr;
    vx::Camera* camera = nullptr;
    float darkest = 0.0f;
};

TEST_F(TakeOverScene, DoubleTapOnAnOwnSoldierLeavesTheBattleAsItWas) {
    Start("Level1", "romans");
    Run(1.5f);  // the opening fade has cleared the screen
    ASSERT_TRUE(flow->_FadedOut);
    ASSERT_EQ(flow->GetFadeOpacity(), 0.0f);

    // Deploy three soldiers of the first unit type and start the battle.
    ASSERT_TRUE(Click("UnitButton0"));
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(Click("BuildSlot_0_" + std::to_string(c)));
    Run(0.2f);  // the soldiers join their side a moment after they are placed
    ASSERT_TRUE(Click("StartBattleButton"));
    Run(0.3f);
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    ASSERT_EQ(hub->_Ally->_FactionSoldiers.size(), 3u);
    Soldier* own = hub->_Ally->_FactionSoldiers[1].Get();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->_Rank, nullptr);
    // This unit type loses its first-person character for the test (and gets it back after).
    struct NoCharacter {
        Ranks* record;
        vx::Template kept;
        ~NoCharacter() { record->_TemplateForFPS = kept; }
    } noCharacter{ArmyData::Default().FindUnit(ArmyData::Default().UnitId(own->_Rank)), own->_Rank->_TemplateForFPS};
    ASSERT_NE(noCharacter.record, nullptr);
    noCharacter.record->_TemplateForFPS = vx::Template();
    ASSERT_FALSE(own->_Rank->_TemplateForFPS.IsValid());
    const vx::Ref<Soldier> ownRef = own;
    const int32_t health = own->_Health;
    const int32_t damage = own->_Damage;
    const auto group = own->_MyGroup;
    ASSERT_NE(group, nullptr);
    const size_t sideSize = hub->_Ally->_FactionSoldiers.size();

    // The double tap, as the player gives it.
    darkest = 0.0f;
    const vx::Vec2 at = OnScreen(*own);
    Tap(at);
    ASSERT_EQ(hub->_Ally->_LastHit.Get(), &own->GetGameObject()) << "the tap did not reach the soldier";
    Tap(at);
    EXPECT_TRUE(own->IsInvoking("ChangeIntoSoldier"));
    Run(2.5f);

    ASSERT_TRUE(ownRef) << "the soldier was destroyed";
    EXPECT_TRUE(own->_IsAlive);
    EXPECT_EQ(own->_Health, health);
    EXPECT_EQ(own->_Damage, damage);
    EXPECT_EQ(own->_MyGroup, group);
    EXPECT_EQ(CountOnSide(own), 1);
    EXPECT_EQ(hub->_Ally->_FactionSoldiers.size(), sideSize);
    EXPECT_EQ(scene->FindObjectOfType<Soldier_FPS>(true), nullptr);
    EXPECT_FALSE(modes->_PlayingFpsCharacter);
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_TRUE(camera->GetGameObject().IsActiveInHierarchy());
    EXPECT_TRUE(controls->IsActiveAndEnabled());
    EXPECT_TRUE(controls->_Control);
    EXPECT_FALSE(hub->_Ally->_SelectedGroup) << "the double tap's selection stayed behind";
    EXPECT_EQ(darkest, 0.0f) << "the screen faded although nobody was taken over";
    EXPECT_TRUE(flow->_CycleFinished);

    // Escape in the strategy view pauses, and a second press goes back to the strategy view
    // as it was.
    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_EQ(vx::Time::TimeScale(), 1.0f);
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_TRUE(camera->GetGameObject().IsActiveInHierarchy());
    EXPECT_TRUE(controls->_Control);

    // The camera still pans: a drag across the sky to the left moves it to the right.
    const float x0 = controls->GetTransform().GetPosition().x;
    Frame({vx::InputEvent::PointerDown({900.0f, 690.0f})});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove({900.0f - 20.0f * i, 690.0f})});
    Frame({vx::InputEvent::PointerUp({700.0f, 690.0f})});
    EXPECT_GT(controls->GetTransform().GetPosition().x, x0 + 1.0f);

    // And the order buttons still order.
    ASSERT_FALSE(own->_ComandOffense);
    ASSERT_TRUE(Click(content::kAttackButton));
    EXPECT_TRUE(own->_ComandOffense);
}

}  // namespace
