// A campaign battle scene as the player gets it: one strategy camera placed by the level, one
// battle screen whose question menus lead through the campaign's scene flow, the deployment
// panel before the order buttons, and one set of scenery that leaves the field, the grids and
// the camera's side clear.
#include "tests/game/FreshGameTest.h"
#include "content/Content.h"
#include "content/levels/CampaignLevels.h"
#include "content/levels/CampaignScenes.h"
#include "content/looks/Looks.h"
#include "content/ui/BattleCanvas.h"
#include "content/ui/OptionsPanel.h"
#include "content/ui/PauseMenu.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/AnimationWater.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/LevelSetup.h"
#include "game/deployment/MoneyManager.h"
#include "game/frontend/OptionsMenu.h"
#include "game/frontend/PauseController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using content::CampaignLevel;
using content::CampaignLevels;
using content::CampaignSide;

class CampaignSceneTest : public vxtest::FreshGameTest {
protected:

    // Builds the scene of `levelName` for a side as the level selection hands it over.
    void Start(const std::string& levelName, const std::string& side) {
        scene.reset();
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(levelName, side, error, &sceneName)) << error;
        SavedValues::_IsTutorialEnded = 1;  // a battle may start without soldiers
        level = CampaignLevels::Default().Find(levelName);
        ASSERT_NE(level, nullptr);
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        Hub();
    }
    void Hub() {
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
        ASSERT_NE(modes, nullptr);
    }
    const CampaignSide& Side() const { return SavedValues::_Faction == 1 ? level->barbarians : level->romans; }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
    }
    bool Click(const std::string& name) { return scene->GetOrCreateSystem<vx::UiSystem>().ClickByName(name); }
    // Until the opening fade has cleared, a tap lands on the fade, not on what is under it.
    void RunPastTheFade() { Run(1.1f); }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (vx::GameObject* o : scene->GetAllObjects()) n += o->GetName() == name;
        return n;
    }
    // The level configuration the scene's level setup applied.
    std::string AppliedLevel() const {
        const LevelSetup* setup = scene->FindObjectOfType<LevelSetup>();
        if (setup == nullptr || setup->_LevelConfigurations.empty()) return "";
        return setup->_LevelConfigurations[size_t(setup->_ActualLevelConfiguration)]._NameOfLevel;
    }
    // Starts the battle with no soldier of the player's and removes the enemy's: the next
    // check is a victory. Without removing them it is a defeat.
    void StartBattleEndingIn(bool victory) {
        ASSERT_TRUE(Click("StartBattleButton"));
        if (victory) {
            const std::vector<vx::Ref<Soldier>> enemies(hub->_Enemy->_FactionSoldiers.begin(),
                                                        hub->_Enemy->_FactionSoldiers.end());
            for (const vx::Ref<Soldier>& s : enemies)
                if (Soldier* soldier = s.Get()) scene->Destroy(&soldier->GetGameObject());
        }
        Run(1.2f);
        ASSERT_TRUE(IsShown(victory ? content::kVictoryBanner : content::kDefeatBanner));
        Run(4.0f);
        ASSERT_TRUE(IsShown(victory ? content::kLevelAskMenu : content::kRestartLevelAskMenu));
        ASSERT_FLOAT_EQ(vx::Time::TimeScale(), 0.0f);
    }

    const CampaignLevel* level = nullptr;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
};

TEST_F(CampaignSceneTest, OneStrategyCameraStandsAtTheLevelsMarkerWithinItsPanLimits) {
    const char* cases[][2] = {{"Level1", "romans"}, {"Level12", "barbarians"}, {"Level27", "barbarians"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " " + c[1]);
        Start(c[0], c[1]);
        Run(0.3f);  // past the camera's LateStart, which records the home view
        const std::vector<CameraControls*> controls = scene->FindObjectsOfType<CameraControls>(true);
        ASSERT_EQ(controls.size(), 1u);
        CameraControls* camera = controls.front();
        EXPECT_EQ(hub->_CameraControls.Get(), camera);
        ASSERT_NE(modes->_RtsCamera.Get(), nullptr);
        EXPECT_EQ(&modes->_RtsCamera->GetGameObject(), &camera->GetGameObject());
        EXPECT_EQ(camera->_Camera.Get(), modes->_RtsCamera.Get());

        const CampaignSide& side = Side();
        EXPECT_FLOAT_EQ(camera->_LeftStop, side.panMin);
        EXPECT_FLOAT_EQ(camera->_RightStop, side.panMax);
        // The marker: the level's authored view, drawn straight back (never sideways, never
        // closer) where the grid needs more room above the deployment panel.
        const vx::GameObject* marker =
            scene->FindIncludingInactive(std::string(c[0]) + (SavedValues::_Faction == 1 ? "_CameraBarbarians" : "_CameraRomans"));
        ASSERT_NE(marker, nullptr);
        const vx::Vec3 at = marker->GetTransform().GetPosition();
        EXPECT_LT(vx::Distance(camera->GetTransform().GetPosition(), at), 0.01f);
        EXPECT_LT(vx::Distance(camera->_StartPosition, at), 0.01f);
        const vx::Vec3 forward = camera->GetTransform().GetForward();
        const vx::Vec3 expected = vx::Euler(side.cameraEuler.x, side.cameraEuler.y, side.cameraEuler.z) * vx::Vec3(0, 0, 1);
        EXPECT_GT(vx::Dot(forward, expected), 0.999f);
        EXPECT_NEAR(at.x, side.cameraPosition.x, 0.01f);
        EXPECT_LE(vx::Dot(at - side.cameraPosition, expected), 0.01f);
    }
}

TEST_F(CampaignSceneTest, OneBattleScreenWhoseOrderButtonsWaitForTheStartOfTheBattle) {
    Start("Level3", "romans");
    // The battle screen's canvases are the only ones: no second order canvas, texts or menus.
    for (const char* name : {content::kStrategyCanvas, content::kAttackButton, content::kHoldButton,
                             content::kFallBackButton, content::kVictoryBanner, content::kDefeatBanner,
                             content::kLevelAskMenu, content::kRestartLevelAskMenu, content::kNextLevelButton,
                             "DeploymentCanvas", "StartBattleButton"})
        EXPECT_EQ(CountNamed(name), 1) << name;
    EXPECT_EQ(CountNamed(content::kRestartButton), 2);  // one in each question menu
    EXPECT_EQ(CountNamed(content::kMenuButton), 2);
    for (const char* gone : {"BattleCanvas", "RetreatButton", "VictoryText", "DefeatText", "RetryButton",
                             "DefeatMenuButton", "EndCanvas"})
        EXPECT_EQ(scene->FindIncludingInactive(gone), nullptr) << gone;

    EXPECT_EQ(modes->_RtsCanvas.Get(), scene->FindIncludingInactive(content::kStrategyCanvas));
    EXPECT_EQ(modes->_BuildingCanvas.Get(), scene->FindIncludingInactive("DeploymentCanvas"));
    const auto* checker = hub->GetComponent<WinLossChecker>();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->_VictoryVisual.Get(), scene->FindIncludingInactive(content::kVictoryBanner));
    EXPECT_EQ(checker->_DefeatVisual.Get(), scene->FindIncludingInactive(content::kDefeatBanner));
    EXPECT_EQ(checker->_LevelAskMenu.Get(), scene->FindIncludingInactive(content::kLevelAskMenu));
    EXPECT_EQ(checker->_RestartLevelAskMenu.Get(), scene->FindIncludingInactive(content::kRestartLevelAskMenu));

    RunPastTheFade();
    EXPECT_TRUE(IsShown("DeploymentCanvas"));
    EXPECT_FALSE(IsShown(content::kStrategyCanvas));
    EXPECT_FALSE(Click(content::kAttackButton));
    ASSERT_TRUE(Click("StartBattleButton"));
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
    EXPECT_FALSE(IsShown("DeploymentCanvas"));
    EXPECT_TRUE(IsShown(content::kStrategyCanvas));
    EXPECT_TRUE(Click(content::kFallBackButton));
    EXPECT_TRUE(Click(content::kAttackButton));
}

// The speed buttons belong to the battle: beside the deployment only the pause button stands,
// and the speeds come with the start of the battle (a press on them cannot speed up deploying).
TEST_F(CampaignSceneTest, TheSpeedButtonsComeWithTheStartOfTheBattleNotWithTheDeployment) {
    Start("Level3", "romans");
    RunPastTheFade();
    ASSERT_TRUE(IsShown("DeploymentCanvas"));
    EXPECT_TRUE(IsShown(content::kPauseButton));
    ASSERT_NE(hub->_PauseController->_TimeScaleBar.Get(), nullptr);
    EXPECT_FALSE(hub->_PauseController->_TimeScaleBar.Get()->IsActiveInHierarchy());
    EXPECT_FALSE(Click(PauseController::TimeScaleButtonName(4.0f)));
    ASSERT_TRUE(Click("StartBattleButton"));
    Run(0.05f);
    EXPECT_TRUE(hub->_PauseController->_TimeScaleBar.Get()->IsActiveInHierarchy());
    EXPECT_TRUE(Click(PauseController::TimeScaleButtonName(4.0f)));
    EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 4.0f);
}

TEST_F(CampaignSceneTest, TheVictoryMenusNextLevelButtonBuildsTheNextLevelThroughTheSceneFlow) {
    Start("Level1", "romans");
    RunPastTheFade();
    StartBattleEndingIn(true);
    ScenesController* flow = hub->_ScenesController.Get();
    ASSERT_NE(flow, nullptr);
    const vx::Ref<GameController> oldHub = hub;
    ASSERT_TRUE(Click(content::kNextLevelButton));
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level2");
    EXPECT_EQ(flow->_SceneIwillLoad, level->nextScene);

    Run(2.5f);  // the fade-out, then the next scene starts
    EXPECT_FALSE(oldHub);
    Hub();
    EXPECT_GT(vx::Time::TimeScale(), 0.0f);
    EXPECT_EQ(AppliedLevel(), "Level2");
    EXPECT_FALSE(IsShown(content::kLevelAskMenu));
    EXPECT_TRUE(IsShown("DeploymentCanvas"));
}

TEST_F(CampaignSceneTest, TheDefeatMenusButtonsRestartTheLevelOrLeaveForTheMenu) {
    Start("Level27", "barbarians");
    RunPastTheFade();
    StartBattleEndingIn(false);
    const vx::Ref<GameController> oldHub = hub;
    ASSERT_TRUE(Click(content::kRestartButton));  // the shown menu's
    Run(2.5f);
    EXPECT_FALSE(oldHub);
    Hub();
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level27");
    EXPECT_EQ(AppliedLevel(), "Level27");
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Building);
    EXPECT_FALSE(IsShown(content::kRestartLevelAskMenu));

    // Lost again: this time the menu button.
    RunPastTheFade();
    StartBattleEndingIn(false);
    ASSERT_TRUE(Click(content::kMenuButton));
    EXPECT_EQ(hub->_ScenesController->_SceneIwillLoad, "Scene_Menu");
}

// The pause menu's two questions: a restart builds the same level again, from its deployment
// and with time running; leaving goes to the menu through the scene flow.
TEST_F(CampaignSceneTest, ThePauseMenusQuestionsRestartTheLevelOrLeaveForTheMenu) {
    Start("Level2", "romans");
    Run(1.5f);
    const vx::Ref<GameController> oldHub = hub;
    ASSERT_TRUE(Click(content::kPauseButton));
    ASSERT_TRUE(Click(content::kGoToRestartAskMenuButton));
    ASSERT_TRUE(Click(content::kRestartLevelButton));
    EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 0.0f) << "the battle ran on during the fade";
    Run(2.5f);
    EXPECT_FALSE(oldHub);
    Hub();
    EXPECT_GT(vx::Time::TimeScale(), 0.0f);
    EXPECT_EQ(AppliedLevel(), "Level2");
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Building);
    EXPECT_TRUE(IsShown("DeploymentCanvas"));
    EXPECT_FALSE(IsShown(content::kRestartAskMenu));

    Run(1.5f);
    ASSERT_TRUE(Click(content::kPauseButton));
    ASSERT_TRUE(Click(content::kGoToQuitAskMenuButton));
    ASSERT_TRUE(Click(content::kBackToMenuButton));
    EXPECT_EQ(hub->_ScenesController->_SceneIwillLoad, "Scene_Menu");
}

// A difficulty chosen in the pause menu during the deployment: the coins shown when the game
// goes on are already the new difficulty's.
TEST_F(CampaignSceneTest, ADifficultyChosenInThePauseMenuMovesTheDeploymentsCoinsAtOnce) {
    Start("Level1", "romans");
    Run(1.5f);
    const MoneyManager* money = hub->_MoneyManager.Get();
    ASSERT_NE(money, nullptr);
    const int32_t coins = money->GetMoney();
    ASSERT_EQ(SavedValues::_Difficulty, 0);
    ASSERT_TRUE(Click(content::kPauseButton));
    ASSERT_TRUE(Click(content::kGoToOptionsMenuButton));
    ASSERT_TRUE(Click(content::DifficultyButtonName(2)));
    ASSERT_TRUE(Click(content::kGoToMainPauseMenuButton));
    ASSERT_TRUE(Click(content::kContinueGameButton));
    Run(0.05f);
    EXPECT_EQ(money->GetMoney(), coins - 40);
    EXPECT_TRUE(IsShown("DeploymentCanvas"));
    const vx::GameObject* text = scene->Find("MoneyText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<vx::Text>()->text, std::to_string(coins - 40));
}

// The marsh's pools are water whose ripples drift; the other maps have none.
TEST_F(CampaignSceneTest, TheMarshsPoolsAreWaterThatDrifts) {
    Start("Level22", "romans");
    std::vector<AnimationWater*> pools;
    for (vx::GameObject* o : scene->GetAllObjects())
        if (o->GetName() == "Pool") {
            AnimationWater* water = o->GetComponent<AnimationWater>();
            ASSERT_NE(water, nullptr) << "a pool without moving water";
            pools.push_back(water);
        }
    ASSERT_FALSE(pools.empty());
    Run(2.0f);
    for (AnimationWater* water : pools) {
        const vx::MeshRenderer* surface = water->rend.Get();
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(surface->texture);
        EXPECT_GT(vx::Length(surface->textureOffset), 0.02f);
    }
    Start("Level1", "romans");
    EXPECT_EQ(scene->FindObjectOfType<AnimationWater>(true), nullptr);
}

// From behind the enemy's line their horn and drums sound a moment after the scene starts.
TEST_F(CampaignSceneTest, TheEnemysHornSoundsFromTheirCampAsTheDeploymentBegins) {
    Start("Level3", "romans");
    const vx::GameObject* horn = scene->Find("EnemyCampHorn");
    ASSERT_NE(horn, nullptr);
    EXPECT_GT(horn->GetTransform().GetPosition().x, 60.0f) << "not behind the enemy's line";
    Run(2.0f);
    EXPECT_EQ(scene->Find("Sound_CommandFire"), nullptr);
    Run(0.7f);
    const vx::GameObject* call = scene->Find("Sound_CommandFire");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetTransform().GetPosition(), horn->GetTransform().GetPosition());
    EXPECT_NE(scene->Find("Sound_March"), nullptr);
}

// From graphics quality 3 the strategy camera glows in the level's colour; below, not at all.
TEST_F(CampaignSceneTest, TheCamerasGlowTakesTheLevelsColourFromQualityThree) {
    Start("Level22", "romans");
    Run(1.5f);  // the opening fade takes every tap until it clears
    const LevelSetup* setup = hub->_LevelSetup.Get();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(Click(content::kPauseButton));
    ASSERT_TRUE(Click(content::kGoToOptionsMenuButton));
    const vx::Camera* camera = modes->_RtsCamera.Get();
    ASSERT_TRUE(Click(content::QualityButtonName(2)));
    EXPECT_FALSE(camera->postProcessing.enabled);
    ASSERT_TRUE(Click(content::QualityButtonName(3)));
    EXPECT_TRUE(camera->postProcessing.enabled);
    EXPECT_EQ(camera->postProcessing.bloomColor, setup->_LevelBloomColor);
    const vx::Color unauthored{0.0f, 0.1806064f, 1.0f, 1.0f};  // the level setup's own default
    EXPECT_NE(setup->_LevelBloomColor, unauthored) << "the map keeps the default tint";
}

// What stands on a campaign map: one set of scenery from the looks' templates.
struct Placed {
    std::string name;
    vx::Vec3 at;
};

std::vector<Placed> SceneryOf(const vx::Scene& scene) {
    std::vector<Placed> out;
    for (vx::GameObject* o : scene.GetAllObjects()) {
        const vx::Transform* parent = o->GetTransform().GetParent();
        const bool mapOwn = parent != nullptr && parent->GetGameObject().GetName() == "MapScenery";
        if (o->GetTag() == "Scenery" || mapOwn) out.push_back({o->GetName(), o->GetTransform().GetPosition()});
    }
    return out;
}

TEST_F(CampaignSceneTest, EachMapHasOneSceneryOfItsOwnOffTheFieldTheGridsAndTheCamerasSide) {
    struct Case {
        const char* level;
        const char* side;
    } cases[] = {{"Level1", "romans"}, {"Level8", "barbarians"}, {"Level15", "romans"}, {"Level22", "barbarians"}};
    std::map<std::string, std::map<std::string, int>> kindsPerScene;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.side);
        Start(c.level, c.side);
        Run(0.1f);
        const bool barbarians = SavedValues::_Faction == 1;
        const CampaignSide& side = Side();
        const float cameraSide = side.cameraPosition.z < 0.0f ? -1.0f : 1.0f;
        std::map<std::string, int>& kinds = kindsPerScene[level->scene];
        for (const Placed& p : SceneryOf(*scene)) {
            ++kinds[p.name];
            const bool banner = p.name == content::looks::kRomanBannerTemplate ||
                                p.name == content::looks::kBarbarianBannerTemplate;
            if (banner) {
                // The player's banners behind the player's line at -X, the enemy's at +X.
                const bool own = (p.name == content::looks::kBarbarianBannerTemplate) == barbarians;
                EXPECT_EQ(own, p.at.x < 0.0f) << p.name << " at " << p.at.x;
            } else {
                EXPECT_TRUE(std::fabs(p.at.x) > 75.0f || std::fabs(p.at.z) > 42.0f)
                    << p.name << " on the fighting ground at " << p.at.x << ", " << p.at.z;
            }
            // Nothing on the player's grid nor right beside it.
            const float x1 = side.gridOrigin.x + (side.rows - 1) * side.spacing;
            const float z1 = side.gridOrigin.y + (side.columns - 1) * side.spacing;
            EXPECT_FALSE(p.at.x > side.gridOrigin.x - 3.0f && p.at.x < x1 + 3.0f && p.at.z > side.gridOrigin.y - 3.0f &&
                         p.at.z < z1 + 3.0f)
                << p.name << " on the grid at " << p.at.x << ", " << p.at.z;
            // The camera's side stays open.
            EXPECT_LT(p.at.z * cameraSide, 30.5f) << p.name << " in front of the camera";
        }
        // One camp and one village, built from the templates; none of the old boxes.
        EXPECT_EQ(kinds[content::looks::kHutTemplate], 2);
        EXPECT_EQ(kinds[content::looks::kTentTemplate], 4);
        EXPECT_EQ(kinds[content::looks::kRomanBannerTemplate], 2);
        EXPECT_EQ(kinds[content::looks::kBarbarianBannerTemplate], 2);
        for (const char* box : {"Tent", "Hut", "Pole", "Banner", "Trunk", "Crown", "Rock"})
            EXPECT_EQ(kinds[box], 0) << box;
    }
    // The maps tell apart: woods in the forest, rocks on the hills, bushes on the meadow,
    // pools and reeds in the marsh.
    auto trees = [&](const char* map) {
        auto& k = kindsPerScene[map];
        return k[content::looks::kOakTemplate] + k[content::looks::kPineTemplate];
    };
    EXPECT_GT(trees("Scene_Battle_Forest"), 2 * trees("Scene_Battle_Meadow"));
    EXPECT_GT(kindsPerScene["Scene_Battle_Hills"][content::looks::kRockTemplate],
              3 * kindsPerScene["Scene_Battle_Meadow"][content::looks::kRockTemplate]);
    EXPECT_GT(kindsPerScene["Scene_Battle_Meadow"]["Bush"], 10);
    EXPECT_GT(kindsPerScene["Scene_Battle_Marsh"]["Pool"], 0);
    EXPECT_GT(kindsPerScene["Scene_Battle_Marsh"]["Reeds"], 20);
    EXPECT_EQ(kindsPerScene["Scene_Battle_Forest"]["Bush"], 0);
}

}  // namespace
