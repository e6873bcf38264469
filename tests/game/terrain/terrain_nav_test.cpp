// The navigation mesh follows the edited ground: a stroke's end rebuilds, in the background,
// only the mesh tiles under it; paths and soldiers then cross the new ground; undo and redo are
// followed the same way; with no edit no background work is ever started.
#include "content/Content.h"
#include "content/scenes/BattleScene.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/nav/Nav.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/battle/Soldier.h"
#include "game/terrain/CustomCharacterNavmesh.h"
#include "game/terrain/InputController.h"
#include "game/terrain/LocalNavMeshBuilder.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"

#include "tests/game/SpawnSoldier.h"
#include "tests/game/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Groundwright;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A cone: weight 1 at the centre falling to 0 at the edge, so a raised hill has walkable slopes.
vx::Image ConeImage() {
    constexpr int n = 64;
    vx::Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            const float w = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
            const uint8_t v = static_cast<uint8_t>(std::lround(w * 255.0f));
            img.Set(x, y, {v, v, v, 255});
        }
    return img;
}

float HighestCorner(const std::vector<vx::Vec3>& corners) {
    float top = -1e9f;
    for (const vx::Vec3& c : corners) top = std::max(top, c.y);
    return top;
}

// A 2 x 2 grid of 128-unit patches (a 256-unit map) with the map's builder over all of it.
class TerrainNavTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        vx::Random::Seed(vxtest::TestSeed(17));
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().Reset();
        vx::Input::State().SetScreenSize(1280, 720);
        CommandHistory::Clear();
        scene = std::make_unique<vx::Scene>("Scene_Groundwright_Nav_Test");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        nav = &scene->GetOrCreateSystem<vx::NavSystem>();
        nav->SetDeterministic(true);  // as in every battle scene
        nav->SetBuildSettings(content::BattleNavSettings());

        settings.size = TerrainSize::Size128;
        settings.brushTextures = {ConeImage()};
        core = scene->CreateObject("Groundwright")->AddComponent<RuntimeTerrain>();
        core->settings = &settings;
        vx::GameObject* camObject = scene->CreateObject("EditorCamera");
        camObject->GetTransform().SetPosition({128.0f, 300.0f, 128.0f});
        camObject->GetTransform().LookAt({128.0f, 0.0f, 128.1f});
        camera = camObject->AddComponent<vx::Camera>();
        ASSERT_TRUE(core->Init(camera));
        core->CreateGrid(2, 2);
        core->SetBrushIndex(0);
        core->SetBrushSize(33);
        core->SetBrushStrength(1.0f);  // half a unit per application at the centre
        core->SetMode(BrushMode::RAISE);

        vx::GameObject* builderObject = scene->CreateObject("NavMeshBuilder");
        builderObject->GetTransform().SetPosition({128.0f, 0.0f, 128.0f});
        builder = builderObject->AddComponent<LocalNavMeshBuilder>();
        builder->m_Size = {256.0f, 40.0f, 256.0f};
        builder->SetRuntimeTerrain(core);
        Run(0.2f);  // past the first build
        ASSERT_TRUE(nav->HasNavMesh());
        ASSERT_FALSE(nav->IsBuilding());
    }
    void TearDown() override {
        scene.reset();
        CommandHistory::Clear();
        vx::Input::State().Reset();
    }

    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) scene->Step(kDt);
    }
    // Steps frames (letting the worker run) until no background build is left; false after 20 s.
    bool RunUntilBuilt() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (nav->IsBuilding()) {
            if (std::chrono::steady_clock::now() > end) return false;
            scene->Step(kDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Fourteen applications at one point: a hill of about 7 units.
    void RaiseHill(vx::Vec3 at) {
        for (int i = 0; i < 14; ++i) core->UseBrush(core->Terrains()[0], at);
        scene->Step(kDt);  // the delayed height writes reach the colliders
    }
    float PathTop(vx::Vec3 from, vx::Vec3 to) const {
        std::vector<vx::Vec3> corners;
        EXPECT_TRUE(nav->CalculatePath(from, to, corners));
        // The corners sit where the path bends; sample the surface along it too.
        float top = HighestCorner(corners);
        for (size_t i = 1; i < corners.size(); ++i)
            for (int k = 1; k < 16; ++k) {
                const vx::Vec3 p = corners[i - 1] + (corners[i] - corners[i - 1]) * (k / 16.0f);
                vx::NavMeshHit hit;
                if (nav->SamplePosition(p + vx::Vec3(0, 20, 0), 40.0f, hit)) top = std::max(top, hit.position.y);
            }
        return top;
    }
    int TilesUnder(vx::Rect r) const {
        const float tw = nav->GetBuildSettings().TileWorldSize();
        const vx::Vec3 origin = builder->QuantizedBounds().Min();
        const auto first = [&](float v, float o) { return static_cast<int>(std::floor((v - o) / tw)); };
        const int nx = first(r.x + r.width + 1.0f, origin.x) - first(r.x - 1.0f, origin.x) + 1;
        const int nz = first(r.y + r.height + 1.0f, origin.z) - first(r.y - 1.0f, origin.z) + 1;
        return nx * nz;
    }

    GlobalSettings settings;
    std::unique_ptr<vx::Scene> scene;
    vx::NavSystem* nav = nullptr;
    RuntimeTerrain* core = nullptr;
    vx::Camera* camera = nullptr;
    LocalNavMeshBuilder* builder = nullptr;
};

TEST_F(TerrainNavTest, TheFirstMeshComesAfterTheStartAndAgainOnReEnabling) {
    // The fixture's builder made it at 0.16 s; switching the builder off drops it, on makes it anew.
    EXPECT_EQ(nav->GetLastBuild().count, 1);
    builder->SetEnabled(false);
    EXPECT_FALSE(nav->HasNavMesh());
    builder->SetEnabled(true);
    EXPECT_TRUE(nav->HasNavMesh());
    EXPECT_EQ(nav->GetLastBuild().count, 2);
    EXPECT_FALSE(nav->GetLastBuild().background);

    // A fresh builder enabled before its first scheduled build does not build.
    auto* second = scene->CreateObject("Second")->AddComponent<LocalNavMeshBuilder>();
    second->m_Size = {256.0f, 40.0f, 256.0f};
    scene->Step(kDt);
    second->SetEnabled(false);
    second->SetEnabled(true);
    EXPECT_EQ(nav->GetLastBuild().count, 2);
    Run(0.2f);
    EXPECT_EQ(nav->GetLastBuild().count, 3);
}

// A builder that takes over the mesh a map built as it loaded builds nothing at its start, and
// clips its rebuilds (and a rebuild on re-enabling) to the adopted volume, not its tracked one.
TEST_F(TerrainNavTest, AnAdoptedMeshIsNotBuiltAgainAndBoundsTheRebuilds) {
    vx::GameObject* other = scene->CreateObject("AdoptingBuilder");
    other->GetTransform().SetPosition({500.0f, 0.0f, 500.0f});  // far from the ground
    auto* adopting = other->AddComponent<LocalNavMeshBuilder>();
    builder->SetEnabled(false);
    const vx::Bounds volume{{100.0f, 0.0f, 100.0f}, {100.0f, 20.0f, 100.0f}};
    ASSERT_TRUE(nav->BuildNavMesh(volume));
    ASSERT_TRUE(adopting->AdoptNavMesh(volume));
    const int64_t builds = nav->GetLastBuild().count;
    const int tiles = nav->GetTileCount();
    Run(0.3f);  // past the first build a builder of its own would make
    EXPECT_EQ(nav->GetLastBuild().count, builds);
    EXPECT_EQ(adopting->QuantizedBounds().center, volume.center);
    EXPECT_EQ(adopting->QuantizedBounds().extents, volume.extents);

    // A rebuild inside the volume lands; one wholly outside it is refused.
    adopting->SetRuntimeTerrain(core);
    EXPECT_FALSE(adopting->RebuildArea({220.0f, 220.0f, 20.0f, 20.0f}));
    RaiseHill({100.0f, 0.0f, 100.0f});
    ASSERT_TRUE(adopting->RebuildArea({90.0f, 90.0f, 20.0f, 20.0f}));
    ASSERT_TRUE(RunUntilBuilt());
    EXPECT_EQ(nav->GetLastBuild().count, builds + 1);
    EXPECT_EQ(nav->GetTileCount(), tiles);
    vx::NavMeshHit hit;
    ASSERT_TRUE(nav->SamplePosition({100.0f, 20.0f, 100.0f}, 30.0f, hit));
    EXPECT_GT(hit.position.y, 3.0f);

    // Re-enabled, it builds the adopted volume again.
    adopting->SetEnabled(false);
    EXPECT_FALSE(adopting->AdoptNavMesh(volume));  // no mesh left to take over
    adopting->SetEnabled(true);
    EXPECT_TRUE(nav->HasNavMesh());
    EXPECT_EQ(nav->GetTileCount(), tiles);
}

TEST_F(TerrainNavTest, QuantizedBoundsSnapTheTrackedCentreDown) {
    builder->m_Size = {80.0f, 20.0f, 80.0f};
    builder->GetTransform().SetPosition({13.0f, 3.9f, -1.0f});
    const vx::Bounds b = builder->QuantizedBounds();
    EXPECT_FLOAT_EQ(b.center.x, 8.0f);
    EXPECT_FLOAT_EQ(b.center.y, 2.0f);
    EXPECT_FLOAT_EQ(b.center.z, -8.0f);
    EXPECT_FLOAT_EQ(b.extents.x, 40.0f);
    vx::GameObject* tracked = scene->CreateObject("Tracked");
    tracked->GetTransform().SetPosition({100.0f, 0.0f, 100.0f});
    builder->m_Tracked = tracked;
    EXPECT_FLOAT_EQ(builder->QuantizedBounds().center.x, 96.0f);
}

TEST_F(TerrainNavTest, AfterAStrokeThePathCrossesTheNewHillOnceOnlyItsTilesAreRebuilt) {
    const vx::Vec3 from{60.0f, 0.0f, 128.0f}, to{160.0f, 0.0f, 128.0f};
    const vx::Vec3 hill{110.0f, 0.0f, 128.0f};  // on the seam between two patches
    EXPECT_LT(PathTop(from, to), 0.5f);
    const int allTiles = nav->GetTileCount();

    RaiseHill(hill);
    vx::Rect area;
    ASSERT_TRUE(core->ModifiedArea(area));
    const float groundTop = core->Terrains()[0]->SampleHeight(hill);
    ASSERT_GT(groundTop, 5.0f);
    EXPECT_FALSE(nav->IsBuilding());  // not while the stroke goes on
    EXPECT_LT(PathTop(from, to), 0.5f);

    std::vector<float> progress;
    builder->OnRebuildProgress.Subscribe([&](float p) { progress.push_back(p); });
    core->ClearModifiedData();  // the stroke ends
    EXPECT_TRUE(nav->IsBuilding());
    EXPECT_LT(PathTop(from, to), 0.5f);  // the old tiles serve until the new ones land
    ASSERT_TRUE(RunUntilBuilt());
    EXPECT_GT(PathTop(from, to), groundTop - 1.0f);
    EXPECT_TRUE(nav->GetLastBuild().background);
    EXPECT_EQ(nav->GetLastBuild().tiles, TilesUnder(area));
    EXPECT_LT(nav->GetLastBuild().tiles * 4, allTiles);
    EXPECT_EQ(nav->GetTileCount(), allTiles);
    EXPECT_FLOAT_EQ(builder->BuildProgress(), 1.0f);
    // The interface heard of it in every frame until the landing, ending at 1, never going back.
    ASSERT_GE(progress.size(), 1u);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    const size_t heard = progress.size();
    Run(0.1f);
    EXPECT_EQ(progress.size(), heard);  // and then no more

    // A stroke that only paints leaves the mesh alone.
    core->SetMode(BrushMode::PAINT_TEXTURE);
    core->UseBrush(core->Terrains()[0], {40.0f, 0.0f, 40.0f});
    core->ClearModifiedData();
    EXPECT_FALSE(nav->IsBuilding());
}

TEST_F(TerrainNavTest, ASoldierOrderedAcrossWalksOverTheRaisedGround) {
    Soldier* soldier = vxtest::SpawnSoldier(*scene, "roman_legionary", GlobalEnums::Faction::Ally, {70.0f, 0.0f, 128.0f}, 90.0f);
    ASSERT_NE(soldier, nullptr);
    // One soldier stands where the hill will rise.
    Soldier* standing = vxtest::SpawnSoldier(*scene, "barbarian_tribesman", GlobalEnums::Faction::Ally, {111.0f, 0.0f, 128.0f}, 0.0f);
    ASSERT_NE(standing, nullptr);
    Run(0.3f);
    const vx::Vec3 hill{110.0f, 0.0f, 128.0f};
    RaiseHill(hill);
    const float groundTop = core->Terrains()[0]->SampleHeight(hill);
    const float underStanding = core->Terrains()[0]->SampleHeight(standing->GetPosition());
    core->ClearModifiedData();
    EXPECT_LT(standing->GetPosition().y, 0.5f);  // on the old tiles, inside the hill
    ASSERT_TRUE(RunUntilBuilt());
    scene->Step(kDt);
    EXPECT_NEAR(standing->GetPosition().y, underStanding, 0.4f) << "not put back on the new surface";

    soldier->SetDestination({150.0f, 0.0f, 128.0f});
    float topOverHill = -1e9f;
    for (int i = 0; i < 60 * 40 && soldier->GetPosition().x < 140.0f; ++i) {
        scene->Step(kDt);
        const vx::Vec3 p = soldier->GetPosition();
        if (std::fabs(p.x - hill.x) < 3.0f) topOverHill = std::max(topOverHill, p.y);
    }
    EXPECT_GT(soldier->GetPosition().x, 140.0f) << "the soldier did not get across";
    EXPECT_GT(topOverHill, groundTop - 1.0f) << "the soldier did not walk over the top of the hill";
}

TEST_F(TerrainNavTest, UndoAndRedoThroughTheKeysAreFollowedToo) {
    InputController controller(core);
    const auto frame = [&](std::vector<vx::InputEvent> events) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
        controller.ListenInputs();
    };
    const auto pixel = [&](vx::Vec3 w) {
        const vx::Vec3 s = camera->WorldToScreenPoint(w);
        return vx::Vec2(s.x, s.y);
    };
    const vx::Vec3 from{60.0f, 0.0f, 90.0f}, to{160.0f, 0.0f, 90.0f}, hill{110.0f, 0.0f, 90.0f};
    frame({vx::InputEvent::PointerDown(pixel(hill))});
    for (int i = 0; i < 14; ++i) frame({vx::InputEvent::PointerMove(pixel(hill))});
    frame({vx::InputEvent::PointerUp(pixel(hill))});
    ASSERT_TRUE(RunUntilBuilt());
    const float raised = PathTop(from, to);
    EXPECT_GT(raised, 4.0f);

    const auto keys = [&](vx::Key key) {
        frame({vx::InputEvent::KeyDown(vx::Key::LeftControl), vx::InputEvent::KeyDown(key)});
        frame({vx::InputEvent::KeyUp(key), vx::InputEvent::KeyUp(vx::Key::LeftControl)});
    };
    keys(vx::Key::Z);
    ASSERT_TRUE(RunUntilBuilt());
    EXPECT_LT(PathTop(from, to), 0.5f);
    keys(vx::Key::Y);
    ASSERT_TRUE(RunUntilBuilt());
    EXPECT_NEAR(PathTop(from, to), raised, 0.3f);
}

// A character's window follows ground changed under it within its period, whoever changed it.
TEST_F(TerrainNavTest, ACharactersWindowFollowsTheGroundUnderItEveryPeriod) {
    vx::GameObject* character = scene->CreateObject("Character");
    character->GetTransform().SetPosition({61.0f, 0.0f, 203.0f});
    auto* window = character->AddComponent<CustomCharacterNavmesh>();
    window->m_Size = {40.0f, 20.0f, 40.0f};
    const vx::Bounds b = window->QuantizedBounds();
    EXPECT_FLOAT_EQ(b.center.x, 60.0f);  // snapped down to steps of 4
    EXPECT_FLOAT_EQ(b.center.z, 200.0f);
    ASSERT_TRUE(RunUntilBuilt());
    const int64_t builds = nav->GetLastBuild().count;

    // Heights written behind the editor's back: no stroke ends, so only the window notices.
    const vx::Vec3 hill{60.0f, 0.0f, 200.0f};
    RaiseHill(hill);
    const float groundTop = core->Terrains()[1]->SampleHeight(hill);  // the patch of column 0, row 1
    ASSERT_GT(groundTop, 5.0f);
    vx::NavMeshHit hit;
    const auto meshTop = [&] { return nav->SamplePosition(hill + vx::Vec3(0, 20, 0), 40.0f, hit) ? hit.position.y : -1.0f; };
    EXPECT_LT(meshTop(), 0.5f);
    Run(1.0f);
    EXPECT_LT(meshTop(), 0.5f);  // not before its period
    Run(0.6f);
    ASSERT_TRUE(RunUntilBuilt());
    EXPECT_GT(meshTop(), groundTop - 1.0f);
    EXPECT_EQ(nav->GetLastBuild().count, builds + 1);
    EXPECT_LE(nav->GetLastBuild().tiles, 4);  // a 40-unit window covers at most 2 x 2 tiles
}

// A stroke's rebuild lands in a fixed frame however long the worker takes, so a run with an edit
// repeats exactly too: two runs, one with the frames stepped at once and one with the worker
// given plenty of time, place every soldier alike.
TEST_F(TerrainNavTest, AStrokesRebuildLandsInAFixedFrameSoRunsWithEditsRepeat) {
    const auto run = [&](bool slowFrames) {
        std::vector<Soldier*> soldiers;
        for (int i = 0; i < 4; ++i) {
            Soldier* s = vxtest::SpawnSoldier(*scene, "roman_legionary", GlobalEnums::Faction::Ally,
                                              {70.0f, 0.0f, 116.0f + 8.0f * float(i)}, 90.0f);
            EXPECT_NE(s, nullptr);
            if (s) soldiers.push_back(s);
        }
        Run(0.3f);
        for (Soldier* s : soldiers) s->SetDestination(s->GetPosition() + vx::Vec3(80.0f, 0.0f, 0.0f));
        Run(0.2f);
        RaiseHill({110.0f, 0.0f, 128.0f});
        const int64_t builds = nav->GetLastBuild().count;
        core->ClearModifiedData();
        int landedAfter = -1;
        for (int f = 1; f <= 300; ++f) {
            if (slowFrames) std::this_thread::sleep_for(std::chrono::milliseconds(4));
            scene->Step(kDt);
            if (landedAfter < 0 && nav->GetLastBuild().count > builds) landedAfter = f;
        }
        std::vector<vx::Vec3> at;
        for (Soldier* s : soldiers) at.push_back(s->GetPosition());
        return std::make_pair(landedAfter, at);
    };
    const auto first = run(false);
    TearDown();
    SetUp();
    const auto second = run(true);
    EXPECT_EQ(first.first, LocalNavMeshBuilder::kRebuildLandingFrames);
    EXPECT_EQ(second.first, first.first);
    ASSERT_EQ(first.second.size(), second.second.size());
    for (size_t i = 0; i < first.second.size(); ++i) {
        EXPECT_GT(first.second[i].x, 100.0f) << "soldier " << i << " stopped short of the hill";
        EXPECT_EQ(first.second[i], second.second[i]) << "soldier " << i;
    }
}

// Soldiers walking where nothing is edited: the builder starts no background work, and two runs
// from the same seed place every soldier identically.
TEST_F(TerrainNavTest, WithoutEditsNothingIsRebuiltAndRunsRepeatExactly) {
    const auto run = [&]() {
        std::vector<Soldier*> soldiers;
        for (int i = 0; i < 6; ++i) {
            Soldier* s = vxtest::SpawnSoldier(*scene, "roman_legionary", GlobalEnums::Faction::Ally,
                                              {40.0f + 6.0f * float(i), 0.0f, 60.0f}, 0.0f);
            EXPECT_NE(s, nullptr);
            if (s) soldiers.push_back(s);
        }
        Run(0.3f);
        for (size_t i = 0; i < soldiers.size(); ++i) soldiers[i]->SetDestination({200.0f - 6.0f * float(i), 0.0f, 200.0f});
        const int64_t builds = nav->GetLastBuild().count;
        for (int f = 0; f < 240; ++f) {
            scene->Step(kDt);
            EXPECT_FALSE(nav->IsBuilding());
        }
        EXPECT_EQ(nav->GetLastBuild().count, builds);
        std::vector<vx::Vec3> at;
        for (Soldier* s : soldiers) at.push_back(s->GetPosition());
        return at;
    };
    const std::vector<vx::Vec3> first = run();
    TearDown();
    SetUp();  // the same scene made afresh
    const std::vector<vx::Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_GT(first[i].z, 61.0f) << "soldier " << i << " did not walk";
        EXPECT_EQ(first[i], second[i]) << "soldier " << i;
    }
}

}  // namespace
