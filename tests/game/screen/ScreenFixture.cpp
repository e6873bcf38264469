/*
 * Builds a battle scene for each test and steps it by hand at a fixed 60 frames per second. SetUp
 * prepares the process-wide state first, then Build creates the scene and takes hub and modes from
 * it, so both pointers are replaced on every Build. The other helpers work on that scene and need
 * it to exist.
 */
#include "tests/game/screen/ScreenFixture.h"

#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/platform/DataDirectory.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include "tests/game/SpawnSoldier.h"
#include "tests/game/TestSeed.h"

#include <cstdlib>

void ScreenFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    vx::Log::SetQuiet(true);
    // mkdtemp overwrites the X characters in place, so pattern holds the real directory name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-screen-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    vx::DataDirectory::SetCurrentRoot(dataDir);
    SavedValues::_IsTutorialEnded = 1;
    SavedValues::_DifficultyMultiplier = 1.0f;
    vx::AudioMixer::Main().ClearPlayLog();
    Build();
}

void ScreenFixture::Build() {
    scene.reset();
    // Seeded before the scene is built, so random draws made during construction follow the seed
    // too.
    vx::Random::Seed(vxtest::TestSeed(5));
    // Named as the game's battle scene, so a restart reloads it.
    scene = std::make_unique<vx::Scene>(content::kBattlePlainsScene);
    scene->MakeCurrent();
    content::BattleSceneOptions options;
    options.mapSize = 120.0f;
    options.hillHeight = 0.0f;
    content::BuildBattleScene(*scene, options);
    scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
    hub = GameController::_I.Get();
    ASSERT_NE(hub, nullptr);
    modes = hub->_ModeManager.Get();
    ASSERT_NE(modes, nullptr);
    // Runs with hub and modes already set but before any frame has been stepped.
    BeforeFirstFrame();
    // Past the enemy army builder's replacement step, so soldiers made by the tests stay.
    Run(0.1f);
}

void ScreenFixture::TearDown() {
    scene.reset();
    // The time scale is global and outlives the scene, so a changed value would carry into the
    // next test.
    vx::Time::SetTimeScale(1.0f);
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
}

Soldier* ScreenFixture::Spawn(const std::string& unitId, GlobalEnums::Faction side, vx::Vec3 position, float yaw) {
    return vxtest::SpawnSoldier(*scene, unitId, side, position, yaw);
}

void ScreenFixture::Run(float seconds) {
    // Rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 steps; under half a frame gives none.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
}

bool ScreenFixture::Click(const std::string& name) {
    vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
    return ui.ClickByName(name);
}

bool ScreenFixture::IsShown(const std::string& name) const {
    // A missing object and one hidden by an inactive parent both give false.
    const vx::GameObject* o = scene->FindIncludingInactive(name);
    return o != nullptr && o->IsActiveInHierarchy();
}
