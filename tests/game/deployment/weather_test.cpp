// Weather: daytime, fog and rain applied to the renderer's sky, sun, ambient and fog and to the
// camera effects; the sandbox buttons and texts; the level activator on effect templates.
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/core/SavedValues.h"
#include "game/sandbox/LevelWeatherManager.h"
#include "game/sandbox/SandboxWeatherManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that builds a small weather scene by hand: a light as the sun, a star object, four fog
// and four rain objects, and three texts, all wired to one SandboxWeatherManager. Tests write
// levels into SavedValues, call the manager, then read the result from the render settings, the
// active objects and the texts. SavedValues is shared static state, so it is reset both before and
// after each test.
class Weather : public ::testing::Test {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        scene = std::make_unique<vx::Scene>("Weather_Test");
        vx::Scene::BuildScope build(*scene);
        sun = scene->CreateObject("Sun")->AddComponent<vx::Light>();
        stars = scene->CreateObject("Stars");
        manager = scene->CreateObject("Weather")->AddComponent<SandboxWeatherManager>();
        manager->_StarsObject = stars;
        // The night and morning sun colours differ, so a check for one cannot pass on the other.
        manager->_DirectionalNightColor = {0.2f, 0.2f, 0.5f, 1};
        manager->_AmbientNightColor = {0.1f, 0.1f, 0.2f, 1};
        manager->_DirectionalMorningColor = {1.0f, 0.8f, 0.7f, 1};
        manager->_NightSkybox.topColor = {0.01f, 0.02f, 0.05f, 1};
        // Names count from 1 but the lists count from 0, so "Fog1" sits at index 0 and belongs to
        // level 1.
        for (int i = 0; i < 4; ++i) {
            manager->_RtsCamFogs.push_back(scene->CreateObject("Fog" + std::to_string(i + 1)));
            manager->_RtsCamRains.push_back(scene->CreateObject("Rain" + std::to_string(i + 1)));
        }
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        manager->_DayTimeText = vx::UiBuilder::CreateText(canvas, "Day", "", 10, {0, 0}, {10, 10})->GetComponent<vx::Text>();
        manager->_FogText = vx::UiBuilder::CreateText(canvas, "FogT", "", 10, {0, 0}, {10, 10})->GetComponent<vx::Text>();
        manager->_RainText = vx::UiBuilder::CreateText(canvas, "RainT", "", 10, {0, 0}, {10, 10})->GetComponent<vx::Text>();
        // The outer index is the daytime and the inner one the language: daytime 3 with language 1
        // gives "Matin".
        manager->_DayTimeLocalizedWords = {{{"Afternoon", "Après-midi"}, {"Night", "Nuit"}, {"Evening", "Soir"},
                                            {"Morning", "Matin"}}};
    }
    void TearDown() override {
        // The scene goes first, so none of its objects is still alive when the values are reset.
        // The sun and manager pointers dangle from here on.
        scene.reset();
        SavedValues::ResetToInitialValues();
    }
    vx::RenderSettings& Look() { return scene->GetOrCreateSystem<vx::Renderer>().Settings(); }
    // Returns the index of the one active object, -1 if none is active and -2 if several are, so a
    // level that fails to hide the previous object cannot pass as a valid index.
    int ShownIndex(const std::vector<vx::ObjectRef>& list) {
        int shown = -1, count = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->IsActiveSelf()) shown = int(i), ++count;
        return count > 1 ? -2 : shown;
    }

    std::unique_ptr<vx::Scene> scene;
    vx::Light* sun = nullptr;
    vx::ObjectRef stars;
    SandboxWeatherManager* manager = nullptr;
};

TEST_F(Weather, FogLevelZeroIsAThinBlueHazeWithoutCameraFog) {
    scene->Step(1.0f / 60.0f);  // applies the stored values at start
    EXPECT_TRUE(Look().fog);
    EXPECT_EQ(Look().fogMode, vx::FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(Look().fogDensity, 0.001f);
    EXPECT_FLOAT_EQ(Look().fogColor.g, 0.7765689f);
    // At level 0 the haze comes from the render settings alone; no camera fog object is active.
    EXPECT_EQ(ShownIndex(manager->_RtsCamFogs), -1);
    EXPECT_EQ(manager->_FogText->text, "0 %");
}

TEST_F(Weather, EachFogAndRainLevelShowsItsObjectDensityAndText) {
    struct Case {
        int level;
        float density;
        const char* text;
    } cases[] = {{1, 0.0012f, "25 %"}, {2, 0.0025f, "50 %"}, {3, 0.0037f, "75 %"}, {4, 0.0055f, "100 %"}};
    // One manager runs through all the cases, so each step also checks that the object of the
    // level before was hidden again.
    for (const Case& c : cases) {
        SavedValues::_LevelFog = c.level;
        SavedValues::_LevelRain = c.level;
        manager->SetScene();
        EXPECT_FLOAT_EQ(Look().fogDensity, c.density) << c.level;
        EXPECT_EQ(ShownIndex(manager->_RtsCamFogs), c.level - 1);
        EXPECT_EQ(ShownIndex(manager->_RtsCamRains), c.level - 1);
        EXPECT_EQ(manager->_FogText->text, c.text);
        EXPECT_EQ(manager->_RainText->text, c.text);
    }
    // Out of range: fog settings and texts stay as they were.
    SavedValues::_LevelFog = 7;
    manager->SetScene();
    // These are the values of level 4, the last case of the loop above.
    EXPECT_FLOAT_EQ(Look().fogDensity, 0.0055f);
    EXPECT_EQ(manager->_FogText->text, "100 %");
}

TEST_F(Weather, NightShowsTheStarsAndSetsSunAmbientAndSky) {
    SavedValues::_LevelDayTime = 1;
    manager->SetScene();
    EXPECT_TRUE(stars->IsActiveSelf());
    EXPECT_EQ(sun->color, manager->_DirectionalNightColor);
    EXPECT_EQ(Look().ambientColor, manager->_AmbientNightColor);
    EXPECT_EQ(Look().sky, manager->_NightSkybox);
    EXPECT_EQ(manager->_DayTimeText->text, "Night");
    // Going from night to morning in the same scene also proves that the stars are switched off
    // again, not just left off.
    SavedValues::_Language = 1;
    SavedValues::_LevelDayTime = 3;
    manager->SetScene();
    EXPECT_FALSE(stars->IsActiveSelf());
    EXPECT_EQ(sun->color, manager->_DirectionalMorningColor);
    EXPECT_EQ(manager->_DayTimeText->text, "Matin");
}

TEST_F(Weather, ButtonsStepAndWrap) {
    // Daytime has four values, 0 to 3, while fog and rain have five, 0 to 4, so they wrap at
    // different points.
    SavedValues::_LevelDayTime = 3;
    manager->ChangeDayTime();
    EXPECT_EQ(SavedValues::_LevelDayTime, 0);
    SavedValues::_LevelFog = 4;
    manager->ChangeFogLevel();
    EXPECT_EQ(SavedValues::_LevelFog, 0);
    // Rain starts at 0 after the reset: four presses reach 4 and the fifth wraps.
    for (int i = 0; i < 4; ++i) manager->ChangeRainLevel();
    EXPECT_EQ(SavedValues::_LevelRain, 4);
    manager->ChangeRainLevel();
    EXPECT_EQ(SavedValues::_LevelRain, 0);
}

TEST_F(Weather, FirstPersonPlayerGetsOnlyTheEffectsOfThePresentWeather) {
    vx::TemplateRegistry::Register("Test_FpsFog", [](vx::Scene& s) {
        vx::GameObject* root = s.CreateObject("FpsFog");
        auto* activator = root->AddComponent<RainLevelActivator>();
        activator->_IsFog = true;
        // The four levels are children of the root, so the activator's choice can be read from the
        // child count.
        for (int i = 0; i < 4; ++i) activator->_RainLevelObjects.push_back(s.CreateObject("FogLevel" + std::to_string(i + 1), root));
        return root;
    });
    vx::TemplateRegistry::Register("Test_FpsRain", [](vx::Scene& s) { return s.CreateObject("FpsRain"); });
    manager->_FpsFogTemplate = vx::Template("Test_FpsFog");
    manager->_FpsRainTemplate = vx::Template("Test_FpsRain");
    // With rain at 0 the rain template must not be attached, which is why the player is expected
    // to have a single child.
    SavedValues::_LevelRain = 0;
    SavedValues::_LevelFog = 2;
    vx::GameObject* player = scene->CreateObject("Player");
    manager->AddFpsRainTemplateToTransform(&player->GetTransform());
    // The children are counted only after a few frames, to give the activator time to run and the
    // removed objects time to leave the hierarchy.
    for (int i = 0; i < 3; ++i) scene->Step(1.0f / 60.0f);
    ASSERT_EQ(player->GetTransform().GetChildCount(), 1);
    vx::GameObject& fog = player->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(fog.GetName(), "FpsFog");
    ASSERT_EQ(fog.GetTransform().GetChildCount(), 1);  // only the second level's object remains
    EXPECT_EQ(fog.GetTransform().GetChild(0)->GetGameObject().GetName(), "FogLevel2");
}

}  // namespace
