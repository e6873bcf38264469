// The rating prompt: shown on the way out of a level from the fifth won battle on, until it is
// answered "now" or "never"; one answer per visit.
#include "tests/game/frontend/ServicesFixture.h"

#include "engine/platform/ExternalLink.h"
#include "game/core/SaveGame.h"
#include "game/frontend/RateGameController.h"

namespace {

class RateGame : public ServicesFixture {
protected:
    void TearDown() override {
        vx::SetLinkOpener({});
        ServicesFixture::TearDown();
    }
    // Wins a campaign level as the Romans and leaves it for the menu.
    void WinAndLeave(int32_t level) {
        WinLevel("Level" + std::to_string(level), "romans");
        Tap(content::kMenuButton);
    }
};

TEST_F(RateGame, TheFifthVictoryAsksAndNeverMeansNever) {
    SavedValues::_LanguageChoosed = 1;
    SavedValues::_GamesWon = 4;
    SaveGame::Save();  // a level starts from the stored progress
    WinAndLeave(1);  // the fifth victory
    ASSERT_TRUE(RunUntilScene("Scene_RateGame"));
    ASSERT_TRUE(RunUntilClear());
    EXPECT_EQ(TextOf("RateText"), WordTable::Word("rate.prompt"));
    for (const char* b : {"RateNowButton", "RateLaterButton", "RateNeverButton"}) EXPECT_TRUE(IsShown(b)) << b;
    Tap("RateNeverButton");
    Tap("RateNowButton");  // a second answer in the same visit is ignored
    ASSERT_TRUE(RunUntilScene("Scene_Menu"));
    EXPECT_EQ(SavedValues::_GameRated, 1);
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_GameRated, 1) << "the answer is stored";
    EXPECT_EQ(SavedValues::_GamesWon, 5);

    WinAndLeave(2);
    ASSERT_TRUE(RunUntilScene("Scene_Menu"));
    EXPECT_EQ(SavedValues::_GamesWon, 6);
}

TEST_F(RateGame, LaterAsksAgainAfterTheNextVictory) {
    SavedValues::_LanguageChoosed = 1;
    SavedValues::_GamesWon = 5;
    SaveGame::Save();
    WinAndLeave(1);
    ASSERT_TRUE(RunUntilScene("Scene_RateGame"));
    ASSERT_TRUE(RunUntilClear());
    Tap("RateLaterButton");
    ASSERT_TRUE(RunUntilScene("Scene_Menu"));
    EXPECT_EQ(SavedValues::_GameRated, 0);
    WinAndLeave(2);
    EXPECT_TRUE(RunUntilScene("Scene_RateGame"));
}

// Rate now opens the project page once, however often it is pressed, and only when a setting
// names one.
TEST_F(RateGame, RateNowOpensTheProjectPageOnceAndOnlyWhenThereIsOne) {
    std::vector<std::string> opened;
    vx::SetLinkOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const std::string page : {std::string("https://vexilla.example/rate"), std::string()}) {
        SCOPED_TRACE(page.empty() ? "no page" : page);
        opened.clear();
        SavedValues::ResetToInitialValues();
        SavedValues::_LevelToGoFromRatedMenu = "Scene_Menu";
        Enter("Scene_RateGame");
        auto* rate = scene->FindObjectOfType<RateGameController>();
        ASSERT_NE(rate, nullptr);
        rate->_StorePage = page;
        ASSERT_TRUE(RunUntilClear());
        Tap("RateNowButton");
        Tap("RateNowButton");
        EXPECT_EQ(opened, page.empty() ? std::vector<std::string>{} : std::vector<std::string>{page});
        EXPECT_EQ(SavedValues::_GameRated, 1);
        EXPECT_TRUE(RunUntilScene("Scene_Menu"));
    }
}

// The answers' words fit their buttons in every language (long ones are drawn smaller).
TEST_F(RateGame, TheAnswersFitTheirButtonsInEveryLanguage) {
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(kLanguageCodes[static_cast<size_t>(language)]);
        SavedValues::_Language = language;
        Enter("Scene_RateGame");
        Run(0.1f);
        for (const char* button : {"RateNowButton", "RateLaterButton", "RateNeverButton"}) {
            const vx::GameObject* o = scene->Find(button);
            ASSERT_NE(o, nullptr) << button;
            const vx::Transform* t = o->GetTransform().Find("Label");
            ASSERT_NE(t, nullptr) << button;
            const auto* label = t->GetGameObject().GetComponent<vx::Text>();
            const auto* box = t->GetGameObject().GetComponent<vx::RectTransform>();
            EXPECT_FALSE(label->text.empty()) << button;
            EXPECT_LE(label->GetPreferredSize().x, box->sizeDelta.x + 0.5f) << button << ": " << label->text;
        }
        EXPECT_EQ(TextOf("RateText"), WordTable::Word("rate.prompt"));
    }
}

}  // namespace
