// Real scenes of the game (lobby, barracks, campaign levels, the rating prompt) built headless
// with a fresh data directory, stepped frame by frame and played with touches on named
// elements, for the notice board, the rating prompt, the reminders and the cutscenes.
#pragma once

#include "tests/game/FreshGameTest.h"
#include "content/levels/CampaignScenes.h"
#include "content/ui/BattleCanvas.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/platform/AdService.h"
#include "engine/ui/Ui.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/ScenesController.h"
#include "game/frontend/Localization.h"

#include <string>
#include <vector>

class ServicesFixture : public vxtest::FreshGameTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        FreshGameTest::SetUp();
        vx::AdService::Get().Reset();
    }
    void TearDown() override {
        FreshGameTest::TearDown();
        vx::AdService::Get().Reset();
    }

    // Loads a scene by name into a fresh scene object.
    void Enter(const std::string& name) {
        scene.reset();
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(name)) << name;
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
    }
    // Starts a campaign level on a side ("romans" / "barbarians") as the level selection does.
    void EnterLevel(const std::string& level, const std::string& side) {
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(level, side, error, &sceneName)) << error;
        Enter(sceneName);
    }
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    // Steps until the scene flow's opening fade has cleared.
    bool RunUntilClear(float seconds = 3.0f) {
        for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) {
            ScenesController* flow = Flow();
            if (flow && flow->GetFadeOpacity() <= 0.0f && flow->_FadedOut) return true;
            Frame();
        }
        return false;
    }
    // Steps until the named scene has been loaded (the fade out and the load take a while).
    bool RunUntilScene(const std::string& name, float seconds = 6.0f) {
        for (int i = 0, n = static_cast<int>(seconds / kDt); i < n && scene->GetName() != name; ++i) Frame();
        return scene->GetName() == name;
    }
    ScenesController* Flow() const {
        GameController* hub = GameController::_I.Get();
        return hub ? hub->_ScenesController.Get() : nullptr;
    }
    // A finger's tap at the centre of an active UI element, through the input system.
    void Tap(const std::string& name) {
        vx::GameObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
        ui.Layout(ui.GetScreenSize());
        const vx::UiSystem::Node* n = ui.FindNode(o);
        ASSERT_NE(n, nullptr) << name;
        const vx::Vec2 at{n->rect.x + n->rect.width * 0.5f, n->rect.y + n->rect.height * 0.5f};
        Frame({vx::InputEvent::TouchDown(0, at)});
        Frame({vx::InputEvent::TouchUp(0, at)});
    }
    // A press of the primary pointer anywhere on the screen.
    void PressScreen(vx::Vec2 at = {640.0f, 360.0f}) {
        Frame({vx::InputEvent::PointerDown(at)});
        Frame({vx::InputEvent::PointerUp(at)});
    }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    std::string TextOf(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        const vx::Text* t = o ? o->GetComponent<vx::Text>() : nullptr;
        return t ? t->text : std::string("<no text " + name + ">");
    }
    // Plays a campaign level to its victory and waits for the question menu: the battle
    // starts without the player's soldiers and the enemy is taken off the field.
    void WinLevel(const std::string& level, const std::string& side) {
        EnterLevel(level, side);
        SavedValues::_IsTutorialEnded = 1;  // a battle may start without soldiers
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(RunUntilClear());
        Tap("StartBattleButton");
        ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
        const std::vector<vx::Ref<Soldier>> enemies(hub->_Enemy->_FactionSoldiers.begin(), hub->_Enemy->_FactionSoldiers.end());
        for (const vx::Ref<Soldier>& s : enemies)
            if (Soldier* soldier = s.Get()) scene->Destroy(&soldier->GetGameObject());
        Run(5.5f);
        ASSERT_TRUE(IsShown(content::kLevelAskMenu));
    }
};
