// The campaign's level data (loaded and checked) and a campaign scene built from it.
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/levels/CampaignLevels.h"
#include "content/levels/CampaignScenes.h"
#include "content/levels/CampaignTrial.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildEnemyFormation.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/LevelSetup.h"
#include "game/deployment/MoneyManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using content::CampaignLevel;
using content::CampaignLevels;

// The lowest recruitment price of an army's unit types.
int32_t CheapestPrice(const char* armyName) {
    const Army* army = ArmyData::Default().FindArmy(armyName);
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value. The code below therefore has to cope with a null army.
    EXPECT_NE(army, nullptr) << armyName;
    // Zero means "no price found yet", so the first record that is not null sets it and later ones
    // only lower it. It is also what a missing or empty army returns, so callers must check before
    // dividing by it.
    int32_t cheapest = 0;
    if (army)
        for (const Ranks* r : army->_AllRanks)
            if (r && (cheapest == 0 || r->_RecruitmentPrice < cheapest)) cheapest = r->_RecruitmentPrice;
    EXPECT_GT(cheapest, 0) << armyName;
    return cheapest;
}

TEST(CampaignData, TwoChaptersOf27LevelsLoad) {
    ASSERT_TRUE(CampaignLevels::DefaultStatus().ok()) << CampaignLevels::DefaultStatus().error();
    const auto& levels = CampaignLevels::Default().Levels();
    // Fatal, because the loop below reads levels[i + 1] and relies on level 54 being the last
    // entry.
    ASSERT_EQ(levels.size(), 54u);
    // Indexed by faction: 0 is the Romans, 1 the barbarians. The loop over the sides uses the same
    // order.
    const int32_t cheapest[2] = {CheapestPrice(ArmyData::kRomans), CheapestPrice(ArmyData::kBarbarians)};
    // CheapestPrice only reports a failure and still returns 0, so the test stops here rather than
    // divide by zero below.
    ASSERT_TRUE(cheapest[0] > 0 && cheapest[1] > 0);
    std::set<std::string> scenes;
    for (size_t i = 0; i < levels.size(); ++i) {
        const CampaignLevel& l = levels[i];
        EXPECT_EQ(l.number, int(i) + 1);
        scenes.insert(l.scene);
        // Levels 27 and 54 close their chapters and lead back to the menu. Every other level must
        // lead to the scene of the one after it, and as 54 takes this branch, i + 1 stays in
        // range.
        if (l.number == 27 || l.number == 54) EXPECT_EQ(l.nextScene, "Scene_Menu") << l.name;
        else EXPECT_EQ(l.nextScene, levels[i + 1].scene) << l.name;
        // On either side the grid holds at least what the hardest difficulty's budget buys of
        // the side's cheapest type.
        for (int32_t faction : {0, 1}) {
            const content::CampaignSide& side = faction == 1 ? l.barbarians : l.romans;
            // The integer division counts whole soldiers: money left over that does not buy
            // another one needs no slot. The last argument, 2, is the hardest difficulty.
            EXPECT_GE(side.rows * side.columns, LevelSetup::AdjustedBudget(l.budget, faction, 2) / cheapest[faction])
                << l.name << (faction == 1 ? " as the barbarians" : " as the Romans");
        }
    }
    // The set drops duplicates: the 54 levels share four battle scenes.
    EXPECT_EQ(scenes.size(), 4u);
}

TEST(CampaignData, LevelOneIsGentleAndLaterLevelsGrowInSizeAndVariety) {
    const CampaignLevels& all = CampaignLevels::Default();
    const CampaignLevel* first = all.Find("Level1");
    ASSERT_NE(first, nullptr);
    // The grid can be filled with the first unit type (10 coins) on either side at every
    // difficulty, against a smaller enemy of the same type. One exception: the barbarians'
    // bonus buys 23 of them at the hardest difficulty, and a grid that holds them all (see
    // above) has 24 slots, one of which stays free.
    for (int32_t difficulty = 0; difficulty <= 2; ++difficulty) {
        // Slots times the price of 10: a 3 x 6 grid needs a budget of at least 180.
        EXPECT_GE(LevelSetup::AdjustedBudget(first->budget, 0, difficulty), first->romans.rows * first->romans.columns * 10);
        // With 3 x 8 slots the barbarians need 240 at difficulties 0 and 1, but only (24 - 1) * 10
        // = 230 at difficulty 2.
        const int32_t free = difficulty == 2 ? 1 : 0;
        EXPECT_GE(LevelSetup::AdjustedBudget(first->budget, 1, difficulty),
                  (first->barbarians.rows * first->barbarians.columns - free) * 10);
    }
    // Less than half the Roman grid: 18 / 2 = 9, so at most eight enemies.
    EXPECT_LT(first->EnemyCount(), first->romans.rows * first->romans.columns / 2);
    ASSERT_EQ(first->enemy.size(), 1u);
    EXPECT_EQ(first->enemy[0].rank, GlobalEnums::Rank::Peasant);
    EXPECT_FALSE(first->enemyOffense);

    // Counts the different ranks in a level. Two blocks of the same rank count once.
    auto kinds = [](const CampaignLevel& l) {
        std::set<GlobalEnums::Rank> r;
        for (const auto& b : l.enemy) r.insert(b.rank);
        return r.size();
    };
    const CampaignLevel* mid = all.Find("Level20");
    const CampaignLevel* last = all.Find("Level54");
    EXPECT_GT(mid->EnemyCount(), first->EnemyCount());
    EXPECT_GT(last->EnemyCount(), mid->EnemyCount());
    EXPECT_GE(kinds(*mid), 4u);
    EXPECT_GE(kinds(*last), 5u);
    // From one level to the next the enemy never shrinks and never loses a unit type.
    size_t previousCount = 0, previousKinds = 0;
    for (const CampaignLevel& l : all.Levels()) {
        // Equal values pass, so neighbouring levels may have the same size or variety; only a drop
        // fails. Both counters start at 0, so the first level passes.
        EXPECT_GE(size_t(l.EnemyCount()), previousCount) << l.name;
        EXPECT_GE(kinds(l), previousKinds) << l.name;
        previousCount = size_t(l.EnemyCount());
        previousKinds = kinds(l);
    }
    int offense = 0;
    // The condition adds 1 or 0, so this counts the attacking enemies of the second chapter only,
    // and at least eleven of its levels must have one.
    for (const CampaignLevel& l : all.Levels()) offense += l.number > 27 && l.enemyOffense;
    EXPECT_GT(offense, 10);
}

// The enemy's fighting weight: total health times total damage per hit, at multiplier 1.
double EnemyWeight(const CampaignLevel& l, const Army& army) {
    // Health and damage are summed over the whole enemy and then multiplied, so numbers count
    // twice: four soldiers with health 10 and damage 2 weigh 40 * 8 = 320, and eight of them weigh
    // 80 * 16 = 1280.
    double health = 0.0, damage = 0.0;
    for (const content::EnemyBlock& b : l.enemy) {
        // The rank's enum value is the index into the army's records, so the record list must keep
        // the order of the enum. Each rank a level uses needs a record in both armies, since the
        // caller weighs every level with each of them.
        const Ranks* r = army._AllRanks[size_t(b.rank)];
        health += double(b.rows * b.columns) * r->_Health;
        damage += double(b.rows * b.columns) * r->_Damage;
    }
    return health * damage;
}

TEST(CampaignData, WithinAChapterEveryEnemyIsStrongerThanThePreviousOnesForBothArmies) {
    // A level stores only ranks and block sizes. Which army fills them depends on the side played,
    // so the order of strength has to hold with the records of both.
    for (const char* armyName : {ArmyData::kRomans, ArmyData::kBarbarians}) {
        const Army* army = ArmyData::Default().FindArmy(armyName);
        ASSERT_NE(army, nullptr);
        const CampaignLevel* previous = nullptr;
        for (const CampaignLevel& l : CampaignLevels::Default().Levels()) {
            // The integer division gives the chapter: levels 1 to 27 yield 0 and 28 to 54 yield 1.
            // Levels 27 and 28 are therefore not compared, and the second chapter may open with a
            // weaker enemy.
            if (previous != nullptr && (l.number - 1) / 27 == (previous->number - 1) / 27) {
                // Comparing neighbours is enough: as each step must be a strict increase, a level
                // that passes also outweighs all earlier ones of its chapter.
                EXPECT_GT(EnemyWeight(l, *army), EnemyWeight(*previous, *army)) << l.name << " as " << armyName;
            }
            // The pointer refers to the list owned by the default campaign, not to a copy, so it
            // is still valid in the next round.
            previous = &l;
        }
    }
}

// A newcomer fills Level 1's grid with the first unit type, presses Battle! and attacks.
TEST(CampaignTrialTest, ANewcomerWithTheFirstUnitTypeWinsLevelOneOnBothSidesAtEveryDifficulty) {
    for (const char* side : {"romans", "barbarians"})
        for (int32_t difficulty = 0; difficulty <= 2; ++difficulty) {
            // Two sides at three difficulties make six trials, and the trace tells which one
            // failed.
            SCOPED_TRACE(std::string(side) + " difficulty " + std::to_string(difficulty));
            content::CampaignTrial trial;
            trial.side = side;
            trial.difficulty = difficulty;
            content::CampaignTrialResult r;
            std::string error;
            ASSERT_TRUE(content::RunCampaignTrial(trial, r, error)) << error;
            const CampaignLevel& first = *CampaignLevels::Default().Find("Level1");
            EXPECT_EQ(r.enemyCount, first.EnemyCount());
            // Guards the setup: the newcomer must have fielded more soldiers than the enemy, or a
            // win would say little about a full grid.
            EXPECT_GT(r.bought, r.enemyCount);
            EXPECT_EQ(r.winner, "ally");
            EXPECT_EQ(r.enemyAlive, 0);
            EXPECT_GT(r.allyAlive, 0);
        }
    // Keeps values left by the trials from reaching the next test.
    SavedValues::ResetToInitialValues();
}

TEST(CampaignData, BadRecordsAreRefusedNamingFileLevelAndField) {
    // A valid side. It always serves as the barbarians' side in the records below, so a case that
    // breaks a side breaks only the Romans'.
    const std::string side =
        R"({"camera": [0, 30, -60], "camera_euler": [28, 0, 0], "grid": [-20, 0], "rows": 3, "columns": 6, "pan": [-40, 40]})";
    // Builds a file with a single level. The extra text lands between two fields, so it must be
    // empty or end with a comma, or the JSON itself would be malformed and the field check never
    // reached.
    auto record = [&](const std::string& extra, const std::string& sideJson, const std::string& enemy) {
        return R"({"levels": [{"name": "Level3", "number": 3, "scene": "Scene_A", "budget": 100,
          "next_scene": "Scene_Menu", )" + extra + R"("romans": )" + sideJson + R"(, "barbarians": )" + side +
               R"(, "enemy": )" + enemy + "}]}";
    };
    // A valid enemy block. Each case swaps in one bad part and keeps the others valid, so the
    // error can only come from the field it names.
    const std::string enemy = R"([{"rank": "Peasant", "rows": 1, "columns": 4, "at": [20, 0]}])";
    struct Case {
        std::string text;
        const char* field;
    } cases[] = {
        {record(R"("fog": "Thick", )", side, enemy), "\"fog\""},
        {record(R"("budget2": 1, )", side, enemy), "\"budget2\""},
        {record("", R"({"camera": [0, 30], "camera_euler": [0, 0, 0], "grid": [0, 0], "rows": 3, "columns": 6, "pan": [0, 1]})", enemy), "\"camera\""},
        {record("", R"({"camera": [0, 30, 0], "camera_euler": [0, 0, 0], "grid": [0, 0], "rows": 0, "columns": 6, "pan": [0, 1]})", enemy), "\"rows\""},
        {record("", R"({"camera": [0, 30, 0], "camera_euler": [0, 0, 0], "grid": [0, 0], "rows": 3, "columns": 6, "pan": [5, 1]})", enemy), "\"pan\""},
        {record("", side, R"([{"rank": "Dragon", "rows": 1, "columns": 4, "at": [20, 0]}])"), "\"rank\""},
        {record("", side, R"([{"rank": "Cannon", "rows": 1, "columns": 1, "at": [20, 0]}])"), "\"rank\""},
        {record("", side, "[]"), "\"enemy\""},
        {record(R"("command": "Charge", )", side, enemy), "\"command\""},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so nothing parsed earlier can affect the result.
        CampaignLevels levels;
        // The last argument lists the scenes that exist. It holds the record's own scene, so the
        // scene check cannot be what refuses these cases.
        vx::Status st = levels.Parse(c.text, "levels/test.json", {"Scene_A"});
        ASSERT_FALSE(st.ok()) << c.field;
        // The message must let an author find the mistake: it has to name the file, the level and
        // the field.
        EXPECT_NE(st.error().find("levels/test.json:"), std::string::npos) << st.error();
        EXPECT_NE(st.error().find(c.field), std::string::npos) << st.error();
        EXPECT_NE(st.error().find("level \"Level3\""), std::string::npos) << st.error();
    }
    // Names follow numbers, scenes must exist, and the whole campaign must be complete.
    CampaignLevels levels;
    std::string bad = record("", side, enemy);
    // Replaces the name with its quotes, which is eight characters, and leaves the number at 3, so
    // name and number disagree.
    bad.replace(bad.find("\"Level3\""), 8, "\"Level4\"");
    EXPECT_NE(levels.Parse(bad, "t.json", {"Scene_A"}).error().find("\"name\""), std::string::npos);
    // The record itself is valid here; it is refused only because Scene_A is not in the list.
    EXPECT_NE(levels.Parse(record("", side, enemy), "t.json", {"Scene_B"}).error().find("\"scene\""), std::string::npos);
    CampaignLevels one;
    // The unchanged record parses, which proves that the cases above fail through their one
    // change. Parse accepts a lone level 3; it is Validate that asks for a complete campaign and
    // misses level 1.
    ASSERT_TRUE(one.Parse(record("", side, enemy), "t.json", {"Scene_A"}).ok());
    EXPECT_NE(one.Validate().error().find("level 1"), std::string::npos);
}

TEST(CampaignStart, HandsOverTheLevelAndRefusesUnknownOnes) {
    SavedValues::ResetToInitialValues();
    // Clears the stored preferences as well as the static values, so progress left by another test
    // cannot influence the start.
    vx::PlayerPrefs::DeleteAll();
    std::string error, scene;
    EXPECT_FALSE(StartCampaignLevel("Level99", "romans", error));
    EXPECT_NE(error.find("Level99"), std::string::npos);
    EXPECT_FALSE(StartCampaignLevel("Level3", "gauls", error));
    EXPECT_NE(error.find("gauls"), std::string::npos);
    ASSERT_TRUE(StartCampaignLevel("Level27", "barbarians", error, &scene)) << error;
    EXPECT_EQ(scene, "Scene_Battle_Marsh");
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level27");
    // The index is the level's number, counted from 1, not its position in the list.
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 27);
    // Faction 1 is the barbarians, and the army handed over below has to match it.
    EXPECT_EQ(SavedValues::_Faction, 1);
    ASSERT_NE(SavedValues::_SetArmy, nullptr);
    EXPECT_EQ(SavedValues::_SetArmy->_Name, "barbarians");
    SavedValues::ResetToInitialValues();
}

TEST(CampaignScene, BuildsTheRequestedLevelForTheSidePlayed) {
    std::string error;
    // Must come before the scenes are loaded, because LoadNow finds them by name.
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    // Each side of a level, at a difficulty that scales every number.
    struct Case {
        const char* level;
        const char* side;
        // Neither multiplier is 1, so a soldier that was never scaled can be told from one that
        // was.
        float multiplier;
    } cases[] = {{"Level27", "barbarians", 0.55f}, {"Level40", "romans", 0.85f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.side);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        std::string sceneName;
        ASSERT_TRUE(StartCampaignLevel(c.level, c.side, error, &sceneName)) << error;
        // Set after the reset, which would overwrite it, and before the scene is loaded, because
        // the enemy soldiers get their scaled numbers while the level is being set up.
        SavedValues::_DifficultyMultiplier = c.multiplier;
        const bool barbarians = std::string(c.side) == "barbarians";
        const CampaignLevel& level = *CampaignLevels::Default().Find(c.level);
        const content::CampaignSide& played = barbarians ? level.barbarians : level.romans;
        // The enemy is always the army of the side not played.
        const Army* enemyArmy = ArmyData::Default().FindArmy(barbarians ? ArmyData::kRomans : ArmyData::kBarbarians);
        ASSERT_NE(enemyArmy, nullptr);
        vx::Scene scene("Boot");
        ASSERT_TRUE(scene.LoadNow(sceneName));
        // Twenty frames of 1/60 s are about 0.33 s.
        for (int i = 0; i < 20; ++i) scene.Step(1.0f / 60.0f);  // past the 0.2 s start-up
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        LevelSetup* setup = scene.FindObjectOfType<LevelSetup>();
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->_LevelConfigurations[size_t(setup->_ActualLevelConfiguration)]._NameOfLevel, c.level);
        // The expected sum comes from the same function the game offers, so this checks that the
        // right level, faction and difficulty reached it, not the formula itself.
        EXPECT_EQ(hub->_MoneyManager->GetMoney(),
                  LevelSetup::AdjustedBudget(level.budget, SavedValues::_Faction, SavedValues::_Difficulty));
        EXPECT_EQ(hub->_ScenesController->_NextScene, level.nextScene);
        EXPECT_EQ(hub->_ScenesController->_NextLevel, level.nextLevel);
        EXPECT_EQ(int(scene.FindObjectsOfType<BuildSlot>().size()), played.rows * played.columns);
        // Fatal: with a wrong number of soldiers the checks on each of them below would only add
        // noise.
        ASSERT_EQ(int(hub->_Enemy->_FactionSoldiers.size()), level.EnemyCount());
        // Only the played side's objects of the requested level remain.
        EXPECT_NE(scene.Find(std::string(c.level) + (barbarians ? "_Barbarians" : "_Romans")), nullptr);
        // The search covers inactive objects too, so the other side's objects must be gone and not
        // merely hidden.
        EXPECT_EQ(scene.FindIncludingInactive(std::string(c.level) + (barbarians ? "_Romans" : "_Barbarians")), nullptr);

        // Every enemy soldier is of the opposing army, fights with its unit record scaled by the
        // difficulty multiplier, and the level's blocks are there rank for rank.
        std::map<GlobalEnums::Rank, int> expected, found;
        // Adds up instead of assigning, because several blocks of a level may have the same rank.
        for (const content::EnemyBlock& b : level.enemy) expected[b.rank] += b.rows * b.columns;
        for (const vx::Ref<Soldier>& ref : hub->_Enemy->_FactionSoldiers) {
            const Soldier* s = ref.Get();
            ASSERT_NE(s, nullptr);
            ASSERT_NE(s->_Rank, nullptr) << "an enemy soldier without its unit record";
            const Ranks* record = enemyArmy->_AllRanks[size_t(s->_Rank->_Rank)];
            // Compares pointers: the soldier has to refer to the army's own record, and a copy
            // with equal values would fail. A record from the played side's army fails here too.
            EXPECT_EQ(s->_Rank, record) << s->_Rank->_Name;
            EXPECT_EQ(s->_Health, BuildEnemyFormation::ScaleByMultiplier(c.multiplier, record->_Health)) << record->_Name;
            EXPECT_EQ(s->_MaxHealth, s->_Health);
            EXPECT_EQ(s->_Damage, BuildEnemyFormation::ScaleByMultiplier(c.multiplier, record->_Damage)) << record->_Name;
            // Without this check a multiplier that was ignored on both sides of the comparison
            // above could go unnoticed.
            EXPECT_NE(s->_Health, record->_Health) << "the multiplier never reached " << record->_Name;
            ++found[s->_Rank->_Rank];
        }
        // Compares ranks and counts together, so a missing rank, an extra one or a wrong number
        // all fail, even when the total is right.
        EXPECT_EQ(found, expected);
    }
    SavedValues::ResetToInitialValues();
}

}  // namespace
