#pragma once
// A small headless battle scene for the game core's tests: the hub with its mode manager,
// the two faction registries with their order objects, the battle-end checker and the enemy
// army builder, plus soldier templates whose unit records the tests author.

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildEnemyFormation.h"
#include "engine/platform/Preferences.h"
#include "tests/game/TestSeed.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace gctest {

// A unit record whose battle template (a bare Soldier) is registered under `name`; the
// first-person template (a Soldier_FPS) under name + "_FPS".
inline Ranks& MakeUnit(std::deque<Ranks>& store, const std::string& name, GlobalEnums::Rank rank, int32_t health,
                       int32_t damage) {
    Ranks& r = store.emplace_back();
    r._Name = name;
    r._Rank = rank;
    r._Health = health;
    r._Damage = damage;
    r._RecruitmentPrice = 10;
    r._TemplateSoldiersRank = vx::Template(name);
    r._TemplateForFPS = vx::Template(name + "_FPS");
    const Ranks* record = &r;
    vx::TemplateRegistry::Register(name, [record, name](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject(name);
        Soldier* s = o->AddComponent<Soldier>();
        s->_Rank = record;
        return o;
    });
    vx::TemplateRegistry::Register(name + "_FPS", [record, name](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject(name + "_FPS");
        Soldier_FPS* s = o->AddComponent<Soldier_FPS>();
        s->_Rank = record;
        return o;
    });
    return r;
}

class BattleScene : public ::testing::Test {
protected:
    void SetUp() override {
        vx::Random::Seed(vxtest::TestSeed(7));
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        scene.reset();
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
    }

    // Builds the scene; `sandbox` marks the mode manager's sandbox flag.
    void Build(bool sandbox = false) {
        scene = std::make_unique<vx::Scene>(sandbox ? "Scene_Sandbox_Test" : "Scene_Battle_Test");
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* root = scene->CreateObject("Hub");
        hub = root->AddComponent<GameController>();
        modes = scene->CreateObject("ModeManager")->AddComponent<ModeManager>();
        modes->_Sandbox = sandbox;
        vx::GameObject* allyObject = scene->CreateObject("Ally");
        ally = allyObject->AddComponent<FactionController>();
        allyOrders = allyObject->AddComponent<BattleCommands>();
        vx::GameObject* enemyObject = scene->CreateObject("Enemy");
        enemy = enemyObject->AddComponent<FactionController>();
        enemyOrders = enemyObject->AddComponent<EnemyBattleCommads>();
        ally->_BattleCommands = allyOrders;
        ally->_Enemy = enemy;
        enemy->_BattleCommands = enemyOrders;
        enemy->_Enemy = ally;
        checker = scene->CreateObject("WinLossChecker")->AddComponent<WinLossChecker>();
        builder = scene->CreateObject("BuildEnemyFormation")->AddComponent<BuildEnemyFormation>();
        hub->_ModeManager = modes;
        hub->_Ally = ally;
        hub->_Enemy = enemy;
        hub->_BuildEnemyFormation = builder;
    }

    // Steps frames of 1/60 s for about `seconds` of game time.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
    }

    // A soldier of a unit type placed as the level designer would place it.
    Soldier* Place(const Ranks& unit, GlobalEnums::Faction side, vx::Vec3 position, float yaw = 0.0f) {
        vx::GameObject* o = vx::Instantiate(*scene, unit._TemplateSoldiersRank, position, vx::Euler(0.0f, yaw, 0.0f));
        Soldier* s = o->GetComponent<Soldier>();
        s->_Faction = side;
        return s;
    }

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    FactionController* ally = nullptr;
    FactionController* enemy = nullptr;
    BattleCommands* allyOrders = nullptr;
    BattleCommands* enemyOrders = nullptr;
    WinLossChecker* checker = nullptr;
    BuildEnemyFormation* builder = nullptr;
    std::deque<Ranks> units;
};

}  // namespace gctest
