/*
 * Builds a fresh battle scene for each test and drives it in fixed frames of 1/60 s. SetUp
 * registers the content, points the data directory at a new temporary folder, builds the scene and
 * keeps pointers to its hub and mode manager. The other methods work on that scene, so they need a
 * SetUp that ran through. TearDown drops the scene first, then the folder.
 */
#include "tests/game/battle/BattleFixture.h"

#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include "tests/game/SpawnSoldier.h"
#include "tests/game/TestSeed.h"

#include <cstdlib>

void BattleFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    vx::Log::SetQuiet(true);
    vx::Random::Seed(vxtest::TestSeed(7));
    // mkdtemp overwrites the X's in place, so the string holds the real folder name only after the
    // call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-battle-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    vx::DataDirectory::SetCurrentRoot(dataDir);
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_DifficultyMultiplier = 1.0f;

    scene = std::make_unique<vx::Scene>("Scene_Battle_Test");
    scene->MakeCurrent();
    content::BattleSceneOptions options;
    options.mapSize = 100.0f;
    options.hillHeight = hillHeight;
    content::BuildBattleScene(*scene, options);
    scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
    hub = GameController::_I.Get();
    ASSERT_NE(hub, nullptr);
    modes = hub->_ModeManager.Get();
    ASSERT_NE(modes, nullptr);
    // Past the enemy army builder's replacement step, so soldiers made by the tests stay.
    Run(0.1f);
}

void BattleFixture::TearDown() {
    scene.reset();
    std::error_code ec;
    // dataDir stays empty when an assertion ended SetUp before the folder existed; the error code
    // keeps a failed removal from throwing.
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

Soldier* BattleFixture::Spawn(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw) {
    return vxtest::SpawnSoldier(*scene, unitId, side, position, yaw);
}

void BattleFixture::Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames, and a span under
    // 1/120 s steps none.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
}

void BattleFixture::SetMode(GlobalEnums::GameMode mode) { modes->_GameMode = mode; }

int BattleFixture::CountObjects(const std::string& name) const {
    int n = 0;
    for (vx::GameObject* o : scene->GetAllObjects())
        if (o->GetName() == name && !o->IsBeingDestroyed()) ++n;
    return n;
}
