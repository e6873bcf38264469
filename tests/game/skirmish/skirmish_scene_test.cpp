// The skirmish scene draws both armies up and starts the battle by itself.
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/looks/Looks.h"
#include "content/scenes/SkirmishScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Time moves here just through Step, so the start delay is measured in steps of 1/60 s rather than
// by the clock: one look at 12 steps, before the battle may start, and one at 42, when it must
// have.
TEST(SkirmishScene, BothArmiesStandReadyAndTheBattleStartsHalfASecondIn) {
    vx::Log::SetQuiet(true);
    const auto dir = std::filesystem::temp_directory_path() / "vx-skirmish-test";
    // The data root is shared by the whole process, so the test points it at a folder of its own
    // before content and saved values come into play, and puts the default back at the end.
    vx::DataDirectory::SetCurrentRoot(dir);
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    // Saved values are static and outlive a scene; without the reset, values set by a test run
    // earlier would shape this battle.
    SavedValues::ResetToInitialValues();

    vx::Scene scene("Boot");
    ASSERT_TRUE(scene.LoadNow(content::kBattleSkirmishScene));
    // Taken after the load and checked before use, since everything below is reached through this
    // one static handle.
    GameController* hub = GameController::_I.Get();
    ASSERT_NE(hub, nullptr);
    ModeManager* modes = hub->_ModeManager.Get();
    ASSERT_NE(modes, nullptr);

    for (int i = 0; i < 12; ++i) scene.Step(1.0f / 60.0f);  // 0.2 s: registered, not yet started
    const size_t own = hub->_Ally->_FactionSoldiers.size();
    const size_t enemy = hub->_Enemy->_FactionSoldiers.size();
    // A lower bound, so the armies can grow without touching the test; the equality below is what
    // ties the two sides together.
    EXPECT_GE(own, 40u);
    EXPECT_EQ(own, enemy);  // the same line on both sides
    EXPECT_NE(modes->_GameMode, GlobalEnums::GameMode::Strategy);

    // 12 + 30 = 42 steps come to 0.7 s, far enough beyond 0.5 s that rounding in the summed step
    // times can't decide the result.
    for (int i = 0; i < 30; ++i) scene.Step(1.0f / 60.0f);  // past 0.5 s
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);

    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, so clean-up
    // can't fail the test.
    std::filesystem::remove_all(dir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

TEST(SkirmishScene, EachArmyStandsInFrontOfItsOwnCampForEitherSideThePlayerTakes) {
    vx::Log::SetQuiet(true);
    const auto dir = std::filesystem::temp_directory_path() / "vx-skirmish-side-test";
    vx::DataDirectory::SetCurrentRoot(dir);
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    for (const int faction : {0, 1}) {
        SCOPED_TRACE(faction == 1 ? "barbarians" : "romans");
        SavedValues::ResetToInitialValues();
        // The side has to be in place before LoadNow, because the armies are drawn up during the
        // load and the first steps.
        SavedValues::_Faction = faction;
        vx::Scene scene("Boot");
        ASSERT_TRUE(scene.LoadNow(content::kBattleSkirmishScene));
        for (int i = 0; i < 12; ++i) scene.Step(1.0f / 60.0f);
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        // The player commands the army of the side taken, in its line at -X; the other army
        // stands at +X.
        Army* romans = ArmyData::Default().FindArmy(ArmyData::kRomans);
        Army* barbarians = ArmyData::Default().FindArmy(ArmyData::kBarbarians);
        ASSERT_TRUE(romans && barbarians);
        const Army* own = faction == 1 ? barbarians : romans;
        const Army* other = faction == 1 ? romans : barbarians;
        // A soldier is matched to an army by looking for its rank in that army's list, so this
        // tells the armies apart as long as they share no rank.
        auto inArmy = [](const Soldier& s, const Army& army) {
            return std::find(army._AllRanks.begin(), army._AllRanks.end(), s._Rank) != army._AllRanks.end();
        };
        for (FactionController* side : {hub->_Ally.Get(), hub->_Enemy.Get()}) {
            const bool player = side == hub->_Ally.Get();
            SCOPED_TRACE(player ? "the player's side" : "the enemy");
            ASSERT_FALSE(side->_FactionSoldiers.empty());
            // Strays are counted and checked once after the loop, which gives one message with a
            // number per side instead of one for each soldier.
            int wrongArmy = 0, wrongHalf = 0;
            for (const vx::Ref<Soldier>& ref : side->_FactionSoldiers) {
                const Soldier* s = ref.Get();
                ASSERT_TRUE(s);
                wrongArmy += !inArmy(*s, player ? *own : *other);
                // Adds 1 when half and side disagree. At x = -5 a player's soldier gives true !=
                // true, so 0, and an enemy gives true != false, so 1. A soldier at exactly x = 0
                // counts as standing on the +X half.
                wrongHalf += (s->GetPosition().x < 0.0f) != player;
            }
            EXPECT_EQ(wrongArmy, 0) << "soldiers of the other army";
            EXPECT_EQ(wrongHalf, 0) << "soldiers on the other half of the field";
        }
        // The player's banners behind it, the enemy's on the other side.
        int banners = 0;
        for (vx::GameObject* o : scene.GetAllObjects()) {
            const bool roman = o->GetName() == content::looks::kRomanBannerTemplate;
            const bool barbarian = o->GetName() == content::looks::kBarbarianBannerTemplate;
            if (!roman && !barbarian) continue;
            ++banners;
            // Hides the outer own, which is an army. A Roman banner with faction 0 gives false ==
            // false, so it is the player's; with faction 1 it gives false == true, so it is the
            // enemy's.
            const bool own = barbarian == (faction == 1);
            EXPECT_EQ(own, o->GetTransform().GetPosition().x < 0.0f) << o->GetName();
        }
        // Without this the loop would pass with no banner in the scene, or with the templates'
        // objects under other names.
        EXPECT_GT(banners, 0);
    }
    // The loop ends with faction 1 set, which would otherwise carry over into later tests in the
    // same process.
    SavedValues::ResetToInitialValues();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

// Scripts find soldiers by name: "AllySoldier<n>" and "EnemySoldier<n>" in the order each side's
// soldiers were made in the scene, counted afresh when the scene is loaded again. (The enemy
// army builder replaces the enemies first drawn up, so their numbers go on from there.)
TEST(SkirmishScene, SoldiersAreNamedBySideInTheOrderTheyWereMade) {
    vx::Log::SetQuiet(true);
    const auto dir = std::filesystem::temp_directory_path() / "vx-skirmish-names-test";
    vx::DataDirectory::SetCurrentRoot(dir);
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    SavedValues::ResetToInitialValues();
    // One Scene object serves both loads, so the second turn shows that the numbers start again
    // with a load and not just with a new scene.
    vx::Scene scene("Boot");
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "loaded again");
        ASSERT_TRUE(scene.LoadNow(content::kBattleSkirmishScene));
        for (int i = 0; i < 12; ++i) scene.Step(1.0f / 60.0f);
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        // The allies' count also stands for the number of enemies first drawn up, which is where
        // the replacements' numbers begin.
        const size_t drawnUp = hub->_Ally->_FactionSoldiers.size();
        for (const auto* side : {hub->_Ally.Get(), hub->_Enemy.Get()}) {
            const bool own = side == hub->_Ally.Get();
            const std::string prefix = own ? "AllySoldier" : "EnemySoldier";
            ASSERT_EQ(side->_FactionSoldiers.size(), drawnUp);
            // Registered in the order they were made: the numbers run on one by one.
            const size_t first = own ? 0 : drawnUp;
            // With 40 soldiers a side, the allies are 0 to 39, the replaced enemies had 0 to 39,
            // and the enemies registered now are 40 to 79, so index 0 must be called
            // EnemySoldier40.
            for (size_t i = 0; i < side->_FactionSoldiers.size(); ++i) {
                const Soldier* s = side->_FactionSoldiers[i].Get();
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->GetGameObject().GetName(), prefix + std::to_string(first + i));
            }
            // Comparing addresses shows that the name leads to this very soldier and not to
            // another object of the same name.
            EXPECT_EQ(scene.Find(prefix + std::to_string(first)), &side->_FactionSoldiers.front()->GetGameObject());
        }
    }
    SavedValues::ResetToInitialValues();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

}  // namespace
