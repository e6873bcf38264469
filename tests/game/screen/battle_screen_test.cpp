// The battle screen as the player meets it: the order buttons and what they order, when the
// strategy canvas shows, the banners and question menus at the battle's end, and the
// notification line.

#include "tests/game/screen/ScreenFixture.h"

#include "content/ui/BattleCanvas.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"

#include <algorithm>
#include <limits>
#include <vector>

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;
using Command = GlobalEnums::Command;

namespace {

using BattleScreenTest = ScreenFixture;

// Smallest distance on the ground between a soldier of one side and one of the other.
float ClosestGap(const std::vector<Soldier*>& a, const std::vector<Soldier*>& b) {
    float best = std::numeric_limits<float>::max();
    for (Soldier* x : a)
        for (Soldier* y : b) {
            vx::Vec3 d = x->GetPosition() - y->GetPosition();
            d.y = 0.0f;
            best = std::min(best, vx::Length(d));
        }
    return best;
}

TEST_F(BattleScreenTest, EachOrderButtonGivesItsOrderAndClicks) {
    modes->StartBattle();
    Soldier* a = Spawn("roman_legionary", Faction::Ally, {-20, 0, 0}, 90.0f);
    Soldier* e = Spawn("barbarian_tribesman", Faction::Enemy, {20, 0, 0}, -90.0f);
    Run(0.1f);
    BattleCommands* own = hub->_Ally->GetBattleCommands();
    BattleCommands* theirs = hub->_Enemy->GetBattleCommands();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(theirs, nullptr);

    // Start from a state no button leaves behind, so every check below can fail.
    own->_ActualCommand = Command::InFight;
    theirs->_ActualCommand = Command::InFight;
    const int clicksBefore = vx::AudioMixer::Main().CountStarted("click");

    ASSERT_TRUE(Click(content::kAttackButton));
    EXPECT_TRUE(a->_ComandOffense);
    EXPECT_LT(vx::Distance(a->_Agent->GetDestination(), e->GetPosition()), 0.5f);
    EXPECT_EQ(own->_ActualCommand, Command::InFight);  // the attack leaves the side's order

    ASSERT_TRUE(Click(content::kFallBackButton));
    EXPECT_EQ(own->_ActualCommand, Command::Defense);
    EXPECT_FALSE(a->_ComandOffense);
    EXPECT_LT(vx::Distance(a->_Agent->GetDestination(), a->_UnitStartPosition), 0.5f);

    ASSERT_TRUE(Click(content::kHoldButton));
    EXPECT_EQ(own->_ActualCommand, Command::HoldPosition);
    EXPECT_EQ(theirs->_ActualCommand, Command::HoldPosition);  // both sides hold

    Run(0.05f);  // the click sounds start when their copies are placed
    EXPECT_GE(vx::AudioMixer::Main().CountStarted("click") - clicksBefore, 3);
}

TEST_F(BattleScreenTest, TheAttackButtonSendsTheArmyToCloseWithTheEnemy) {
    // Two lines 90 units apart: beyond sight, so without an order nobody moves.
    std::vector<Soldier*> allies, enemies;
    for (int i = 0; i < 4; ++i) {
        allies.push_back(Spawn("roman_legionary", Faction::Ally, {-45.0f, 0.0f, -6.0f + 4.0f * i}, 90.0f));
        enemies.push_back(Spawn("barbarian_tribesman", Faction::Enemy, {45.0f, 0.0f, -6.0f + 4.0f * i}, -90.0f));
    }
    Run(0.1f);
    modes->StartBattle();
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    Run(3.0f);
    const float holding = ClosestGap(allies, enemies);
    EXPECT_GT(holding, 85.0f);

    ASSERT_TRUE(Click(content::kAttackButton));
    Run(8.0f);
    EXPECT_LT(ClosestGap(allies, enemies), 10.0f) << "gap while holding: " << holding;
}

TEST_F(BattleScreenTest, WithoutADeploymentScreenTheOrderButtonsShowFromTheStart) {
    EXPECT_EQ(modes->_GameMode, GameMode::Building);
    EXPECT_TRUE(IsShown(content::kStrategyCanvas));
    EXPECT_EQ(modes->_RtsCanvas.Get(), scene->FindIncludingInactive(content::kStrategyCanvas));
    for (const char* hidden : {content::kVictoryBanner, content::kDefeatBanner, content::kLevelAskMenu,
                               content::kRestartLevelAskMenu})
        EXPECT_FALSE(IsShown(hidden)) << hidden;
}

// A campaign level: the deployment screen is up until the battle starts.
class DeploymentScreenTest : public ScreenFixture {
protected:
    void BeforeFirstFrame() override {
        deployment = vx::UiBuilder::CreateCanvas(*scene, "DeploymentCanvas");
        modes->_BuildingCanvas = deployment;
    }
    vx::GameObject* deployment = nullptr;
};

TEST_F(DeploymentScreenTest, TheOrderButtonsWaitForTheBattleWhileTheDeploymentScreenIsUp) {
    EXPECT_FALSE(IsShown(content::kStrategyCanvas));
    EXPECT_FALSE(Click(content::kAttackButton));

    modes->StartBattle();
    ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_TRUE(IsShown(content::kStrategyCanvas));
    EXPECT_FALSE(deployment->IsActiveSelf());
    EXPECT_TRUE(Click(content::kAttackButton));
}

TEST_F(BattleScreenTest, VictoryShowsTheBannerThenTheLevelMenuWithTimeStopped) {
    Spawn("roman_legionary", Faction::Ally, {0, 0, 0});
    Run(0.1f);
    modes->StartBattle();  // no enemy at all: the next check is a victory
    Run(1.1f);
    EXPECT_TRUE(IsShown(content::kVictoryBanner));
    EXPECT_FALSE(IsShown(content::kDefeatBanner));
    EXPECT_FALSE(IsShown(content::kLevelAskMenu));

    Run(4.0f);
    EXPECT_FALSE(IsShown(content::kVictoryBanner));
    EXPECT_TRUE(IsShown(content::kLevelAskMenu));
    EXPECT_FALSE(IsShown(content::kRestartLevelAskMenu));
    EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 0.0f);
    // The menu covers the battlefield: its buttons are what the pointer meets.
    vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
    const vx::Vec2 centre = ui.GetScreenSize() * 0.5f;
    EXPECT_NE(ui.Raycast(centre).object, nullptr);
    for (const char* b : {content::kNextLevelButton, content::kRestartButton, content::kMenuButton})
        EXPECT_TRUE(IsShown(b)) << b;
}

TEST_F(BattleScreenTest, DefeatShowsItsBannerThenTheRestartMenuWhoseButtonReloadsTheBattle) {
    Spawn("barbarian_tribesman", Faction::Enemy, {20, 0, 0});
    Run(0.1f);
    modes->StartBattle();  // nobody on the player's side: the next check is a defeat
    Run(1.1f);
    EXPECT_TRUE(IsShown(content::kDefeatBanner));
    EXPECT_FALSE(IsShown(content::kVictoryBanner));
    Run(4.0f);
    EXPECT_FALSE(IsShown(content::kDefeatBanner));
    ASSERT_TRUE(IsShown(content::kRestartLevelAskMenu));
    EXPECT_FALSE(IsShown(content::kLevelAskMenu));
    EXPECT_FLOAT_EQ(vx::Time::TimeScale(), 0.0f);

    // Restart: the battle scene is built again and runs (time flows once more).
    const vx::ObjectRef oldMenu = scene->FindIncludingInactive(content::kRestartLevelAskMenu);
    const vx::Ref<GameController> oldHub = hub;
    ASSERT_TRUE(Click(content::kRestartButton));
    Run(3.0f);  // room for a fade-out through the scene flow
    EXPECT_FALSE(oldMenu);
    EXPECT_GT(vx::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(oldHub);
    EXPECT_NE(GameController::_I.Get(), nullptr);
    EXPECT_FALSE(IsShown(content::kRestartLevelAskMenu));
}

TEST_F(BattleScreenTest, TheNotificationLineShowsItsTextAndNeverCatchesThePointer) {
    ASSERT_NE(hub->_NotificationText.Get(), nullptr);
    ASSERT_NE(hub->_NotificationCanvasGroup.Get(), nullptr);
    Run(0.1f);
    EXPECT_FLOAT_EQ(hub->_NotificationCanvasGroup->alpha, 0.0f);  // nothing to tell yet

    hub->SetNotification("Checkpoint reached");
    Run(1.0f);
    EXPECT_EQ(hub->_NotificationText->text, "Checkpoint reached");
    EXPECT_GT(hub->_NotificationCanvasGroup->alpha, 0.9f);

    vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
    const auto* rect = scene->Find(content::kNotificationPanel)->GetComponent<vx::RectTransform>();
    EXPECT_GT(rect->GetScreenRect().width, 0.0f);
    const vx::UiHit hit = ui.Raycast(rect->GetScreenCenter());
    EXPECT_EQ(hit.object, nullptr) << hit.object->GetName();
}

TEST_F(BattleScreenTest, ButtonsStayOnScreenApartAndFingerSizedWithTheirLabelsInside) {
    // Desktop, a 20:9 phone, a 4:3 tablet and a small phone, all in landscape.
    const vx::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}, {800, 480}};
    // Every button of the battle screen, menus included.
    vx::GameObject* menu = scene->FindIncludingInactive(content::kLevelAskMenu);
    ASSERT_NE(menu, nullptr);
    menu->SetActive(true);
    const char* rows[][3] = {{content::kAttackButton, content::kHoldButton, content::kFallBackButton},
                             {content::kNextLevelButton, content::kRestartButton, content::kMenuButton}};
    vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
    for (vx::Vec2 screen : screens) {
        ui.Layout(screen);
        for (const auto& row : rows) {
            vx::Rect previous{};
            for (int i = 0; i < 3; ++i) {
                vx::GameObject* o = scene->Find(row[i]);
                ASSERT_NE(o, nullptr) << row[i];
                const vx::Rect r = o->GetComponent<vx::RectTransform>()->GetScreenRect();
                const std::string where = std::string(row[i]) + " at " + std::to_string(int(screen.x)) + "x" +
                                          std::to_string(int(screen.y));
                EXPECT_GE(r.x, 0.0f) << where;
                EXPECT_GE(r.y, 0.0f) << where;
                EXPECT_LE(r.x + r.width, screen.x) << where;
                EXPECT_LE(r.y + r.height, screen.y) << where;
                EXPECT_GE(r.height, 0.065f * screen.y) << where << ": too small to press";
                if (i > 0) {
                    EXPECT_GE(r.x, previous.x + previous.width) << where << ": overlaps its neighbour";
                }
                previous = r;
                const auto* label = o->GetTransform().Find("Text")->GetGameObject().GetComponent<vx::Text>();
                const vx::Vec2 need = label->GetPreferredSize();
                const vx::Vec2 room = o->GetComponent<vx::RectTransform>()->GetLocalSize();
                EXPECT_LT(need.x, room.x - 20.0f) << where << ": label '" << label->text << "' does not fit";
                EXPECT_LT(need.y, room.y) << where;
            }
        }
    }
}

}  // namespace
