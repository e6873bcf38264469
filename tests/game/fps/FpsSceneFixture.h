#pragma once
// The skirmish battle, played headless as the app plays it: input events are applied to the
// process-wide input state before each frame, and a press on a named object is a tap at its
// place on the screen (as a script's click). For the first person's scene-level tests.

#include "content/Content.h"
#include "content/scenes/SkirmishScene.h"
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
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/fps/FpsController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fpstest {

class SkirmishFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-fps-scene-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        vx::DataDirectory::SetCurrentRoot(dataDir);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::Input::State().Reset();
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
    }
    void TearDown() override {
        scene.reset();
        vx::Input::State().Reset();
        vx::Time::SetTimeScale(1.0f);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }

    // The skirmish on the side `faction` (0 Romans, 1 barbarians), run until the battle runs.
    void Start(int faction = 1) {
        SavedValues::_Faction = faction;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        ASSERT_TRUE(scene->LoadNow(content::kBattleSkirmishScene));
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
        ASSERT_NE(modes, nullptr);
        Run(1.0f);
        ASSERT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
    }

    // One frame with these input events, as the app steps it.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // A tap on a named object where it is on the screen (false when it is not there).
    bool Tap(const std::string& name) {
        vx::Vec2 at;
        vx::UiSystem* ui = scene->GetSystem<vx::UiSystem>();
        if (!ui || !ui->TapPoint(name, at)) return false;
        Frame({vx::InputEvent::PointerMove(at), vx::InputEvent::PointerDown(at)});
        Frame({vx::InputEvent::PointerUp(at)});
        return true;
    }
    // Two taps a tenth of a second apart: the take-over of an own soldier.
    bool DoubleTap(const std::string& name) {
        if (!Tap(name)) return false;
        for (int i = 0; i < 4; ++i) Frame();
        return Tap(name);
    }
    // Frames with a key held down.
    void Hold(vx::Key key, float seconds) {
        Frame({vx::InputEvent::KeyDown(key)});
        Run(seconds);
        Frame({vx::InputEvent::KeyUp(key)});
    }

    Soldier_FPS* Character() const { return modes->_PlayingFpsCharacter.Get(); }
    FpsController* Controller() const {
        Soldier_FPS* c = Character();
        return c ? c->GetComponent<FpsController>() : nullptr;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
};

}  // namespace fpstest
