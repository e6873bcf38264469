// The scene flow around the menu: a battle's "Menu" button comes back to the level selection
// (also past the rating prompt, which does not exist yet), and the end of chapter one leads on
// to chapter two through the level selection.
#include "tests/game/frontend/MenuFixture.h"

#include "content/levels/CampaignScenes.h"
#include "content/ui/BattleCanvas.h"
#include "engine/anim/AnimationSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/SaveGame.h"
#include "game/frontend/LevelMenuButton.h"

namespace {

class MenuFlow : public MenuFixture {
protected:
    // Builds the scene of a campaign level as the level selection hands it over, clears the
    // fade, starts the battle with no soldier of the player's, takes the enemy off the field
    // and waits for the victory's question menu.
    void WinLevel(const std::string& level, const std::string& side) {
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(level, side, error, &sceneName)) << error;
        SavedValues::_IsTutorialEnded = 1;  // a battle may start without soldiers
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        flow = hub->_ScenesController.Get();
        ASSERT_TRUE(RunUntilClear());
        Tap("StartBattleButton");
        ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
        const std::vector<vx::Ref<Soldier>> enemies(hub->_Enemy->_FactionSoldiers.begin(), hub->_Enemy->_FactionSoldiers.end());
        for (const vx::Ref<Soldier>& s : enemies)
            if (Soldier* soldier = s.Get()) scene->Destroy(&soldier->GetGameObject());
        Run(5.5f);
        ASSERT_TRUE(IsShown(content::kLevelAskMenu));
    }
    // Steps until the menu scene is up and clear.
    void RunUntilMenu() {
        for (int i = 0; i < 300 && scene->GetName() != "Scene_Menu"; ++i) Frame();
        ASSERT_EQ(scene->GetName(), "Scene_Menu");
        menu = MenuController::_I.Get();
        flow = GameController::_I->_ScenesController.Get();
        ASSERT_TRUE(RunUntilClear());
    }
    const LevelMenuButton* Level(int k) const {
        vx::GameObject* o = Object("MenuCanvas/LevelMenu/LevelBoard/LevelGrid/LevelButton" + std::to_string(k));
        return o ? o->GetComponent<LevelMenuButton>() : nullptr;
    }
};

TEST_F(MenuFlow, ABattlesMenuButtonComesBackToTheLevelSelectionAlsoWhenTheRatingIsDue) {
    for (int32_t won : {0, 5}) {
        SavedValues::ResetToInitialValues();
        SavedValues::_LanguageChoosed = 1;
        WinLevel("Level1", "romans");
        SavedValues::_GamesWon = won;  // five: the rating prompt is due
        Tap(content::kMenuButton);
        if (won == 5) {
            // The prompt comes first; "later" goes on to the menu the level was leading to.
            for (int i = 0; i < 300 && scene->GetName() != "Scene_RateGame"; ++i) Frame();
            ASSERT_EQ(scene->GetName(), "Scene_RateGame");
            flow = GameController::_I->_ScenesController.Get();
            ASSERT_TRUE(RunUntilClear());
            Tap("RateLaterButton");
        }
        RunUntilMenu();
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{"LevelMenu"}) << won << " won";
        ASSERT_NE(Level(2), nullptr);
        EXPECT_TRUE(Level(2)->_Button->IsInteractable()) << "the victory opened Level 2";
        EXPECT_TRUE(Level(1)->_CrownImage->GetGameObject().IsActiveInHierarchy()) << "Level 1 carries the crown";
        EXPECT_TRUE(Level(2)->_BattleImage->GetGameObject().IsActiveInHierarchy());
    }
}

TEST_F(MenuFlow, TheEndOfChapterOneLeadsOnToChapterTwoThroughTheLevelSelection) {
    SavedValues::_LanguageChoosed = 1;
    SavedValues::_LevelUnlockedUs = 27;
    SaveGame::Save();
    WinLevel("Level27", "barbarians");
    Tap(content::kNextLevelButton);
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level28");
    RunUntilMenu();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"LevelMenu"});
    EXPECT_EQ(SavedValues::_Chapter, 2);
    const LevelMenuButton* first = Level(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->_LevelNumberText->text, "28");
    EXPECT_TRUE(first->_Button->IsInteractable());
    EXPECT_TRUE(first->_BattleImage->GetGameObject().IsActiveInHierarchy());
    // Its press starts Level 28 in its own scene.
    Tap("LevelButton1");
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level28");
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 28);
    EXPECT_EQ(flow->_SceneIwillLoad, content::SceneOfLevel("Level28"));
}

}  // namespace
