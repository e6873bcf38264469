#include "game/deployment/BuildEnemyFormation.h"

#include "engine/core/Scene.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

namespace {
constexpr float kBuildDelay = 0.06f;  // after the placed soldiers' registration at 0.02 s
}

void BuildEnemyFormation::Start() { Invoke("LateAwake", kBuildDelay); }

void BuildEnemyFormation::LateAwake() {
    ChooseArmies();
    BuildFormation();
}

void BuildEnemyFormation::ChooseArmies() {
    const GameController* hub = GameController::_I.Get();
    const ModeManager* modes = hub != nullptr ? hub->_ModeManager.Get() : nullptr;
    bool continentalEnemy;
    if (modes != nullptr && modes->_Sandbox)
        continentalEnemy = SavedValues::_FactionSandbox != 0;
    else
        // Also when no army was chosen yet.
        continentalEnemy = SavedValues::_SetArmy != _ContinentalArmy || SavedValues::_SetArmy == nullptr;
    _EnemyArmy = continentalEnemy ? _ContinentalArmy : _BritishArmy;
    _AllyArmy = continentalEnemy ? _BritishArmy : _ContinentalArmy;
}

void BuildEnemyFormation::BuildFormation() {
    GameController* hub = GameController::_I.Get();
    FactionController* enemy = hub != nullptr ? hub->_Enemy.Get() : nullptr;
    if (enemy == nullptr || _EnemyArmy == nullptr) return;

    // The new soldiers register only 0.02 s after they start, and the old ones leave the list
    // at the end of this frame, so the list holds exactly the placed soldiers during the walk.
    for (size_t i = 0; i < enemy->_FactionSoldiers.size(); ++i) {
        Soldier* old = enemy->_FactionSoldiers[i].Get();
        if (old == nullptr || old->_Rank == nullptr) continue;
        const auto r = static_cast<size_t>(old->_Rank->_Rank);
        // A rank the enemy army has no type for keeps its placed soldier.
        if (r >= _EnemyArmy->_AllRanks.size() || _EnemyArmy->_AllRanks[r] == nullptr) continue;
        const vx::Transform& t = old->GetTransform();
        createEnemySoldier(*_EnemyArmy->_AllRanks[r], t.GetPosition(), t.GetRotation());
        old->GetScene().Destroy(&old->GetGameObject());
    }
}

int32_t BuildEnemyFormation::ScaleByMultiplier(float multiplier, int32_t value) {
    return ::ScaleByMultiplier(multiplier, value);
}

Soldier* BuildEnemyFormation::createEnemySoldier(const Ranks& t, vx::Vec3 position, vx::Quat rotation) {
    return SpawnSoldierOfRecord(t, GlobalEnums::Faction::Enemy, UnitStrength::OfEnemy(), position, rotation);
}
