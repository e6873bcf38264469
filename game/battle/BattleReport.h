#pragma once
// BattleReport: the battle's fields of the run report (--report). Written when the run ends:
//   "mode"    "building", "sandbox", "rts" (the battle under the strategy camera) or "fps"
//             (the player fights as one soldier); null in a scene without a mode manager
//   "winner"  "ally" or "enemy" once the battle end check has decided, else null
//   "ally", "enemy"  {"alive": soldiers in the side's registry, "health": their total health,
//             "units": {record name: {"count": alive of that type, "health", "damage": the
//             current values of the first of them}}}
//   "time_scale"  the game speed at the end: 0 while stopped (the pause, the battle's end),
//             else the player's chosen speed (0.25 to 4)
//   "fps"     the first-person character in play, else the last one played in the scene:
//             {"unit": its record's name, "health": its health (when it was left; 0 or less
//             when it fell), "kills": the enemies it felled}; null before anyone was taken over
//   "report"  the battle report, as its panel shows it: {"seconds": the battle's duration,
//             "first_person_kills", "ally"/"enemy": {"fallen": the side's fallen,
//             "units": {record name: fallen of that type}}, "strength": {"seconds": the sample
//             times from the battle's start, "ally", "enemy": soldiers alive at those times}};
//             null in a scene without a battle-end checker
// Soldiers without a unit record are counted under "".

namespace vx {
class Scene;
class ReportObject;
}  // namespace vx

void FillBattleReport(vx::Scene& scene, vx::ReportObject& report);
