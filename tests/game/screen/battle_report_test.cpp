// The battle report after a battle: the panel that comes with the question menu, its numbers
// against the battle's own statistics and the run report, and the chart's samples.

#include "tests/game/screen/ScreenFixture.h"

#include "content/ui/BattleCanvas.h"
#include "engine/core/Time.h"
#include "engine/platform/RunReport.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleReport.h"
#include "game/battle/BattleReportPanel.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/frontend/Localization.h"

#include <nlohmann/json.hpp>

#include <string>

using Faction = GlobalEnums::Faction;

namespace {

using BattleReportTest = ScreenFixture;

// Plays two battles to their end and compares three views of the same numbers: the checker's
// statistics, the JSON written by FillBattleReport, and the panel's texts and chart. Each test
// spawns its soldiers, starts the battle, waits for the end and then runs another 4.5 s, because
// the panel comes up only after the banner. The first test lets the sides fight it out and accepts
// either winner; the second deals the deaths itself, to fix what counts and what comes too late.
WinLossChecker* Checker(vx::Scene& scene) { return scene.FindObjectOfType<WinLossChecker>(true); }

// Fills a new report on each call and parses its JSON text back, so the tests read what a reader
// of the written report would. The battle's part lies under the key "report", which the callers
// pick out.
nlohmann::json Report(vx::Scene& scene) {
    vx::RunReport report;
    vx::ReportObject root = report.Root();
    FillBattleReport(scene, root);
    return nlohmann::json::parse(report.ToJson());
}

// Looks for the child inside the panel, not in the whole scene, and finds the panel even while it
// is hidden. Gives null when the panel or the child does not exist.
vx::Text* PanelText(vx::Scene& scene, const char* name) {
    vx::GameObject* panel = scene.FindIncludingInactive(content::kBattleReportPanel);
    if (panel == nullptr) return nullptr;
    vx::Transform* t = panel->GetTransform().Find(name);
    return t != nullptr ? t->GetGameObject().GetComponent<vx::Text>() : nullptr;
}

// A short fight the allies win: three legionaries against two tribesmen, face to face.
TEST_F(BattleReportTest, AfterTheBattleThePanelShowsTheFallenDurationAndStrengthAsTheRunReportHasThem) {
    for (int i = 0; i < 3; ++i) Spawn("roman_legionary", Faction::Ally, {-3.0f, 0.0f, -3.0f + 3.0f * i}, 90.0f);
    for (int i = 0; i < 2; ++i) Spawn("barbarian_tribesman", Faction::Enemy, {3.0f, 0.0f, -1.5f + 3.0f * i}, -90.0f);
    Run(0.1f);
    modes->StartBattle();
    WinLossChecker* checker = Checker(*scene);
    ASSERT_NE(checker, nullptr);
    // Goes on in steps of one second for at most 120, so a battle that never ends fails at the
    // next assertion and does not hang the test.
    for (int s = 0; s < 120 && !checker->_GameEnded; ++s) Run(1.0f);
    ASSERT_TRUE(checker->_GameEnded);
    EXPECT_FALSE(IsShown(content::kBattleReportPanel));  // not with the banner yet
    Run(4.5f);
    ASSERT_TRUE(IsShown(content::kBattleReportPanel));
    // Two flags share this name: the checker's tells that the battle is over, while the hub's is
    // read here as a victory and selects the menu and button to expect.
    const bool won = hub->_GameEnded;
    ASSERT_TRUE(IsShown(won ? content::kLevelAskMenu : content::kRestartLevelAskMenu));

    const BattleStatistics& stats = checker->_Statistics;
    ASSERT_TRUE(stats.HasEnded());
    // The faction lists are taken as the survivors, so the fallen are the starting number less the
    // list's size: with one of three legionaries left, 2 have fallen.
    EXPECT_EQ(stats.FallenTotal(false), won ? 2 : 2 - static_cast<int64_t>(hub->_Enemy->_FactionSoldiers.size()));
    EXPECT_EQ(stats.FallenTotal(true), 3 - static_cast<int64_t>(hub->_Ally->_FactionSoldiers.size()));

    const nlohmann::json report = Report(*scene)["report"];
    EXPECT_NEAR(report["seconds"].get<double>(), stats.Duration(0.0), 1e-9);
    // Keeps the comparison above from passing on two durations of zero.
    EXPECT_GT(report["seconds"].get<double>(), 1.0);
    EXPECT_EQ(report["enemy"]["fallen"], stats.FallenTotal(false));
    EXPECT_EQ(report["ally"]["fallen"], stats.FallenTotal(true));
    EXPECT_EQ(report["first_person_kills"], 0);
    // Per unit type, in the panel's words: "<unit>: <n> fallen".
    for (const bool ally : {true, false}) {
        const std::string lines = PanelText(*scene, ally ? "AllyLines" : "EnemyLines")->text;
        const nlohmann::json& units = report[ally ? "ally" : "enemy"]["units"];
        if (stats.Fallen(ally).empty()) {
            EXPECT_EQ(lines, WordTable::Word("report.no_losses"));
            EXPECT_TRUE(units.empty());
        }
        for (const FallenLine& l : stats.Fallen(ally)) {
            ASSERT_NE(l.record, nullptr);
            // The report keys its units by the record's own name, while the panel's line uses the
            // localized one.
            EXPECT_EQ(units[l.record->_Name], l.fallen);
            const std::string line = BattleReportPanel::FallenLine(LocalizedName(*l.record), l.fallen);
            // The expected line comes from the panel's own function, so a number missing there
            // would go unnoticed in the search below; it is checked on its own first.
            EXPECT_NE(line.find(std::to_string(l.fallen)), std::string::npos) << line;
            EXPECT_NE(lines.find(line), std::string::npos) << lines << " lacks " << line;
        }
    }
    EXPECT_EQ(PanelText(*scene, "Duration")->text,
              WordTable::Format("report.duration", {BattleReportPanel::FormatDuration(report["seconds"].get<double>())}));

    // The strength: the start (3 against 2), one sample per check, the end; the chart draws them.
    const nlohmann::json& strength = report["strength"];
    ASSERT_EQ(strength["seconds"].size(), stats.Strength().size());
    // At least the start, one check and the end.
    ASSERT_GE(stats.Strength().size(), 3u);
    EXPECT_EQ(strength["ally"][0], 3);
    EXPECT_EQ(strength["enemy"][0], 2);
    EXPECT_EQ(strength["seconds"][0], 0.0);
    // The last sample must match the soldiers still listed, which ties the curve's end to the
    // fallen counted above.
    EXPECT_EQ(strength["enemy"].back(), static_cast<int64_t>(hub->_Enemy->_FactionSoldiers.size()));
    EXPECT_EQ(strength["ally"].back(), static_cast<int64_t>(hub->_Ally->_FactionSoldiers.size()));
    vx::GameObject* chartObject = scene->FindIncludingInactive("StrengthChart");
    ASSERT_NE(chartObject, nullptr);
    const auto* chart = chartObject->GetComponent<vx::UiLineChart>();
    // Series 0 is the allies and series 1 the enemies; both are indexed below, so their number is
    // asserted first.
    ASSERT_EQ(chart->series.size(), 2u);
    for (size_t i = 0; i < stats.Strength().size(); ++i) {
        EXPECT_FLOAT_EQ(chart->series[0].points[i].x, strength["seconds"][i].get<float>());
        EXPECT_FLOAT_EQ(chart->series[0].points[i].y, strength["ally"][i].get<float>());
        EXPECT_FLOAT_EQ(chart->series[1].points[i].y, strength["enemy"][i].get<float>());
    }
    // The scale's top is the larger starting strength, 3 of 3 and 2, and the label beside the
    // chart shows the same number.
    EXPECT_FLOAT_EQ(chart->yMax, 3.0f);
    EXPECT_EQ(PanelText(*scene, "ChartScale")->text, "3");

    // The question menu's buttons stay free: the pointer meets them, not the report.
    const char* button = won ? content::kNextLevelButton : content::kRestartButton;
    vx::Vec2 at;
    vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
    // Takes the point where the button would be tapped and asks what lies there. A report panel
    // catching the pointer at that spot would be returned in the button's place.
    ASSERT_TRUE(ui.TapPoint(button, at));
    const vx::GameObject* hit = ui.Raycast(at).object;
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetName(), button);
}

TEST_F(BattleReportTest, KillsInFirstPersonAndFallenBeforeTheEndAreCountedAndNothingAfterIt) {
    // The two stand 60 units apart, so the deaths in this test are the ones it deals itself.
    Soldier* ally = Spawn("roman_legionary", Faction::Ally, {-30.0f, 0.0f, 0.0f}, 90.0f);
    Soldier* enemy = Spawn("barbarian_tribesman", Faction::Enemy, {30.0f, 0.0f, 0.0f}, -90.0f);
    Run(0.1f);
    modes->StartBattle();
    // A reference, not a copy: the kills noted below must land in the statistics of the running
    // battle.
    BattleStatistics& stats = Checker(*scene)->_Statistics;
    ASSERT_TRUE(stats.HasBegun());
    // Notes two kills although only one enemy exists, which shows that this count is kept apart
    // from the fallen.
    stats.NoteFirstPersonKill();
    stats.NoteFirstPersonKill();
    enemy->TakeDamage(enemy->_Health + 1);  // the last enemy falls: victory at the next check
    Run(1.1f);
    ASSERT_TRUE(hub->_GameEnded);
    ally->TakeDamage(ally->_Health + 1);  // after the end: not the battle's any more
    Run(4.5f);
    ASSERT_TRUE(IsShown(content::kBattleReportPanel));
    const nlohmann::json report = Report(*scene)["report"];
    EXPECT_EQ(report["first_person_kills"], 2);
    EXPECT_EQ(PanelText(*scene, "FirstPersonKills")->text, WordTable::Format("report.first_person_kills", {"2"}));
    EXPECT_EQ(report["enemy"]["fallen"], 1);
    EXPECT_EQ(report["enemy"]["units"].size(), 1u);
    // Still zero although the legionary is dead by now, because he fell after the victory; the
    // panel's text must agree.
    EXPECT_EQ(report["ally"]["fallen"], 0);
    EXPECT_EQ(PanelText(*scene, "AllyLines")->text, WordTable::Word("report.no_losses"));
}

}  // namespace
