// sandbox_bench: the sandbox's placement and selection with thousands already placed. Each case
// opens the river valley headless, places N soldiers (blocks of 20 x 50 on the west meadow)
// and then times one more placement, or one press on a placed object, as the player's pointer
// makes them. Neither should grow with N.
#include "content/Content.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxItem.h"
#include "game/sandbox/SandboxSelector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <span>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kLegionary = 0;   // catalogue index of the first soldier entry
constexpr int kRock = 17;       // of the rock

struct Valley {
    std::unique_ptr<vx::Scene> scene;
    SandboxController* sandbox = nullptr;
    vx::Terrain* terrain = nullptr;

    explicit Valley(int soldiers, int rocks = 0) {
        std::string error;
        if (!content::RegisterContent(error)) std::abort();
        vx::Log::SetQuiet(true);
        vx::Random::Seed(3);
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "vx-sandbox-bench";
        vx::DataDirectory::SetCurrentRoot(data);
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().SetScreenSize(1280, 720);
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        scene->LoadNow("Scene_Sandbox");
        for (int i = 0; i < 80; ++i) scene->Step(1.0f / 60.0f);  // past the fade-in
        sandbox = GameController::_I->_SandboxController.Get();
        terrain = scene->FindObjectOfType<vx::Terrain>();
        // Blocks of 20 deep by 50 wide, 2 units apart, side by side across the west meadow.
        for (int i = 0; i < soldiers; ++i) Place(kLegionary, i, 0);
        for (int i = 0; i < rocks; ++i) Place(kRock, i, 1);
        vx::Physics::SyncTransforms();
    }
    ~Valley() {
        scene.reset();
        std::error_code ec;
        std::filesystem::remove_all(vx::DataDirectory::Current().Root(), ec);
    }
    void Place(int entry, int i, int layer) {
        const int block = i / 1000, in = i % 1000;
        ItemData r;
        r._IndexOfSandboxItem = entry;
        r._PositionX = -120.0f + 2.0f * float(in / 50) + 42.0f * float(block % 2) + 1.0f * float(layer);
        r._PositionZ = -100.0f + 2.0f * float(in % 50) + 102.0f * float(block / 2 % 2) + 1.0f * float(layer);
        r._PositionY = terrain->SampleHeight(vx::Vec3(r._PositionX, 0.0f, r._PositionZ));
        r._RotationY = 90.0f;
        r._Faction = entry == kRock ? 2 : 0;
        sandbox->CreateFromRecord(r);
    }
    // Where the ground point (x, z) shows on the screen.
    vx::Vec2 Screen(vx::Vec3 p) const {
        const vx::Vec3 s = vx::Camera::Main()->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    void PointerAt(vx::Vec2 p) {
        const vx::InputEvent move = vx::InputEvent::PointerMove(p);
        vx::Input::State().BeginFrame(std::span<const vx::InputEvent>(&move, 1), 1.0f / 60.0f);
    }
};

// One placement as the player makes it: the catalogue press, the preview put on the ground under
// the pointer, the release that makes the soldier and keeps the step for the undo.
void BM_SandboxPlaceOne(benchmark::State& state) {
    Valley valley(int(state.range(0)));
    const SandboxItem* entry = valley.sandbox->_ListOfSandboxItem[kLegionary];
    valley.PointerAt(valley.Screen({-30.0f, valley.terrain->SampleHeight({-30.0f, 0.0f, 10.0f}), 10.0f}));
    for (auto _ : state) {
        valley.sandbox->PressCreateSandboxItem(*entry);
        valley.sandbox->SetPlacementPosition();
        valley.sandbox->ReleaseSandboxItem();
    }
    state.counters["placed_before"] = double(state.range(0));
    state.counters["placed_after"] = double(valley.sandbox->SoldierCount(GlobalEnums::Faction::Ally));
}

// A press on one placed soldier among N through the screen's pointer path: the hit test of the
// UI and the physics ray from the camera, then the soldier's press hook.
void BM_SandboxSelectSoldier(benchmark::State& state) {
    Valley valley(int(state.range(0)));
    vx::UiSystem* ui = valley.scene->GetSystem<vx::UiSystem>();
    const vx::Vec3 target(-30.0f, valley.terrain->SampleHeight({-30.0f, 0.0f, 10.0f}) + 1.0f, 10.0f);
    ItemData r;
    r._IndexOfSandboxItem = kLegionary;
    r._PositionX = target.x, r._PositionY = target.y - 1.0f, r._PositionZ = target.z;
    r._Faction = 0;
    Soldier* pressed = valley.sandbox->CreateFromRecord(r)->GetComponent<Soldier>();
    for (int i = 0; i < 3; ++i) valley.scene->Step(1.0f / 60.0f);  // started, in the physics world
    vx::Physics::SyncTransforms();
    const vx::Vec2 at = valley.Screen(target);
    pressed->_Clicked = false;
    for (auto _ : state) {
        ui->ProcessPointer(-1, at, true);
        ui->ProcessPointer(-1, at, false);
    }
    // The press reached that soldier (its first press arms the double press).
    if (!pressed->_Clicked) state.SkipWithError("the press did not reach the soldier");
    state.counters["placed"] = double(state.range(0));
}

// A press on one placed scenery object among N rocks (and N soldiers): the selector's ray and
// the item's selection for the Rotate mode.
void BM_SandboxSelectItem(benchmark::State& state) {
    const int n = int(state.range(0));
    Valley valley(n, n);
    SandboxSelector* selector = valley.scene->FindObjectOfType<SandboxSelector>();
    valley.sandbox->SetEditMode(GlobalEnums::EditMode::Rotate);
    ItemData r;
    r._IndexOfSandboxItem = kRock;
    r._PositionX = -30.0f, r._PositionZ = 10.0f;
    r._PositionY = valley.terrain->SampleHeight({-30.0f, 0.0f, 10.0f});
    r._Faction = 2;
    Item* rock = valley.sandbox->CreateFromRecord(r)->GetComponent<Item>();
    for (int i = 0; i < 3; ++i) valley.scene->Step(1.0f / 60.0f);
    vx::Physics::SyncTransforms();
    valley.PointerAt(valley.Screen({-30.0f, r._PositionY + 0.5f, 10.0f}));
    for (auto _ : state) {
        rock->_IsSelected = false;
        selector->TrySelectSandboxObject();
    }
    if (!rock->_IsSelected) state.SkipWithError("the press did not select the rock");
    state.counters["placed"] = double(n);
}

// One frame of the sandbox while building, with N soldiers standing placed (registered with
// their side, on the navigation mesh): what the screen costs before the battle starts.
void BM_SandboxFrame(benchmark::State& state) {
    Valley valley(int(state.range(0)));
    for (int i = 0; i < 30; ++i) valley.scene->Step(1.0f / 60.0f);  // registered, settled
    for (auto _ : state) valley.scene->Step(1.0f / 60.0f);
    state.counters["placed"] = double(state.range(0));
}

BENCHMARK(BM_SandboxFrame)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxPlaceOne)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SandboxSelectSoldier)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SandboxSelectItem)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
