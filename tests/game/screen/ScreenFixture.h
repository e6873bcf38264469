#pragma once
// The battle scene as the game builds it ("Scene_Battle_Plains", small and flat), headless,
// with its battle screen, for tests that press its buttons and watch what the player sees.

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

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Called once the scene is built, before its first frame (to author more of it).
    virtual void BeforeFirstFrame() {}
    // Builds the battle scene afresh (the one before is destroyed first), with the random
    // source seeded as at the start, and runs its first tenth of a second.
    void Build();

    // A soldier of a unit type (unit id, e.g. "roman_legionary") for a side, facing `yaw`.
    Soldier* Spawn(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw = 0.0f);
    // Steps frames of 1/60 s covering `seconds` of real time.
    void Run(float seconds);
    // Clicks the named active element as a script does; false when nothing has that name.
    bool Click(const std::string& name);
    // Whether the named object exists and is active in the hierarchy.
    bool IsShown(const std::string& name) const;

    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
    std::filesystem::path dataDir;
};
