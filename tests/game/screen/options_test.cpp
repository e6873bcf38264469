// The options panel of a battle's pause menu: each choice takes effect at once (the renderer's
// quality, the rendering resolution, the grass, the post-processing, the mixer's volume, the
// difficulty) and is stored at once, so it is there again after a restart; a damaged store
// opens with the defaults.

#include "tests/game/screen/ScreenFixture.h"

#include "content/ui/OptionsPanel.h"
#include "content/ui/PauseMenu.h"
#include "engine/audio/AudioMixer.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Ui.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/OptionsMenu.h"

#include <fstream>
#include <vector>

namespace {

class Options : public ScreenFixture {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        ScreenFixture::SetUp();
    }
    // The store is the data directory's, as in the game (bound before the scene's first frame,
    // whose graphics settings store the progress).
    void BeforeFirstFrame() override {
        if (!vx::PlayerPrefs::Store().IsBound()) vx::PlayerPrefs::Open(vx::DataDirectory::Current());
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        vx::PlayerPrefs::Store() = vx::PreferenceStore();
        SavedValues::ResetToInitialValues();
        vx::AudioMixer::Main().SetFloat("volume", 0.0f);
        vx::QualitySettings::SetQualityLevel(4);
        vx::QualitySettings::SetRenderScale(1.0f);
        vx::Input::State().Reset();
    }

    void OpenOptions() {
        ASSERT_TRUE(Click(content::kPauseButton));
        ASSERT_TRUE(Click(content::kGoToOptionsMenuButton));
        Run(0.02f);
        ASSERT_TRUE(IsShown(content::kOptionsBox));
    }
    OptionsMenu* Menu() const {
        vx::GameObject* box = scene->FindIncludingInactive(content::kOptionsBox);
        return box ? box->GetComponent<OptionsMenu>() : nullptr;
    }
    vx::Terrain* Ground() const { return scene->FindObjectOfType<vx::Terrain>(true); }
    vx::Camera* StrategyCamera() const { return modes->_RtsCamera.Get(); }
    float Volume() const {
        float db = 0.0f;
        vx::AudioMixer::Main().GetFloat("volume", db);
        return db;
    }
    bool Chosen(const std::string& button) const {
        vx::GameObject* b = scene->FindIncludingInactive(button);
        vx::Transform* mark = b ? b->GetTransform().Find("Chosen") : nullptr;
        return mark != nullptr && mark->GetGameObject().IsActiveInHierarchy();
    }
    // The process ends and starts again: the values in memory are gone, the store is read
    // back from its file and loaded as the lobby does.
    void Restart() {
        scene.reset();
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::Store() = vx::PreferenceStore();
        vx::AudioMixer::Main().SetFloat("volume", 0.0f);
        vx::QualitySettings::SetQualityLevel(4);
        vx::QualitySettings::SetRenderScale(1.0f);
        vx::PlayerPrefs::Open(vx::DataDirectory::Current());  // false for a damaged file, which it sets aside
        SaveGame::Load();
        Build();
    }
};

// Graphics quality 0..4 drives the renderer's quality level, the rendering resolution, the
// grass and the camera's bloom, at once.
TEST_F(Options, EachGraphicsQualityDrivesTheRendererAtOnce) {
    const struct {
        int quality;
        int renderW, renderH;  // of a 1920 x 1080 screen
        float grassDistance, grassDensity;
        bool bloom;
    } cases[] = {
        {0, 1344, 756, 60.0f, 0.05f, false},  {1, 1440, 810, 150.0f, 0.1f, false},
        {2, 1536, 864, 180.0f, 0.2f, false},  {3, 1728, 972, 220.0f, 0.3f, true},
        {4, 1920, 1080, 250.0f, 0.8f, true},
    };
    OpenOptions();
    for (const auto& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        ASSERT_TRUE(Click(content::QualityButtonName(c.quality)));
        EXPECT_EQ(SavedValues::_QualityLevel, c.quality);
        EXPECT_EQ(vx::QualitySettings::GetQualityLevel(), c.quality);
        int w = 0, h = 0;
        vx::QualitySettings::GetRenderSize(1920, 1080, w, h);
        EXPECT_EQ(w, c.renderW);
        EXPECT_EQ(h, c.renderH);
        EXPECT_FLOAT_EQ(Ground()->detailObjectDistance, c.grassDistance);
        EXPECT_FLOAT_EQ(Ground()->detailObjectDensity, c.grassDensity);
        EXPECT_EQ(StrategyCamera()->postProcessing.enabled, c.bloom);
        EXPECT_EQ(vx::PlayerPrefs::GetInt("QualityLevelKey", -1), c.quality) << "not stored at once";
        EXPECT_TRUE(Chosen(content::QualityButtonName(c.quality)));
        EXPECT_FALSE(Chosen(content::QualityButtonName((c.quality + 1) % 5)));
        EXPECT_EQ(Menu()->_GraphicsText->text, Menu()->_LocalizedWords[3 + c.quality]);
    }
}

// The single cycling operations: five presses of the graphics button come back to the start,
// each one stored; three of the difficulty, two of the sound.
TEST_F(Options, TheCyclingOperationsComeBackToTheStart) {
    OpenOptions();
    OptionsMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    const int32_t quality = SavedValues::_QualityLevel;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(menu->CallOperation("ChangeGraphics"));
        EXPECT_EQ(SavedValues::_QualityLevel, (quality + i) % 5);
        EXPECT_EQ(vx::PlayerPrefs::GetInt("QualityLevelKey", -1), (quality + i) % 5);
    }
    EXPECT_EQ(SavedValues::_QualityLevel, quality);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(menu->CallOperation("ChangeDifficulty"));
        EXPECT_EQ(SavedValues::_Difficulty, i % 3);
    }
    ASSERT_TRUE(menu->CallOperation("ChangeVolume"));
    EXPECT_EQ(SavedValues::_SoundVolume, 0);
    EXPECT_FLOAT_EQ(Volume(), -80.0f);
    ASSERT_TRUE(menu->CallOperation("ChangeVolume"));
    EXPECT_EQ(SavedValues::_SoundVolume, 1);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
}

// Every option, chosen in the pause menu, is there again after the game is restarted: in the
// stored values, on the panel, and in effect (renderer, mixer) from the next scene's start.
TEST_F(Options, EveryOptionSurvivesARestart) {
    OpenOptions();
    ASSERT_TRUE(Click(content::QualityButtonName(3)));
    ASSERT_TRUE(Click(content::kSoundOffButton));
    EXPECT_FLOAT_EQ(Volume(), -80.0f);
    EXPECT_EQ(vx::PlayerPrefs::GetInt("SoundVolumeKey", -1), 0) << "not stored at once";
    EXPECT_EQ(Menu()->_VolumeText->text, "Off");
    EXPECT_TRUE(Chosen(content::kSoundOffButton));
    EXPECT_FALSE(Chosen(content::kSoundOnButton));
    ASSERT_TRUE(Click(content::DifficultyButtonName(2)));
    EXPECT_EQ(SavedValues::_Difficulty, 2);
    EXPECT_EQ(vx::PlayerPrefs::GetInt("DifficultyKey", -1), 2) << "not stored at once";
    EXPECT_EQ(Menu()->_DifficultyText->text, "Hard");

    // The slider: a drag is stored once it is let go.
    vx::Slider* slider = Menu()->_SensitivitySlider.Get();
    ASSERT_NE(slider, nullptr);
    const std::vector<vx::InputEvent> press = {vx::InputEvent::PointerDown({10.0f, 10.0f})};
    const std::vector<vx::InputEvent> release = {vx::InputEvent::PointerUp({10.0f, 10.0f})};
    vx::Input::State().BeginFrame(press, 1.0f / 60.0f);
    slider->SetValue(2.25f);
    scene->Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(SavedValues::_LookSensitivity, 2.25f);
    EXPECT_EQ(Menu()->_SensitivityText->text, "2.2");
    EXPECT_NE(vx::PlayerPrefs::GetFloat("LookSensitivityKey", -1.0f), 2.25f) << "stored in the middle of a drag";
    vx::Input::State().BeginFrame(release, 1.0f / 60.0f);
    scene->Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(vx::PlayerPrefs::GetFloat("LookSensitivityKey", -1.0f), 2.25f);

    Restart();
    EXPECT_EQ(SavedValues::_QualityLevel, 3);
    EXPECT_EQ(SavedValues::_SoundVolume, 0);
    EXPECT_EQ(SavedValues::_Difficulty, 2);
    EXPECT_FLOAT_EQ(SavedValues::_LookSensitivity, 2.25f);
    // In effect from the scene's start, without a visit to the options.
    EXPECT_EQ(vx::QualitySettings::GetQualityLevel(), 3);
    EXPECT_FLOAT_EQ(vx::QualitySettings::GetRenderScale(), 0.9f);
    EXPECT_FLOAT_EQ(Volume(), -80.0f);
    EXPECT_TRUE(StrategyCamera()->postProcessing.enabled);
    OpenOptions();
    EXPECT_EQ(Menu()->_GraphicsText->text, "High");
    EXPECT_EQ(Menu()->_VolumeText->text, "Off");
    EXPECT_EQ(Menu()->_DifficultyText->text, "Hard");
    EXPECT_FLOAT_EQ(Menu()->_SensitivitySlider->GetValue(), 2.25f);
    EXPECT_TRUE(Chosen(content::QualityButtonName(3)));
    EXPECT_TRUE(Chosen(content::DifficultyButtonName(2)));
}

// A store file that cannot be read is set aside; the game opens with the defaults, and the
// options panel shows them.
TEST_F(Options, ADamagedStoreOpensWithTheDefaults) {
    OpenOptions();
    ASSERT_TRUE(Click(content::QualityButtonName(4)));
    ASSERT_TRUE(Click(content::kSoundOffButton));
    scene.reset();
    {
        std::ofstream damaged(dataDir / "prefs.json", std::ios::trunc);
        damaged << "{\"QualityLevelKey\": {\"int\": 4}, \"SoundVol";  // cut off mid-write
    }
    Restart();
    EXPECT_FALSE(vx::PlayerPrefs::Store().LastBackup().empty()) << "the damaged file was not set aside";
    EXPECT_EQ(SavedValues::_QualityLevel, 1);
    EXPECT_EQ(SavedValues::_SoundVolume, 1);
    EXPECT_EQ(vx::QualitySettings::GetQualityLevel(), 1);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    OpenOptions();
    EXPECT_EQ(Menu()->_DifficultyText->text, "Easy");
    EXPECT_EQ(Menu()->_GraphicsText->text, "Low");
    EXPECT_EQ(Menu()->_VolumeText->text, "On");
    EXPECT_EQ(Menu()->_SensitivityText->text, "1.0");
    EXPECT_TRUE(Chosen(content::QualityButtonName(1)));
    EXPECT_TRUE(Chosen(content::kSoundOnButton));
}

}  // namespace
