#pragma once
// A small headless battle for the first person's own tests: flat ground, the hub with its mode
// manager, the two sides and the sound table, the first-person screen, and characters made from
// the game's first-person templates exactly as a take-over makes them.

#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/sounds/SoundTemplates.h"
#include "content/templates/SoldierTemplates.h"
#include "content/ui/FpsCanvas.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/Weapons.h"
#include "game/fps/FpsCanvasScopeController.h"
#include "game/fps/FpsCanvasUpdateButtons.h"
#include "game/fps/FpsController.h"
#include "game/fps/FpsGunAnimations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fpstest {

class FpsRig : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        SavedValues::ResetToInitialValues();
        vx::Input::State().Reset();
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
        scene = std::make_unique<vx::Scene>("Scene_Fps_Test");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* ground = scene->CreateObject("Ground");
        ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<vx::BoxCollider>()->SetSize({400.0f, 1.0f, 400.0f});
        vx::GameObject* allyObject = scene->CreateObject("Ally");
        ally = allyObject->AddComponent<FactionController>();
        ally->_BattleCommands = allyObject->AddComponent<BattleCommands>();
        vx::GameObject* enemyObject = scene->CreateObject("Enemy");
        enemy = enemyObject->AddComponent<FactionController>();
        enemy->_BattleCommands = enemyObject->AddComponent<EnemyBattleCommads>();
        ally->_Enemy = enemy;
        enemy->_Enemy = ally;
        vx::GameObject* hubObject = scene->CreateObject("GameController");
        sounds = hubObject->AddComponent<AudioManager>();
        content::WireSoundTable(*sounds);
        modes = hubObject->AddComponent<ModeManager>();
        hub = hubObject->AddComponent<GameController>();
        hub->_ModeManager = modes;
        hub->_Ally = ally;
        hub->_Enemy = enemy;
        hub->_AudioManager = sounds;
        hub->_BloodTemplate = vx::Template(content::kBloodTemplate);
        screen = content::BuildFpsScreen(*scene, *hub);
    }
    void TearDown() override {
        scene.reset();
        vx::Input::State().Reset();
        vx::Time::SetTimeScale(1.0f);
        SavedValues::ResetToInitialValues();
    }

    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }

    static const Ranks& Unit(const std::string& id) {
        const Ranks* r = ArmyData::Default().FindUnit(id);
        EXPECT_NE(r, nullptr) << id;
        return *r;
    }

    // The character of a unit type taken over at `position` (feet) facing along `yaw`, with the
    // unit's record numbers, in a group of its own; the scene is then in first person.
    Soldier_FPS* TakeOver(const std::string& unitId, vx::Vec3 position = {0.0f, 0.0f, 0.0f}, float yaw = 0.0f) {
        if (scene->GetTime().frameCount == 0) Frame();  // the scene has started (the mode manager too)
        const Ranks& unit = Unit(unitId);
        vx::GameObject* place = scene->CreateObject("TakenOver");
        place->GetTransform().SetPositionAndRotation(position, vx::Euler(0.0f, yaw, 0.0f));
        modes->_GameMode = GlobalEnums::GameMode::Strategy;
        Soldier_FPS* c = modes->CreateFpsCharacter(unit._TemplateForFPS, unit._Health, unit._Damage, place->GetTransform(),
                                                   ally->CreateGroup(), {});
        EXPECT_NE(c, nullptr) << unitId;
        modes->ChangeToFps();
        scene->Destroy(place);
        return c;
    }

    // A soldier of a unit type standing at `position`.
    Soldier* Place(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw = 180.0f) {
        return SpawnSoldierOfRecord(*scene, Unit(unitId), side, UnitStrength::Base(), position,
                                    vx::Euler(0.0f, yaw, 0.0f));
    }

    FpsController* Controller(Soldier_FPS* c) const { return c ? c->GetComponent<FpsController>() : nullptr; }

    // Objects of the scene carrying a name, not on their way out.
    int Count(const std::string& name) const {
        int n = 0;
        for (vx::GameObject* o : scene->GetAllObjects()) n += o->GetName() == name && !o->IsBeingDestroyed();
        return n;
    }

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    FactionController* ally = nullptr;
    FactionController* enemy = nullptr;
    AudioManager* sounds = nullptr;
    content::FpsScreenObjects screen;
};

}  // namespace fpstest
