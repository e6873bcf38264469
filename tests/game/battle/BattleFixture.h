#pragma once
// A small flat battle scene, headless, for scene-level battle tests: the real templates, hub,
// registries, physics, navigation and animation, stepped at 1/60 s.

#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class GameController;
class ModeManager;
class Soldier;
struct Ranks;

class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the soldier template of a unit type (by unit id, e.g. "roman_legionary") for a side,
    // facing `yaw` degrees. The soldier registers with its side 0.02 s after its first frame.
    Soldier* Spawn(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw = 0.0f);
    template <class T>
    T* SpawnAs(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw = 0.0f) {
        return dynamic_cast<T*>(Spawn(unitId, side, position, yaw));
    }
    // Steps frames of 1/60 s covering `seconds`.
    void Run(float seconds);
    void SetMode(GlobalEnums::GameMode mode);
    // Objects of the scene with this name (effects, arrows) that are not being destroyed.
    int CountObjects(const std::string& name) const;

    // Height of the field's rolling hills (0: flat); set before SetUp runs.
    float hillHeight = 0.0f;

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    std::filesystem::path dataDir;
};
