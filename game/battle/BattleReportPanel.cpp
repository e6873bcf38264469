/*
 * Turns battle statistics into localized text and a two-line strength chart. Show fills each
 * widget that is present, building the loss lists through SideLines, which formats every row with
 * FallenLine. The two static formatters use no panel state.
 */
#include "game/battle/BattleReportPanel.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/LineChart.h"
#include "game/battle/BattleStatistics.h"
#include "game/core/Ranks.h"
#include "game/frontend/Localization.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rows keep the order in which each type first lost a soldier. The line break goes before every
// row but the first, so the text has no trailing empty line.
std::string SideLines(const BattleStatistics& stats, bool allySide) {
    const auto& lines = stats.Fallen(allySide);
    if (lines.empty()) return WordTable::Word("report.no_losses");
    std::string out;
    for (const FallenLine& l : lines) {
        if (!out.empty()) out += "\n";
        const std::string unit = l.record != nullptr ? LocalizedName(*l.record) : std::string("?");
        out += BattleReportPanel::FallenLine(unit, l.fallen);
    }
    return out;
}

}  // namespace

std::string BattleReportPanel::FallenLine(const std::string& unit, int64_t fallen) {
    // A negative language index is raised to 0 before the plural rule is chosen.
    const int language = std::max(CurrentLanguage(), 0);
    // The plural form completes the key, so the word table needs an entry for each form that
    // PluralForm can return.
    return WordTable::Format(std::string("report.fallen.") + WordTable::PluralForm(language, fallen),
                             {unit, std::to_string(fallen)});
}

std::string BattleReportPanel::FormatDuration(double seconds) {
    // Negative, infinite and NaN durations become 0, since converting a non-finite value to an
    // integer is undefined. 65.4 gives "1:05" and 3725.9 gives "1:02:05".
    const long long whole = seconds > 0.0 && std::isfinite(seconds) ? static_cast<long long>(std::floor(seconds)) : 0;
    char buf[32];
    if (whole >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", whole / 60, whole % 60);
    return buf;
}

void BattleReportPanel::Show(const BattleStatistics& stats, double now) {
    if (vx::Text* t = _AllyLines.Get()) t->text = SideLines(stats, true);
    if (vx::Text* t = _EnemyLines.Get()) t->text = SideLines(stats, false);
    if (vx::Text* t = _Duration.Get()) t->text = WordTable::Format("report.duration", {FormatDuration(stats.Duration(now))});
    if (vx::Text* t = _Kills.Get()) t->text = WordTable::Format("report.first_person_kills", {std::to_string(stats.FirstPersonKills())});

    vx::UiLineChart* chart = _Chart.Get();
    // Without a chart the scale label below is not updated either.
    if (chart == nullptr) return;
    const auto& samples = stats.Strength();
    // Starting at 1 keeps the vertical range above zero when there are no samples or both sides
    // stand at 0.
    int64_t top = 1;
    for (const StrengthSample& s : samples) top = std::max({top, s.ally, s.enemy});
    // Series 0 is the ally and 1 the enemy. Resizing keeps existing entries, and clearing just
    // their points stops a repeated Show from appending to the old curve.
    chart->series.resize(2);
    chart->series[0].points.clear();
    chart->series[1].points.clear();
    const double start = stats.StartSeconds();
    for (const StrengthSample& s : samples) {
        // The subtraction is done in double before narrowing, so a late scene time does not cost
        // precision.
        const float x = static_cast<float>(s.seconds - start);
        chart->series[0].points.push_back({x, static_cast<float>(s.ally)});
        chart->series[1].points.push_back({x, static_cast<float>(s.enemy)});
    }
    chart->xMin = 0.0f;
    // The axis spans at least one second: a lone sample at the start gives 1, while a start at 12
    // and a last sample at 40.5 give 28.5.
    chart->xMax = std::max(1.0f, samples.empty() ? 1.0f : static_cast<float>(samples.back().seconds - start));
    chart->yMax = static_cast<float>(top);
    if (vx::Text* t = _ChartScale.Get()) t->text = std::to_string(top);
}
