// The camp notice board, the game's stand-in for advertisements: the rewarded notice in the
// barracks pays 500 gold only when read to the end, and the interstitial one follows the
// victories the battle end counts.
#include "tests/game/frontend/ServicesFixture.h"

#include "content/barracks/BarracksScene.h"
#include "engine/platform/Preferences.h"
#include "game/core/SaveGame.h"
#include "game/frontend/AdManager.h"

namespace {

class Ads : public ServicesFixture {
protected:
    void OpenBarracks() {
        SavedValues::_Faction = 1;
        Enter(content::kBarracksScene);
        ASSERT_TRUE(RunUntilClear());
        ASSERT_FALSE(IsShown("AdPanel"));
    }
    int32_t StoredGold() {
        SaveGame::Load();
        return SavedValues::_Gold;
    }
};

TEST_F(Ads, ARewardedNoticeClosedEarlyPaysNothing) {
    SavedValues::_Gold = 120;
    SaveGame::Save();
    OpenBarracks();
    Tap("PlayRewardedAdButton");
    ASSERT_TRUE(IsShown("AdPanel"));
    EXPECT_NE(TextOf("AdCountdownText").find('5'), std::string::npos) << TextOf("AdCountdownText");
    Run(vx::AdService::kShowSeconds - 1.0f);
    EXPECT_NE(TextOf("AdCountdownText").find('1'), std::string::npos) << TextOf("AdCountdownText");
    Tap("CloseAdButton");
    EXPECT_FALSE(IsShown("AdPanel"));
    Run(vx::AdService::kShowSeconds);  // the notice's end would have come by now
    EXPECT_EQ(SavedValues::_Gold, 120);
    EXPECT_EQ(TextOf("PlayerGoldText"), "120");
    EXPECT_EQ(StoredGold(), 120);
}

TEST_F(Ads, ARewardedNoticeReadToTheEndPays500OnceAndThePurseShowsIt) {
    SavedValues::_Gold = 120;
    SaveGame::Save();
    OpenBarracks();
    Tap("PlayRewardedAdButton");
    ASSERT_TRUE(IsShown("AdPanel"));
    Run(vx::AdService::kShowSeconds + 0.2f);
    EXPECT_FALSE(IsShown("AdPanel")) << "the notice closes itself at its end";
    EXPECT_EQ(SavedValues::_Gold, 620);
    Frame();
    EXPECT_EQ(TextOf("PlayerGoldText"), "620");
    Run(vx::AdService::kShowSeconds);  // no second reward
    EXPECT_EQ(SavedValues::_Gold, 620);
    EXPECT_EQ(StoredGold(), 620) << "the reward is saved at once";

    // The next notice is loaded again and pays again, read to the end.
    Tap("PlayRewardedAdButton");
    ASSERT_TRUE(IsShown("AdPanel"));
    Run(vx::AdService::kShowSeconds + 0.2f);
    EXPECT_EQ(SavedValues::_Gold, 1120);
}

// The interstitial notice after a victory: from the seventh won game when rated, from the
// ninth when not (counted before this victory). It pays nothing, read to the end or not.
TEST_F(Ads, TheInterstitialNoticeFollowsTheVictoriesCounted) {
    struct Case {
        int32_t won;
        int32_t rated;
        bool shown;
    };
    for (const Case c : {Case{6, 1, true}, Case{5, 1, false}, Case{6, 0, false}, Case{7, 0, false}, Case{8, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.won) + " won, rated " + std::to_string(c.rated));
        vx::AdService::Get().Reset();
        SavedValues::ResetToInitialValues();
        SavedValues::_GamesWon = c.won;
        SavedValues::_GameRated = c.rated;
        SaveGame::Save();  // the level starts from the stored progress
        WinLevel("Level3", "romans");
        const int32_t gold = SavedValues::_Gold;
        EXPECT_EQ(IsShown("AdPanel"), c.shown);
        if (c.shown) {
            EXPECT_EQ(TextOf("AdBodyText"), WordTable::Word("ad.interstitial"));
            Run(vx::AdService::kShowSeconds);  // in real time: the question menu stopped the game
            EXPECT_FALSE(IsShown("AdPanel"));
        }
        EXPECT_EQ(SavedValues::_Gold, gold);
    }
}

}  // namespace
