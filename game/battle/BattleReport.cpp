/*
 * Collects the state of a battle scene into nested report objects. FillBattleReport finds the hub
 * and the battle-end checker in the scene, hands each side's registry to FillSide and the
 * checker's statistics to FillStatistics, and writes the remaining fields itself. It only reads
 * the game objects, and a missing one becomes a null field or zero counts instead of stopping the
 * report.
 */
#include "game/battle/BattleReport.h"

#include "engine/core/Scene.h"
#include "engine/platform/RunReport.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"
#include "game/core/GlobalEnums.h"
#include "game/core/Ranks.h"

#include <algorithm>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added without a name.
// The return after it covers a value outside the enumerators.
const char* ModeName(GlobalEnums::GameMode mode) {
    switch (mode) {
        case GlobalEnums::GameMode::Building: return "building";
        case GlobalEnums::GameMode::Sandbox: return "sandbox";
        case GlobalEnums::GameMode::Strategy: return "rts";
        case GlobalEnums::GameMode::Fps: return "fps";
    }
    return "rts";
}

// One unit type of a side: how many are alive and the first one's numbers.
struct UnitLine {
    std::string name;
    int64_t count = 0;
    int32_t health = 0, damage = 0;
};

// Makes one pass over the registry, adding totals and grouping by type as it goes. A null side
// writes zero totals and an empty "units" object. With soldiers A (health 100), B (50) and A (80),
// it reports alive 3 and health 230, then A with count 2 and health 100, and B with count 1 and
// health 50.
void FillSide(const FactionController* side, vx::ReportObject out) {
    int64_t alive = 0, health = 0;
    std::vector<UnitLine> units;  // in order of the first soldier of each type
    if (side != nullptr)
        for (const vx::Ref<Soldier>& ref : side->_FactionSoldiers) {
            const Soldier* s = ref.Get();
            // An entry whose soldier can no longer be resolved is left out, so "alive" may be
            // smaller than the registry's size.
            if (s == nullptr) continue;
            ++alive;
            health += s->_Health;
            // Types are grouped by name because the name is the key in the report;
            // BattleStatistics groups by record pointer instead.
            const std::string name = s->_Rank != nullptr ? s->_Rank->_Name : std::string();
            auto it = std::find_if(units.begin(), units.end(), [&](const UnitLine& u) { return u.name == name; });
            // A new line starts at count 0 because the increment below also counts the first
            // soldier. The iterator comes from insert, so it stays valid if the vector
            // reallocates.
            if (it == units.end()) it = units.insert(units.end(), UnitLine{name, 0, s->_Health, s->_Damage});
            ++it->count;
        }
    out.SetInt("alive", alive);
    out.SetInt("health", health);
    vx::ReportObject list = out.Object("units");
    for (const UnitLine& u : units) {
        vx::ReportObject line = list.Object(u.name);
        line.SetInt("count", u.count);
        line.SetInt("health", u.health);
        line.SetInt("damage", u.damage);
    }
}

// `now` matters only while the battle runs; once the statistics have ended, the duration is fixed.
void FillStatistics(const BattleStatistics& stats, double now, vx::ReportObject out) {
    out.SetNumber("seconds", stats.Duration(now));
    out.SetInt("first_person_kills", stats.FirstPersonKills());
    for (const bool allySide : {true, false}) {
        vx::ReportObject side = out.Object(allySide ? "ally" : "enemy");
        side.SetInt("fallen", stats.FallenTotal(allySide));
        vx::ReportObject units = side.Object("units");
        for (const FallenLine& l : stats.Fallen(allySide)) units.SetInt(l.record != nullptr ? l.record->_Name : "", l.fallen);
    }
    // Parallel arrays: the same index in all three describes one sample, so they must grow
    // together.
    std::vector<double> times;
    std::vector<int64_t> ally, enemy;
    for (const StrengthSample& s : stats.Strength()) {
        // Scene time becomes battle time: with a start at 12, samples at 12 and 15 give 0 and 3.
        times.push_back(s.seconds - stats.StartSeconds());
        ally.push_back(s.ally);
        enemy.push_back(s.enemy);
    }
    vx::ReportObject strength = out.Object("strength");
    strength.SetNumbers("seconds", times);
    strength.SetInts("ally", ally);
    strength.SetInts("enemy", enemy);
}

}  // namespace

void FillBattleReport(vx::Scene& scene, vx::ReportObject& report) {
    const GameController* hub = scene.FindObjectOfType<GameController>(true);
    const ModeManager* modes = hub != nullptr ? hub->_ModeManager.Get() : nullptr;
    if (modes != nullptr)
        report.SetString("mode", ModeName(modes->_GameMode));
    else
        report.SetNull("mode");

    // The checker ends the battle either way; the hub's flag is set by a victory only.
    const WinLossChecker* checker = scene.FindObjectOfType<WinLossChecker>(true);
    const bool ended = (checker != nullptr && checker->_GameEnded) || (hub != nullptr && hub->_GameEnded);
    // The hub's flag decides the side: if it is set the winner is "ally", and if only the
    // checker's flag is set it is "enemy".
    if (ended)
        report.SetString("winner", hub != nullptr && hub->_GameEnded ? "ally" : "enemy");
    else
        report.SetNull("winner");

    FillSide(hub != nullptr ? hub->_Ally.Get() : nullptr, report.Object("ally"));
    FillSide(hub != nullptr ? hub->_Enemy.Get() : nullptr, report.Object("enemy"));
    report.SetNumber("time_scale", scene.GetTime().timeScale);
    if (checker != nullptr)
        FillStatistics(checker->_Statistics, scene.GetTime().time, report.Object("report"));
    else
        report.SetNull("report");

    // The character in play, else what the last one did.
    std::optional<ModeManager::FirstPersonPlay> play;
    // A character already being destroyed can still be reached through the reference, so it counts
    // as no longer in play and the stored result is used.
    if (const Soldier_FPS* c = modes != nullptr ? modes->_PlayingFpsCharacter.Get() : nullptr;
        c != nullptr && !c->GetGameObject().IsBeingDestroyed())
        play = ModeManager::FirstPersonPlay{c->_Rank, c->_Health, c->GetKills()};
    else if (modes != nullptr)
        play = modes->LastFirstPersonPlay();
    // This return leaves the whole function, so a field added after the "fps" block would be
    // absent whenever nobody was played.
    if (!play) {
        report.SetNull("fps");
        return;
    }
    vx::ReportObject fps = report.Object("fps");
    fps.SetString("unit", play->unit != nullptr ? play->unit->_Name : std::string());
    fps.SetInt("health", play->health);
    fps.SetInt("kills", play->kills);
}
