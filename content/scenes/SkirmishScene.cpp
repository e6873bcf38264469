#include "content/scenes/SkirmishScene.h"

#include "content/ArmyData.h"
#include "content/scenes/BattleScene.h"
#include "engine/core/Scene.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildEnemyFormation.h"

namespace content {

namespace {

// One block of a battle line: `rows` deep (away from the enemy) and `columns` wide.
struct LineBlock {
    GlobalEnums::Rank rank;
    float depth;  // distance of the block's front row from the centre line
    int rows;
    int columns;
};

// Melee in front, the heavy line behind it, missile troops at the back.
constexpr LineBlock kBattleLine[] = {
    {GlobalEnums::Rank::Peasant, 18.0f, 2, 10},
    {GlobalEnums::Rank::Pikeman, 23.0f, 2, 10},
    {GlobalEnums::Rank::Knight, 28.0f, 1, 8},
    {GlobalEnums::Rank::Archer, 32.0f, 2, 8},
};
constexpr float kSpacing = 2.0f;

// The ground under (x, z) from the scene's terrain list (a search of the scene per soldier
// would make drawing up an army quadratic).
float GroundAt(const vx::Scene& scene, float x, float z) {
    const vx::TerrainSystem* terrains = scene.GetSystem<vx::TerrainSystem>();
    return terrains ? terrains->GroundHeightAt(vx::Vec3(x, 0.0f, z), 0.0f) : 0.0f;
}

const Ranks* RankOf(Army* army, GlobalEnums::Rank rank) {
    const size_t r = static_cast<size_t>(rank);
    return army && r < army->_AllRanks.size() ? army->_AllRanks[r] : nullptr;
}

// Draws both armies up at the first frame (when the hub and its controllers have woken) and
// starts the battle half a second later, once the soldiers have registered with their sides.
class SkirmishDirector : public vx::Behaviour {
    VX_OPERATIONS(SkirmishDirector, vx::Behaviour, VX_OP(BeginBattle))

    void Start() override {
        GameController* hub = GameController::_I.Get();
        ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
        BuildEnemyFormation* builder = hub ? hub->_BuildEnemyFormation.Get() : nullptr;
        if (!modes || !builder) return;
        ArmyData& armies = ArmyData::Default();
        const bool playRomans = SavedValues::_Faction == 0;
        Army* own = armies.FindArmy(playRomans ? ArmyData::kRomans : ArmyData::kBarbarians);
        Army* enemy = armies.FindArmy(playRomans ? ArmyData::kBarbarians : ArmyData::kRomans);
        SavedValues::_SetArmy = own;

        vx::Scene& scene = GetScene();
        for (const LineBlock& b : kBattleLine) {
            const Ranks* ownRank = RankOf(own, b.rank);
            const Ranks* enemyRank = RankOf(enemy, b.rank);
            for (int row = 0; row < b.rows; ++row)
                for (int col = 0; col < b.columns; ++col) {
                    const float depth = b.depth + row * kSpacing;
                    const float z = (col - (b.columns - 1) * 0.5f) * kSpacing;
                    if (ownRank) {
                        const vx::Vec3 p(-depth, GroundAt(scene, -depth, z), z);
                        if (Soldier* s = modes->CreateSoldierAt(*ownRank, p, col, row, nullptr))
                            s->GetTransform().SetRotation(vx::Euler(0.0f, 90.0f, 0.0f));
                    }
                    if (enemyRank) {
                        const vx::Vec3 p(depth, GroundAt(scene, depth, z), z);
                        builder->createEnemySoldier(*enemyRank, p, vx::Euler(0.0f, -90.0f, 0.0f));
                    }
                }
        }
        Invoke("BeginBattle", 0.5f);
    }

    void BeginBattle() {
        GameController* hub = GameController::_I.Get();
        if (ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr) modes->StartBattle();
    }
};

}  // namespace

void BuildSkirmishScene(vx::Scene& scene) {
    BuildBattleScene(scene, BattleSceneOptions{});
    scene.CreateObject("SkirmishDirector")->AddComponent<SkirmishDirector>();
}

}  // namespace content
