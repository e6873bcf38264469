// Places a soldier of a unit type for scene-level tests, as a level would: the unit's template
// copied at a position and yaw, given its unit record as every soldier is.
#pragma once

#include "content/ArmyData.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/core/Ranks.h"

#include <gtest/gtest.h>

#include <string>

namespace vxtest {

// unitId names a unit record (e.g. "roman_legionary"); nullptr (and a test failure) when the unit
// or its template is missing.
inline Soldier* SpawnSoldier(vx::Scene& scene, const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position,
                             float yaw) {
    const Ranks* unit = ArmyData::Default().FindUnit(unitId);
    EXPECT_NE(unit, nullptr) << unitId;
    if (!unit) return nullptr;
    Soldier* s = SpawnSoldierOfRecord(scene, *unit, side, UnitStrength::Base(), position, vx::Euler(0.0f, yaw, 0.0f));
    EXPECT_NE(s, nullptr) << unitId << " (template " << unit->_TemplateSoldiersRank.GetName() << ")";
    if (!s) return nullptr;
    return s;
}

}  // namespace vxtest
