// The scene flow of a campaign scene as the player meets it, with real pointer input: nothing
// under the black fade takes a tap, a scene that does not exist leaves the player in control,
// and a restart after a victory replays the level under its own index.
#include "tests/game/FreshGameTest.h"
#include "content/Content.h"
#include "content/levels/CampaignLevels.h"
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
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/LevelSetup.h"
#include "game/deployment/MoneyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

class FlowInPlay : public vxtest::FreshGameTest {
protected:
    void TearDown() override {
        scene.reset();
        for (auto& [name, builder] : removed) vx::SceneRegistry::Register(name, builder);
        FreshGameTest::TearDown();
    }

    // Makes sure no scene of that name exists for this test (it comes back afterwards).
    void WithoutScene(const std::string& name) {
        if (const vx::SceneRegistry::Builder* b = vx::SceneRegistry::Find(name)) {
            removed.emplace_back(name, *b);
            vx::SceneRegistry::Unregister(name);
        }
    }

    // Builds the scene of `levelName` as the level selection hands it over.
    void Start(const std::string& levelName, const std::string& side) {
        scene.reset();
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(levelName, side, error, &sceneName)) << error;
        SavedValues::_IsTutorialEnded = 1;  // a battle may start without soldiers
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        Hub();
    }
    void Hub() {
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        flow = hub->_ScenesController.Get();
        ASSERT_NE(flow, nullptr);
    }

    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    // Steps until the fade panel is clear; false when it stays up for `seconds`.
    bool RunUntilClear(float seconds = 3.0f) {
        for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) {
            if (flow->GetFadeOpacity() <= 0.0f && flow->_FadedOut) return true;
            Frame();
        }
        return false;
    }
    float Opacity() const { return flow->GetFadeOpacity(); }

    // A finger touches a screen point and lifts again, through the input system.
    void TapAt(vx::Vec2 p) {
        Frame({vx::InputEvent::TouchDown(0, p)});
        Frame({vx::InputEvent::TouchUp(0, p)});
    }
    // The centre of an active UI element's rectangle on the screen.
    vx::Vec2 CentreOf(const std::string& name) {
        vx::GameObject* o = scene->Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (o == nullptr) return {};
        vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
        ui.Layout(ui.GetScreenSize());
        const vx::UiSystem::Node* n = ui.FindNode(o);
        EXPECT_NE(n, nullptr) << name;
        if (n == nullptr) return {};
        return {n->rect.x + n->rect.width * 0.5f, n->rect.y + n->rect.height * 0.5f};
    }
    void Tap(const std::string& uiName) { TapAt(CentreOf(uiName)); }
    vx::Vec2 ScreenPointOf(vx::Vec3 world) const {
        const vx::Camera* camera = hub->_ModeManager->_RtsCamera.Get();
        const vx::Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    std::string AppliedLevel() const {
        const LevelSetup* setup = scene->FindObjectOfType<LevelSetup>();
        if (setup == nullptr || setup->_LevelConfigurations.empty()) return "";
        return setup->_LevelConfigurations[size_t(setup->_ActualLevelConfiguration)]._NameOfLevel;
    }
    // Lines of the log since it was last cleared that contain `text`.
    static int LogLinesWith(const std::string& text) {
        const std::vector<std::string> lines = vx::Log::Recent();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Starts the battle by its button with no soldier of the player's, takes the enemy off the
    // field and waits for the victory's question menu.
    void WinByTheStartButton() {
        ASSERT_TRUE(RunUntilClear());
        Tap("StartBattleButton");
        ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
        const std::vector<vx::Ref<Soldier>> enemies(hub->_Enemy->_FactionSoldiers.begin(),
                                                    hub->_Enemy->_FactionSoldiers.end());
        for (const vx::Ref<Soldier>& s : enemies)
            if (Soldier* soldier = s.Get()) scene->Destroy(&soldier->GetGameObject());
        Run(5.5f);
        ASSERT_TRUE(IsShown(content::kLevelAskMenu));
    }

    GameController* hub = nullptr;
    ScenesController* flow = nullptr;
    std::vector<std::pair<std::string, vx::SceneRegistry::Builder>> removed;
};

TEST_F(FlowInPlay, WhileTheFadeCoversTheScreenNoTapReachesButtonsSlotsOrSoldiers) {
    Start("Level1", "romans");
    Run(0.1f);  // the unit buttons are filled; the opening fade has only begun
    ASSERT_GT(Opacity(), 0.8f);
    ASSERT_EQ(hub->_SelectedUnitButton, 0);
    Tap("UnitButton1");
    EXPECT_EQ(hub->_SelectedUnitButton, 0) << "a unit button took a tap through the black fade";

    ASSERT_TRUE(RunUntilClear());
    Tap("UnitButton1");
    ASSERT_EQ(hub->_SelectedUnitButton, 1) << "the cleared fade still holds the pointer";
    Tap("UnitButton0");
    ASSERT_EQ(hub->_SelectedUnitButton, 0);

    // A deployment slot under a fade-to-black-and-back cycle.
    BuildSlot* slot = BuildArray::_I->GetSlot(0, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->_SlotPicture.Get(), nullptr);
    // The slot's picture near the ground is what takes the pointer.
    const vx::Vec2 slotAt = ScreenPointOf(slot->_SlotPicture->GetTransform().GetPosition());
    MoneyManager* money = hub->_MoneyManager.Get();
    const int32_t budget = money->GetMoney();
    flow->FadeScreenEffect();
    Run(0.9f);
    ASSERT_GT(Opacity(), 0.8f);
    TapAt(slotAt);
    EXPECT_EQ(money->GetMoney(), budget) << "a slot took a tap through the fade";
    EXPECT_TRUE(slot->GetGameObject().IsActiveSelf());
    ASSERT_TRUE(RunUntilClear());
    TapAt(slotAt);
    Run(0.1f);
    ASSERT_LT(money->GetMoney(), budget) << "the tap on the slot bought nothing once the fade was clear";
    ASSERT_EQ(hub->_Ally->_FactionSoldiers.size(), 1u);

    // The deployed soldier, once the battle runs.
    Tap("StartBattleButton");
    ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
    Run(0.3f);  // its group is formed
    Soldier* soldier = hub->_Ally->_FactionSoldiers.front().Get();
    ASSERT_NE(soldier, nullptr);
    const vx::Vec3 chest(0.0f, 1.2f, 0.0f);
    flow->FadeScreenEffect();
    Run(0.9f);
    ASSERT_GT(Opacity(), 0.8f);
    vx::Vec2 at = ScreenPointOf(soldier->GetTransform().GetPosition() + chest);
    Frame({vx::InputEvent::TouchDown(0, at)});
    EXPECT_FALSE(hub->_MovingGroup) << "a soldier took a press through the fade";
    EXPECT_EQ(hub->_Ally->_SelectedGroup, nullptr);
    Frame({vx::InputEvent::TouchUp(0, at)});
    ASSERT_TRUE(RunUntilClear());
    at = ScreenPointOf(soldier->GetTransform().GetPosition() + chest);
    Frame({vx::InputEvent::TouchDown(0, at)});
    EXPECT_TRUE(hub->_MovingGroup) << "the press did not reach the soldier once the fade was clear";
    Frame({vx::InputEvent::TouchUp(0, at)});
}

TEST_F(FlowInPlay, AMissingSceneIsLoggedTheFadeComesBackAndTheButtonsWorkAgain) {
    WithoutScene("Scene_Menu");
    Start("Level1", "romans");
    WinByTheStartButton();
    const std::string battleScene = scene->GetName();
    vx::Log::ClearRecent();
    Tap(content::kMenuButton);
    Run(1.2f);  // to black, where the load is asked for
    EXPECT_EQ(LogLinesWith("'Scene_Menu'"), 1);
    EXPECT_EQ(scene->GetName(), battleScene);
    // The same scene, fading in again, its question menu still up.
    EXPECT_LT(Opacity(), 1.0f);
    ASSERT_TRUE(RunUntilClear(1.5f)) << "the fade stayed at " << Opacity();
    EXPECT_EQ(GameController::_I.Get(), hub);
    EXPECT_TRUE(IsShown(content::kLevelAskMenu));
    Run(2.0f);
    EXPECT_EQ(LogLinesWith("'Scene_Menu'"), 1) << "the missing scene is asked for again and again";
    EXPECT_EQ(Opacity(), 0.0f);

    // The menu's buttons act again: the next level is built.
    Tap(content::kNextLevelButton);
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level2");
    Run(2.5f);
    Hub();
    EXPECT_NE(hub, nullptr);
    EXPECT_EQ(AppliedLevel(), "Level2");
}

TEST_F(FlowInPlay, WithoutTheRatingPromptTheNextLevelFollowsAtOnce) {
    WithoutScene("Scene_RateGame");
    Start("Level1", "romans");
    SavedValues::_GamesWon = 5;  // the prompt is due
    SavedValues::_GameRated = 0;
    WinByTheStartButton();
    Tap(content::kNextLevelButton);
    Run(2.5f);
    Hub();
    EXPECT_EQ(AppliedLevel(), "Level2");
    EXPECT_TRUE(IsShown("DeploymentCanvas"));
}

TEST_F(FlowInPlay, ARestartAfterAVictoryReplaysTheLevelUnderItsOwnIndex) {
    Start("Level3", "romans");
    SavedValues::LevelUnlocked() = 3;
    WinByTheStartButton();
    ASSERT_EQ(SavedValues::LevelUnlocked(), 4);

    vx::Log::ClearRecent();
    Tap(content::kRestartButton);
    Run(2.5f);
    Hub();
    EXPECT_EQ(AppliedLevel(), "Level3");
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 3);
    EXPECT_EQ(LogLinesWith("PLAYING LEVEL WITH INDEX : 3"), 1);
    EXPECT_EQ(LogLinesWith("PLAYING LEVEL WITH INDEX : 4"), 0);

    // Won again: the level after it stays the only one opened, in memory and in the store.
    WinByTheStartButton();
    EXPECT_EQ(SavedValues::LevelUnlocked(), 4);
    EXPECT_EQ(vx::PlayerPrefs::GetInt("LevelUnlockedUkKey", 0), 4);

    // And the next level is played under its own index.
    vx::Log::ClearRecent();
    Tap(content::kNextLevelButton);
    Run(2.5f);
    Hub();
    EXPECT_EQ(AppliedLevel(), "Level4");
    EXPECT_EQ(LogLinesWith("PLAYING LEVEL WITH INDEX : 4"), 1);
}

}  // namespace
