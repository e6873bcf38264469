/*
 * Makes soldiers out of unit records. A spawn copies the record's template, works out health and
 * damage from the record, the level and the multiplier, then names the object and ties it to its
 * side's registry. The counters behind the names live in a system of the scene, so all spawns in
 * that scene share them.
 */
#include "game/battle/SoldierRecord.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include <cmath>

namespace {

// How many soldiers of each side the scene has made so far; a scene load starts again at 0.
class SoldierCount : public vx::SceneSystem {
public:
    int32_t ally = 0;
    int32_t enemy = 0;
    void OnSceneLoaded() override { ally = enemy = 0; }
};

}  // namespace

std::string NextSoldierName(vx::Scene& scene, GlobalEnums::Faction side) {
    SoldierCount& count = scene.GetOrCreateSystem<SoldierCount>();
    if (side == GlobalEnums::Faction::Enemy) return "EnemySoldier" + std::to_string(count.enemy++);
    return "AllySoldier" + std::to_string(count.ally++);
}

UnitStrength UnitStrength::OfPlayer(const Ranks& record) {
    const auto& levels = SavedValues::UnitLevels();
    const auto i = static_cast<int32_t>(record._Rank);
    UnitStrength s;
    // A unit type outside the per-type arrays has no upgrades: level 1.
    if (i >= 0 && i < static_cast<int32_t>(levels.size())) s.level = levels[static_cast<size_t>(i)];
    return s;
}

UnitStrength UnitStrength::OfEnemy() {
    UnitStrength s;
    s.multiplier = SavedValues::_DifficultyMultiplier;
    return s;
}

// Level 1 gives 0, level 3 gives 20.
int32_t HealthBonusOfLevel(int32_t level) { return 10 * level - 10; }

int32_t DamageBonusOfLevel(const Ranks& record, int32_t level) {
    if (record._Damage == 0) return 0;
    return 5 * level - 5;
}

int32_t ScaleByMultiplier(float multiplier, int32_t value) {
    const float product = multiplier * static_cast<float>(value);
    return static_cast<int32_t>(std::nearbyint(product));
}

// The level bonus is added before the multiplier is applied, so the multiplier scales it too. A
// record of 100 health at level 3 and multiplier 1 gives 120; 50 damage at level 1 and multiplier
// 1.25 gives 62.5, which rounds to 62.
SoldierNumbers NumbersOf(const Ranks& record, UnitStrength strength) {
    SoldierNumbers n;
    n.health = ScaleByMultiplier(strength.multiplier, record._Health + HealthBonusOfLevel(strength.level));
    n.damage = ScaleByMultiplier(strength.multiplier, record._Damage + DamageBonusOfLevel(record, strength.level));
    n.maxHealth = n.health;
    return n;
}

// Sets current health to the full value, so using it on a wounded soldier also heals it. The
// soldier keeps a pointer to the record, which must therefore outlive it.
void ApplyUnitRecord(Soldier& soldier, const Ranks& record, UnitStrength strength) {
    const SoldierNumbers n = NumbersOf(record, strength);
    soldier._Rank = &record;
    soldier._Health = n.health;
    soldier._MaxHealth = n.maxHealth;
    soldier._Damage = n.damage;
}

Soldier* SpawnSoldierOfRecord(vx::Scene& scene, const Ranks& record, GlobalEnums::Faction side, UnitStrength strength,
                              vx::Vec3 position, vx::Quat rotation, vx::GameObject* parent) {
    vx::GameObject* o = vx::Instantiate(scene, record._TemplateSoldiersRank, position, rotation, parent);
    if (o == nullptr) return nullptr;
    Soldier* s = o->GetComponent<Soldier>();
    if (s == nullptr) {
        scene.Destroy(o);
        return nullptr;
    }
    ApplyUnitRecord(*s, record, strength);
    // The name is taken only once the copy is known to carry a soldier, so a failed spawn uses up
    // no number.
    o->SetName(NextSoldierName(scene, side));
    s->_Faction = side;
    // Without a hub the reference stays as the template left it.
    if (GameController* hub = GameController::_I.Get())
        s->_FactionController = side == GlobalEnums::Faction::Enemy ? hub->_Enemy : hub->_Ally;
    return s;
}

Soldier* SpawnSoldierOfRecord(const Ranks& record, GlobalEnums::Faction side, UnitStrength strength,
                              vx::Vec3 position, vx::Quat rotation, vx::GameObject* parent) {
    vx::Scene* scene = vx::Scene::Current();
    if (scene == nullptr) return nullptr;
    return SpawnSoldierOfRecord(*scene, record, side, strength, position, rotation, parent);
}
