#pragma once
// BattleReportPanel: the battle's report, shown with the question menu after a victory or a
// defeat. It writes, in the current language, the fallen of each unit type of both sides, the
// player's kills in first person and the battle's duration, and draws each side's strength over
// time as two lines of a chart (the ally's and the enemy's colour of the column headers).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>

namespace vx {
class Text;
class UiLineChart;
}  // namespace vx
class BattleStatistics;

class BattleReportPanel : public vx::Behaviour {
public:
    vx::Ref<vx::Text> _AllyLines;   // one line per unit type of the player's side
    vx::Ref<vx::Text> _EnemyLines;  // the same for the enemy
    vx::Ref<vx::Text> _Duration;
    vx::Ref<vx::Text> _Kills;
    vx::Ref<vx::Text> _ChartScale;  // the chart's top value
    vx::Ref<vx::UiLineChart> _Chart;

    // Writes the statistics as they stand at scene time `now`.
    void Show(const BattleStatistics& stats, double now);

    // "<unit>: <n> fallen" in the current language (its plural form for n).
    static std::string FallenLine(const std::string& unit, int64_t fallen);
    // "m:ss" (and "h:mm:ss" from an hour on), whole seconds rounded down.
    static std::string FormatDuration(double seconds);
};
