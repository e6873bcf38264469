// The watched battle: the free view keeps to its field between X 100 and 300, the follow view
// trails one of the player's soldiers, the eagle goes with the legion's first soldier, the sun
// turns, and the buttons choose another soldier and fly the view to him.
#include "content/Content.h"
#include "content/scenes/SpectatorScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/FollowTransform.h"
#include "game/cameras/FreeviewCamera.h"
#include "game/cameras/GoToSoldier.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

TEST(SpectatorScene, ABattleToWatchWithItsViewsAndButtons) {
    vx::Log::SetQuiet(true);
    const auto dir = std::filesystem::temp_directory_path() / "vx-spectator-test";
    vx::DataDirectory::SetCurrentRoot(dir);
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    SavedValues::ResetToInitialValues();
    vx::Input::State().Reset();
    vx::Camera::SetScreenSize(1280, 720);
    vx::Input::State().SetScreenSize(1280, 720);

    vx::Scene scene("Boot");
    scene.GetOrCreateSystem<vx::UiSystem>();
    ASSERT_TRUE(scene.LoadNow(content::kBattleSpectatorScene));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            vx::Input::State().BeginFrame({}, 1.0f / 60.0f);
            scene.Step(1.0f / 60.0f);
        }
    };
    frames(180);
    GameController* hub = GameController::_I.Get();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy) << "the battle runs by itself";
    EXPECT_FALSE(hub->_Ally->_FactionSoldiers.empty());
    EXPECT_FALSE(hub->_Enemy->_FactionSoldiers.empty());

    vx::GameObject* viewObject = scene.Find(content::kSpectatorCamera);
    ASSERT_NE(viewObject, nullptr);
    FreeviewCamera* view = viewObject->GetComponent<FreeviewCamera>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(vx::Camera::Main(), viewObject->GetComponent<vx::Camera>());
    const float x = viewObject->GetTransform().GetPosition().x;
    EXPECT_TRUE(x >= 100.0f && x <= 300.0f) << x;

    GoToSoldier* follow = scene.Find(content::kFollowCamera)->GetComponent<GoToSoldier>();
    ASSERT_NE(follow, nullptr);
    const Soldier* followed = follow->_Target.Get();
    ASSERT_NE(followed, nullptr) << "the follow view trails nobody";
    EXPECT_EQ(followed->_FactionController.Get(), hub->_Ally.Get());
    const vx::Vec3 above = followed->GetPosition() + vx::Vec3(0.0f, 8.0f, -8.0f);
    EXPECT_LT(vx::Distance(follow->GetTransform().GetPosition(), above), 4.0f);

    FollowTransform* standard = scene.Find("Standard")->GetComponent<FollowTransform>();
    ASSERT_TRUE(standard->targetTransform);
    EXPECT_EQ(standard->targetTransform->GetName(), "AllySoldier0");
    // Where the soldier stood at the start of this frame: within a frame's walk of him.
    EXPECT_LT(vx::Distance(standard->GetTransform().GetPosition(), standard->targetTransform->GetTransform().GetPosition()), 0.25f);

    const vx::Vec3 sunBefore = scene.Find("SunRig")->GetTransform().GetForward();
    frames(60);
    EXPECT_NEAR(vx::Angle(sunBefore, scene.Find("SunRig")->GetTransform().GetForward()), 1.5f, 0.05f);

    // The buttons: another soldier to follow, and a flight of the free view to him.
    vx::UiSystem* ui = scene.GetSystem<vx::UiSystem>();
    ASSERT_TRUE(ui->ClickByName(content::kFollowSoldierButton));
    ASSERT_NE(follow->_Target.Get(), nullptr);
    EXPECT_EQ(follow->_Target->_FactionController.Get(), hub->_Ally.Get());
    ASSERT_TRUE(ui->ClickByName(content::kFlyToSoldierButton));
    EXPECT_TRUE(view->_HasTarget);
    EXPECT_EQ(view->_TargetTransform.Get(), &follow->_Target->GetGameObject());

    vx::Input::State().Reset();
    SavedValues::ResetToInitialValues();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

}  // namespace
