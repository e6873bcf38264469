#pragma once
// ArmyData: the game's two armies and their unit type records, loaded from the data files
// under content/data:
//   units.json        - every unit type record ("units": [...]), one per unit type and side
//   armies/<name>.json - an army: name, flags and its unit ids in rank order
// Loading checks every record and reports the first problem as "file:line: ... field ..."
// naming the record. Records and armies live as long as the ArmyData that loaded them; the
// process-wide set (Default) lives for the whole run.

#include "engine/platform/Status.h"
#include "game/core/Army.h"
#include "game/core/Ranks.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// How a soldier of a unit type fights; read by the soldier templates when they are built.
struct UnitSoldierStats {
    enum class Kind { Melee, Ranged };
    Kind kind = Kind::Melee;
    float range = 60.0f;          // sight range; for ranged soldiers also the shooting range
    float attackDistance = 3.0f;  // melee reach
    float speed = 8.0f;           // walking speed, units per second
    float attackPeriod = 1.2f;    // seconds per attack animation (strike or shot)
    bool leather = true;          // leather armour (picks the hit sound)
};

class ArmyData {
public:
    static constexpr size_t kLanguageCount = 14;

    // Loads units.json and the army files named in armyNames (e.g. {"romans", "barbarians"})
    // from dataDir. On failure `out` is left empty and the message names file, line, record
    // and field.
    static vx::Status Load(const std::string& dataDir, const std::vector<std::string>& armyNames, ArmyData& out);
    // The same from texts already read: units.json's text and each army's name, file name (for
    // messages) and text. Cost: one parse of each text.
    struct ArmyText {
        std::string name;      // "romans"; the file's "name" must equal it
        std::string fileName;  // shown in messages
        std::string text;
    };
    static vx::Status Parse(std::string_view unitsText, const std::string& unitsFileName,
                            const std::vector<ArmyText>& armyTexts, ArmyData& out);
    // Reads one army file against this set's unit records, without adding it to the set.
    vx::Status ParseArmy(const ArmyText& armyText, Army& out);

    // The game's armies from the built-in data folder, loaded on first use. A load failure is
    // logged and gives an empty set.
    static ArmyData& Default();
    // The two armies of the game, by the name used in scenarios and menus.
    static constexpr const char* kRomans = "romans";
    static constexpr const char* kBarbarians = "barbarians";

    ArmyData() = default;
    ArmyData(const ArmyData&) = delete;
    ArmyData& operator=(const ArmyData&) = delete;
    ArmyData(ArmyData&&) = default;
    ArmyData& operator=(ArmyData&&) = default;

    // nullptr when unknown.
    Army* FindArmy(std::string_view name);
    Ranks* FindUnit(std::string_view id);
    // Fighting stats of the unit type whose battle soldier is the template `templateName`.
    const UnitSoldierStats* FindStatsByTemplate(std::string_view templateName) const;
    const UnitSoldierStats* FindStats(std::string_view unitId) const;

    const std::deque<Army>& Armies() const { return armies_; }
    const std::deque<Ranks>& Units() const { return units_; }
    // Unit id of a record of this set ("" when not one of ours).
    const std::string& UnitId(const Ranks* rank) const;

private:
    std::deque<Ranks> units_;
    std::vector<std::string> unitIds_;
    std::vector<UnitSoldierStats> stats_;
    std::deque<Army> armies_;
};
