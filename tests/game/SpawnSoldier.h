// Places a soldier of a unit type for scene-level tests, as a level would: the unit's template
// copied at a position and yaw, with the unit record's health and damage.
#pragma once

#include "content/ArmyData.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/battle/Soldier.h"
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
    vx::GameObject* o = vx::Instantiate(scene, unit->_TemplateSoldiersRank, position, vx::Euler(0.0f, yaw, 0.0f));
    EXPECT_NE(o, nullptr) << unit->_TemplateSoldiersRank.GetName();
    Soldier* s = o ? o->GetComponent<Soldier>() : nullptr;
    EXPECT_NE(s, nullptr) << unitId;
    if (!s) return nullptr;
    s->_Rank = unit;
    s->_Faction = side;
    s->_Health = unit->_Health;
    s->_Damage = unit->_Damage;
    s->_MaxHealth = unit->_Health;
    return s;
}

}  // namespace vxtest
