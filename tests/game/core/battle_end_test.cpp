#include "BattleSceneFixture.h"

#include "engine/platform/Preferences.h"

using GameMode = GlobalEnums::GameMode;
using Faction = GlobalEnums::Faction;
using Rank = GlobalEnums::Rank;

namespace {

class BattleEndTest : public gctest::BattleScene {
protected:
    // A running battle (past deployment) with `allies` and `enemies` registered soldiers.
    void StartRunning(int allies, int enemies, bool sandbox = false) {
        Build(sandbox);
        Ranks& unit = gctest::MakeUnit(units, "gc_end_" + std::to_string(units.size()), Rank::Peasant, 100, 20);
        for (int i = 0; i < allies; ++i) Place(unit, Faction::Ally, {-20.0f, 0.0f, float(i) * 2.0f});
        for (int i = 0; i < enemies; ++i) Place(unit, Faction::Enemy, {20.0f, 0.0f, float(i) * 2.0f});
        Run(0.2f);  // registration: 0.02 s after the start, 0.1 s in the sandbox
        ASSERT_EQ(ally->_FactionSoldiers.size(), size_t(allies));
        ASSERT_EQ(enemy->_FactionSoldiers.size(), size_t(enemies));
        modes->_GameMode = GameMode::Strategy;
        victory = scene->CreateObject("Victory");
        defeat = scene->CreateObject("Defeat");
        levelMenu = scene->CreateObject("LevelAskMenu");
        restartMenu = scene->CreateObject("RestartLevelAskMenu");
        for (vx::GameObject* o : {victory, defeat, levelMenu, restartMenu}) o->SetActive(false);
        checker->_VictoryVisual = victory->GetRef();
        checker->_DefeatVisual = defeat->GetRef();
        checker->_LevelAskMenu = levelMenu->GetRef();
        checker->_RestartLevelAskMenu = restartMenu->GetRef();
    }

    // Removes every soldier of a side from the field.
    void Wipe(FactionController* side) {
        for (const auto& s : std::vector<vx::Ref<Soldier>>(side->_FactionSoldiers))
            if (s) scene->Destroy(&s->GetGameObject());
        scene->Step(1.0f / 60.0f);
        ASSERT_TRUE(side->_FactionSoldiers.empty());
    }

    vx::GameObject* victory = nullptr;
    vx::GameObject* defeat = nullptr;
    vx::GameObject* levelMenu = nullptr;
    vx::GameObject* restartMenu = nullptr;
};

}  // namespace

// An empty side ends nothing while the player is still deploying.
TEST_F(BattleEndTest, NothingEndsDuringDeployment) {
    for (const GameMode mode : {GameMode::Building, GameMode::Sandbox}) {
        StartRunning(0, 0, mode == GameMode::Sandbox);
        modes->_GameMode = mode;
        Run(2.5f);
        EXPECT_FALSE(checker->_GameEnded);
        EXPECT_FALSE(hub->_GameEnded);
        EXPECT_EQ(SavedValues::_Gold, 0);
        EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 1.0f);
    }
}

// Both sides empty at the same check is a victory: victory is tested first and ends the
// checker, so the defeat branch does not run.
TEST_F(BattleEndTest, VictoryIsTestedBeforeDefeat) {
    StartRunning(2, 2);
    SavedValues::_DifficultyMultiplier = 0.6f;
    Wipe(ally);
    Wipe(enemy);
    Run(1.05f);
    EXPECT_TRUE(checker->_GameEnded);
    EXPECT_TRUE(hub->_GameEnded);
    EXPECT_TRUE(victory->IsActiveSelf());
    EXPECT_FALSE(defeat->IsActiveSelf());
    EXPECT_EQ(SavedValues::_Gold, 50);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.75f);
    EXPECT_FALSE(hub->_CameraControll);
    EXPECT_EQ(allyOrders->_ActualCommand, GlobalEnums::Command::Victory);
    EXPECT_NE(enemyOrders->_ActualCommand, GlobalEnums::Command::Victory);

    // Four seconds later the level menu is shown with time stopped; nothing runs again.
    Run(4.1f);
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(victory->IsActiveSelf());
    EXPECT_TRUE(levelMenu->IsActiveSelf());
    EXPECT_EQ(SavedValues::_Gold, 50);
}

// The multiplier moves +0.15 per victory and -0.3 per defeat, clamped to [0.3, 1.0]; the gold,
// the won games and the save follow the outcome.
TEST_F(BattleEndTest, GoldAndMultiplierWithClamping) {
    struct Case {
        bool win;
        float before;
        float after;
    };
    const Case cases[] = {
        {true, 0.3f, 0.45f}, {true, 0.9f, 1.0f}, {true, 1.0f, 1.0f},
        {false, 1.0f, 0.7f}, {false, 0.45f, 0.3f}, {false, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.win ? "victory" : "defeat") << " from " << c.before);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        StartRunning(1, 1);
        SavedValues::_DifficultyMultiplier = c.before;
        Wipe(c.win ? enemy : ally);
        Run(1.05f);
        EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, c.after);
        EXPECT_EQ(SavedValues::_Gold, c.win ? 50 : 0);
        EXPECT_EQ(SavedValues::_GamesWon, c.win ? 1 : 0);
        // A defeat leaves the hub's flag clear: the battle still counts as running elsewhere.
        EXPECT_EQ(hub->_GameEnded, c.win);
        EXPECT_TRUE(checker->_GameEnded);
        // Saved at once, with the new values.
        EXPECT_EQ(vx::PlayerPrefs::GetFloat("DifficultyMultiplierKey", -1.0f), SavedValues::_DifficultyMultiplier);
        EXPECT_EQ(vx::PlayerPrefs::GetInt("GoldKey", -1), c.win ? 50 : 0);
        EXPECT_EQ(vx::PlayerPrefs::GetInt("GamesWonKey", -1), c.win ? 1 : 0);
        if (!c.win) {
            EXPECT_TRUE(defeat->IsActiveSelf());
            EXPECT_EQ(enemyOrders->_ActualCommand, GlobalEnums::Command::Victory);
            Run(4.1f);
            EXPECT_TRUE(restartMenu->IsActiveSelf());
            EXPECT_FALSE(defeat->IsActiveSelf());
            EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
        }
    }
}

// A victory unlocks the next level only when the level played is the highest open one of
// the side being played; the played level number advances either way.
TEST_F(BattleEndTest, UnlockOnlyAtTheHighestLevel) {
    struct Case {
        int32_t faction, unlockedUs, unlockedUk, playing;
        int32_t expectUs, expectUk;
    };
    const Case cases[] = {
        {1, 4, 9, 4, 5, 9},  // Us side, highest level: unlock
        {1, 4, 9, 2, 4, 9},  // Us side replaying an older level
        {0, 4, 9, 9, 4, 10}, // Uk side, highest level
        {0, 4, 9, 4, 4, 9},  // Uk side: the Us value is not the one compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "faction " << c.faction << " playing " << c.playing);
        SavedValues::ResetToInitialValues();
        StartRunning(1, 1);
        SavedValues::_Faction = c.faction;
        SavedValues::_LevelUnlockedUs = c.unlockedUs;
        SavedValues::_LevelUnlockedUk = c.unlockedUk;
        SavedValues::_ActualLevelPlayingIndex = c.playing;
        Wipe(enemy);
        Run(1.05f);
        EXPECT_EQ(SavedValues::_LevelUnlockedUs, c.expectUs);
        EXPECT_EQ(SavedValues::_LevelUnlockedUk, c.expectUk);
        EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, c.playing + 1);
        EXPECT_EQ(SavedValues::_IsTutorialEnded, 1);
        EXPECT_EQ(vx::PlayerPrefs::GetInt(c.faction ? "LevelUnlockedUsKey" : "LevelUnlockedUkKey", -1),
                  c.faction ? c.expectUs : c.expectUk);
    }
}

// A sandbox victory pays and moves the multiplier but unlocks nothing and counts no game; four
// seconds later it asks for the sandbox auto-save.
TEST_F(BattleEndTest, SandboxVictoryCountsNoGame) {
    StartRunning(1, 1, true);
    SavedValues::_DifficultyMultiplier = 0.5f;
    Wipe(enemy);
    Run(1.05f);
    EXPECT_EQ(SavedValues::_Gold, 50);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.65f);
    EXPECT_EQ(SavedValues::_GamesWon, 0);
    EXPECT_EQ(SavedValues::_LevelUnlockedUs, 1);
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 0);
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 0);
    Run(4.1f);
    EXPECT_TRUE(SavedValues::_LoadAutoSave);
    EXPECT_TRUE(scene->IsLoadPending() || scene->GetName() == "Scene_Sandbox_Test");
}

// The interstitial after a victory: more than 5 won games when rated, more than 7 otherwise.
TEST_F(BattleEndTest, InterstitialThresholds) {
    struct Case {
        int32_t won, rated;
        bool ad;
    };
    const Case cases[] = {{6, 1, true}, {5, 1, false}, {6, 0, false}, {7, 0, false}, {8, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.won << " won, rated " << c.rated);
        SavedValues::ResetToInitialValues();
        StartRunning(1, 1);
        SavedValues::_GamesWon = c.won;
        SavedValues::_GameRated = c.rated;
        Wipe(enemy);
        Run(1.05f);
        EXPECT_EQ(checker->IsInvoking("ShowAd"), c.ad);
        EXPECT_EQ(SavedValues::_GamesWon, c.won + 1);
    }
}

// The first-person character is one of the player's soldiers: with it alive the battle is won,
// not lost, and a cannon character stays in place.
TEST_F(BattleEndTest, FirstPersonCharacterCountsAsAnOwnSoldier) {
    StartRunning(0, 1);
    Ranks& unit = gctest::MakeUnit(units, "gc_end_fps", Rank::Cannon, 100, 20);
    vx::GameObject* place = scene->CreateObject("Place");
    modes->CreateFpsCharacter(unit._TemplateForFPS, 50, 20, &place->GetTransform(), ally->CreateGroup(), {});
    ASSERT_EQ(ally->_FactionSoldiers.size(), 1u);  // the character counts as an own soldier
    Wipe(enemy);
    Run(1.05f);
    EXPECT_TRUE(hub->_GameEnded);
    EXPECT_TRUE(modes->_PlayingFpsCharacter);
    EXPECT_FALSE(defeat->IsActiveSelf());
}

// Once the battle has ended the checker never acts again: enemies wiped out after a defeat
// bring no victory, no gold and no second save.
TEST_F(BattleEndTest, NothingAfterTheEnd) {
    StartRunning(1, 2);
    Wipe(ally);
    Run(1.05f);
    ASSERT_TRUE(checker->_GameEnded);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.7f);
    vx::PlayerPrefs::DeleteAll();
    Wipe(enemy);
    Run(2.0f);
    EXPECT_EQ(SavedValues::_Gold, 0);
    EXPECT_FALSE(hub->_GameEnded);
    EXPECT_FALSE(victory->IsActiveSelf());
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 0.7f);
    EXPECT_FALSE(vx::PlayerPrefs::HasKey("GoldKey"));
}
