// The camp notice board, the game's stand-in for advertisements: the rewarded notice in the
// barracks pays 500 gold only when read to the end, and the interstitial one follows the
// victories the battle end counts.
#include "tests/game/frontend/ServicesFixture.h"

#include "content/barracks/BarracksScene.h"
#include "content/menu/ServiceSettings.h"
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

// The service settings: the built-in file reads, and a bad one names its file, line and field.
TEST_F(Ads, TheServiceSettingsAreCheckedWhenRead) {
    EXPECT_EQ(content::Services().projectPage, "") << "no page is opened unless one is set";
    struct Case {
        const char* text;
        const char* field;  // "" when the file is good
    };
    const char* ads = R"("ads": {"game_id": "12", "interstitial": "I", "rewarded": "R"})";
    const std::vector<Case> cases = {
        {"{%s,\n \"rating\": {\"project_page\": \"https://vexilla.example\"}}", ""},
        {"{%s,\n \"rating\": {\"project_page\": 7}}", "project_page"},
        {"{%s,\n \"rating\": {\"page\": \"x\"}}", "page"},
        {"{\"ads\": {\"game_id\": \"12a\", \"interstitial\": \"I\", \"rewarded\": \"R\"},\n \"rating\": {}}", "game_id"},
        {"{\"ads\": {\"game_id\": \"12\", \"rewarded\": \"R\"},\n \"rating\": {}}", "interstitial"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, ads);
        SCOPED_TRACE(text);
        const std::filesystem::path file = dataDir / "services.json";
        ASSERT_TRUE(vx::WriteFileAtomic(file, text));
        content::ServiceSettings s;
        const vx::Status st = content::LoadServiceSettings(file.string(), s);
        if (*c.field == '\0') {
            ASSERT_TRUE(st) << st.error();
            EXPECT_EQ(s.projectPage, "https://vexilla.example");
            EXPECT_EQ(s.adGameId, "12");
            continue;
        }
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().find("services.json:"), std::string::npos) << st.error();
        EXPECT_NE(st.error().find(c.field), std::string::npos) << st.error();
    }
}

}  // namespace
