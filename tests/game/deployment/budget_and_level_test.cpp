// Level setup: the budget on both sides and every difficulty, level matching, side objects,
// camera, limits, grid, next level and scene, and the start-up order of the money.
#include "DeploymentFixture.h"

#include "engine/render/Camera.h"
#include "game/cameras/CameraControls.h"
#include "game/core/ScenesController.h"
#include "game/deployment/LevelSetup.h"
#include "game/sandbox/LevelWeatherManager.h"

namespace {

using deptest::Deployment;

// The budget gains 50 for faction 1 and loses 20 for each difficulty step, with no clamp at zero:
// 0 + 50 - 2 * 20 = 10, and 30 - 2 * 20 = -10.
TEST(LevelBudget, SideAndDifficultyAdjustTheConfiguredBudget) {
    struct Case {
        int32_t budget, faction, difficulty, expected;
    } cases[] = {
        {300, 0, 0, 300}, {300, 0, 1, 280}, {300, 0, 2, 260},  // Romans
        {300, 1, 0, 350}, {300, 1, 1, 330}, {300, 1, 2, 310},  // barbarians: +50
        {0, 1, 2, 10},    {30, 0, 2, -10},                     // a negative budget stays negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelSetup::AdjustedBudget(c.budget, c.faction, c.difficulty), c.expected)
            << c.budget << " side " << c.faction << " difficulty " << c.difficulty;
}

// Adds a camera, weather, level setup and scene flow to the deployment scene, with two level
// configurations whose numbers scale with the level. A checked value therefore tells which level
// and which side was applied: a left stop of -20 can come from level 2 for the Romans or level 1
// for the barbarians, and -40 just from level 2 for the barbarians.
class Levels : public Deployment {
protected:
    // Call this before the first Run: the requested level and the faction have to be in
    // SavedValues when the level setup starts. Switches such as _TestLoadLevel can still be set
    // between this call and that Run.
    void BuildLevels(const std::string& requested, int32_t faction) {
        SavedValues::_LevelToLoad = requested;
        SavedValues::_Faction = faction;
        // This also creates the scene's own 2 x 3 grid, which stays in modes->_BuildArrayCreator
        // unless a level puts its own grid there.
        BuildDeployment(2, 3);
        // The build scope inside BuildDeployment ended with that call, so the objects below need
        // one of their own.
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* cam = scene->CreateObject("StrategyCamera");
        modes->_RtsCamera = cam->AddComponent<vx::Camera>();
        controls = cam->AddComponent<CameraControls>();
        hub->_CameraControls = controls;
        weather = scene->CreateObject("Weather")->AddComponent<LevelWeatherManager>();

        setup = scene->CreateObject("LevelSetup")->AddComponent<LevelSetup>();
        auto object = [&](const std::string& name) { return scene->CreateObject(name); };
        auto marker = [&](const std::string& name, vx::Vec3 p, vx::Vec3 e) {
            vx::GameObject* o = object(name);
            o->GetTransform().SetPosition(p);
            o->GetTransform().SetEulerAngles(e);
            return o;
        };
        onlyLevel1 = object("OnlyLevel1");
        bothSides = object("BothSides");
        romansOnly = object("RomansOnly");
        barbariansOnly = object("BarbariansOnly");
        for (int i = 1; i <= 2; ++i) {
            LevelConfiguration c;
            c._NameOfLevel = "Level" + std::to_string(i);
            c._LevelMoneyBudget = 100 * i;
            // The markers of the two sides differ in the sign of x and z, so a camera placed at
            // the wrong side's marker fails the position checks.
            c._CameraPositionROMANS = marker("CamR" + std::to_string(i), {float(i), 30, -60}, {20, 0, 0});
            c._CameraPositionBARBARIANS = marker("CamB" + std::to_string(i), {float(-i), 30, 60}, {25, 180, 0});
            c._NextLevel = "Level" + std::to_string(i + 1);
            c._NextScene = "Scene_Next" + std::to_string(i);
            c._MapMinXpositionROMANS = -10.0f * i;
            c._MapMaxXpositionROMANS = 10.0f * i;
            c._MapMinXpositionBARBARIAN = -20.0f * i;
            c._MapMaxXpositionBARBARIAN = 20.0f * i;
            c._Daytime = LevelConfiguration::Daytime::Evening;
            c._Fog = LevelConfiguration::Fog::Medium;
            c._Rain = LevelConfiguration::Rain::Low;
            vx::GameObject* g = object("Grid" + std::to_string(i));
            c._BuildArrayRomans = g->AddComponent<BuildArray>();
            c._BuildArrayBarbarians = object("GridB" + std::to_string(i))->AddComponent<BuildArray>();
            // Level 1 lists the same object for both sides. Level 2 lists one shared object and
            // one for each side, which covers the three outcomes: removed with its level, removed
            // with its side, and kept.
            if (i == 1) {
                c._RomansActivate.push_back(onlyLevel1);
                c._BarbariansActivate.push_back(onlyLevel1);
            } else {
                c._RomansActivate = {bothSides, romansOnly};
                c._BarbariansActivate = {bothSides, barbariansOnly};
            }
            setup->_LevelConfigurations.push_back(c);
        }
        flow = scene->CreateObject("ScenesController")->AddComponent<ScenesController>();
        hub->_ScenesController = flow;
    }

    CameraControls* controls = nullptr;
    LevelSetup* setup = nullptr;
    LevelWeatherManager* weather = nullptr;
    ScenesController* flow = nullptr;
    // References rather than raw pointers, because the tests ask after a run whether these objects
    // still exist; a reference to a destroyed object tests false.
    vx::ObjectRef onlyLevel1, bothSides, romansOnly, barbariansOnly;
};

TEST_F(Levels, OnlyTheRequestedLevelIsAppliedForTheRomanSide) {
    BuildLevels("Level2", 0);
    Run(0.05f);
    // The index counts from zero, so 1 is the second configuration, "Level2".
    EXPECT_EQ(setup->_ActualLevelConfiguration, 1);
    EXPECT_EQ(setup->GetLevelBudget(), 200);  // not adjusted before LateStart
    const vx::Transform& cam = modes->_RtsCamera->GetTransform();
    EXPECT_NEAR(vx::Distance(cam.GetPosition(), vx::Vec3(2, 30, -60)), 0.0f, 1e-4f);
    EXPECT_NEAR(cam.GetEulerAngles().x, 20.0f, 1e-3f);
    // Level 2 limits for the Romans: -10 * 2 and 10 * 2.
    EXPECT_EQ(controls->_LeftStop, -20.0f);
    EXPECT_EQ(controls->_RightStop, 20.0f);
    EXPECT_EQ(flow->_NextLevel, "Level3");
    EXPECT_EQ(flow->_NextScene, "Scene_Next2");
    EXPECT_EQ(SavedValues::_LevelToGoFromRatedMenu, "Scene_Next2");
    // The level's grid has replaced the scene's own one that BuildDeployment had assigned.
    EXPECT_EQ(modes->_BuildArrayCreator.Get(), setup->_LevelConfigurations[1]._BuildArrayRomans.Get());
    EXPECT_EQ(SavedValues::_LevelDayTime, 2);
    EXPECT_EQ(SavedValues::_LevelFog, 2);
    EXPECT_EQ(SavedValues::_LevelRain, 1);
    // Objects of other levels and of the other side are gone; shared ones survive.
    EXPECT_FALSE(onlyLevel1);
    EXPECT_FALSE(barbariansOnly);
    ASSERT_TRUE(bothSides);
    ASSERT_TRUE(romansOnly);
    EXPECT_TRUE(bothSides->IsActiveSelf());
    EXPECT_TRUE(romansOnly->IsActiveSelf());
}

TEST_F(Levels, TheBarbarianSideGetsItsMarkerLimitsGridAndTheBonus) {
    SavedValues::_Difficulty = 2;
    BuildLevels("Level2", 1);
    Run(0.05f);
    EXPECT_NEAR(modes->_RtsCamera->GetTransform().GetPosition().x, -2.0f, 1e-4f);
    // The barbarian limit for level 2 is -20 * 2, where the Roman one would be -20.
    EXPECT_EQ(controls->_LeftStop, -40.0f);
    EXPECT_EQ(modes->_BuildArrayCreator.Get(), setup->_LevelConfigurations[1]._BuildArrayBarbarians.Get());
    EXPECT_FALSE(romansOnly);
    EXPECT_TRUE(barbariansOnly);
    EXPECT_TRUE(bothSides);
    // Brings the total to about 0.25 s, past the moment at 0.2 s when the adjusted budget becomes
    // money.
    Run(0.2f);
    EXPECT_EQ(money->GetMoney(), 200 + 50 - 40);
}

TEST_F(Levels, MoneyIsSetAtTwoTenthsAfterTheButtonsReadTheirPrices) {
    SavedValues::_Faction = 0;
    SavedValues::_UkSlotUnits = {1, 2, 3, 4, 0, 0};
    BuildLevels("Level1", 0);  // budget 100
    // Stops between the two start-up steps: prices are read at 0.15 s, money is set at 0.2 s. If
    // the order were swapped, the icons would be judged against prices not yet read.
    Run(0.18f);
    EXPECT_EQ(money->GetMoney(), 0);
    EXPECT_EQ(buttons[3]->_Price, 40);
    Run(0.05f);
    EXPECT_EQ(money->GetMoney(), 100);
    EXPECT_EQ(money->_MoneyText->text, "100");
    EXPECT_EQ(pictures::Shown(buttons[3]->_Icon), "icon3");  // affordable at 100
    // The options menu's difficulty change adjusts the budget again, not the money.
    SavedValues::_Difficulty = 1;
    // Each call takes the current difficulty's 20 off the budget as it then stands, so two calls
    // at difficulty 1 go 100, 80, 60.
    setup->SetDificculty();
    setup->SetDificculty();
    EXPECT_EQ(setup->GetLevelBudget(), 60);
    EXPECT_EQ(money->GetMoney(), 100);
}

// A difficulty chosen in the pause menu during the deployment moves the coins left to spend at
// once, 20 a step, and keeps what was spent spent; after the deployment only the level's budget
// follows; before the budget is set there is nothing to follow.
TEST_F(Levels, ADifficultyChosenInTheLevelMovesItsBudgetAtOnce) {
    SavedValues::_Faction = 0;
    SavedValues::_Difficulty = 0;
    BuildLevels("Level1", 0);  // budget 100
    Run(0.1f);
    SavedValues::_Difficulty = 1;
    // The argument is the difficulty before the change. The budget is still unadjusted at 0.1 s;
    // applying the change here as well as in LateStart would take the 20 off twice and leave 60
    // instead of 80.
    setup->ApplyDifficultyChange(0);  // before LateStart: LateStart applies it
    Run(0.15f);
    ASSERT_EQ(money->GetMoney(), 80);
    money->DecreaseMoney(30);  // soldiers placed

    // The table runs in order, each row starting from the state the previous one left. It begins
    // with budget 80 and 50 coins (80 - 30 spent): 1 to 2 takes 20 off both, 2 to 0 gives 40 back,
    // 0 to 1 takes 20 again. The gap of 30 between budget and money stays the same throughout.
    const struct {
        int32_t from, to, budget, money;
    } steps[] = {{1, 2, 60, 30}, {2, 0, 100, 70}, {0, 1, 80, 50}};
    for (const auto& c : steps) {
        SavedValues::_Difficulty = c.to;
        setup->ApplyDifficultyChange(c.from);
        EXPECT_EQ(setup->GetLevelBudget(), c.budget) << c.from << " -> " << c.to;
        EXPECT_EQ(money->GetMoney(), c.money) << c.from << " -> " << c.to;
        EXPECT_EQ(money->_MoneyText->text, std::to_string(c.money));
    }

    modes->_GameMode = GlobalEnums::GameMode::Strategy;  // the battle has started
    SavedValues::_Difficulty = 2;
    setup->ApplyDifficultyChange(1);
    // The budget drops from 80 to 60, while the 50 coins left stay as they are because the mode is
    // no longer deployment.
    EXPECT_EQ(setup->GetLevelBudget(), 60);
    EXPECT_EQ(money->GetMoney(), 50);
}

TEST_F(Levels, AnUnknownLevelAppliesNothingAndRemovesAllSideObjects) {
    // The configurations are named Level1 and Level2, so this name matches neither.
    BuildLevels("Level9", 0);
    const vx::Vec3 before = modes->_RtsCamera->GetTransform().GetPosition();
    Run(0.05f);
    EXPECT_EQ(modes->_RtsCamera->GetTransform().GetPosition(), before);
    EXPECT_EQ(controls->_LeftStop, 100.0f);  // limits keep their previous values
    // The first run ended before the money step; this one goes past 0.2 s, so the fallback budget
    // is in place as well.
    Run(0.25f);
    EXPECT_FALSE(onlyLevel1);
    EXPECT_FALSE(bothSides);
    EXPECT_FALSE(romansOnly);
    EXPECT_EQ(modes->_BuildArrayCreator.Get(), grid);  // the scene's own grid
    EXPECT_EQ(money->GetMoney(), 250);                 // LevelSetup's own budget
}

TEST_F(Levels, TheTestSwitchForcesItsLevelOnce) {
    BuildLevels("Level2", 0);
    // Set after BuildLevels has stored "Level2" but before the first frame, so the switch has to
    // override a real request.
    setup->_TestLoadLevel = true;
    setup->_LevelToSetupTest = "Level1";
    Run(0.05f);
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level1");
    EXPECT_EQ(setup->_ActualLevelConfiguration, 0);
    // The name is cleared once used, which is what limits the override to one load; the saved
    // level keeps "Level1".
    EXPECT_FALSE(setup->_LevelToSetupTest.has_value());
}

}  // namespace
