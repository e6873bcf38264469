// A test that plays real scenes as a new player would: the content registered, an empty data
// directory of its own, the stored values, preferences and input at their start, a 1280x720
// screen. Everything is put back afterwards, so the next test starts just as fresh.
#pragma once

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace vxtest {

class FreshGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-fresh-game-XXXXXX").string();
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
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().Reset();
        vx::Time::SetTimeScale(1.0f);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::Log::SetQuiet(false);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }

    std::filesystem::path dataDir;
    std::unique_ptr<vx::Scene> scene;
};

}  // namespace vxtest
