// Cost of one brush application of the terrain editor by patch size: a 65-sample brush on
// patches of 129, 513 and 1025 samples a side. The brush itself touches only its window; what
// the height write sets off besides (the patch's collider) is part of the measure.
//
//   terrain_brush_bench --benchmark_filter=BrushStep      RAISE, SMOOTH and PAINT_TEXTURE
//   terrain_brush_bench --benchmark_filter=BrushFrame     one application and the frame's
//                                                         upkeep: the collider takes the block
//                                                         (SyncHeightmap), as each frame does
//   terrain_brush_bench --benchmark_filter=Grass          the grass grown from the paint after
//                                                         a painted stroke of 65 x 65 cells:
//                                                         under the stroke, or the whole grid
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/GrassFromPaint.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainSaving.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Groundwright;

// One brush application per iteration; with `upkeep`, also the upkeep that follows it in the
// same frame: the delayed heights reach the patch's collider, which rewrites only the changed
// block.
void Brush(benchmark::State& state, BrushMode mode, bool upkeep) {
    vx::Log::SetQuiet(true);
    vx::Scene scene("Scene_Brush_Bench");
    scene.MakeCurrent();
    GlobalSettings settings;
    settings.size = static_cast<TerrainSize>(state.range(0));
    settings.brushSizeDefault = 65;
    settings.brushStrengthDefault = 0.5f;
    settings.brushTextures = {vx::Image(64, 64, vx::Rgba8{255, 255, 255, 255})};
    settings.paintLayers = {vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"Track"}};
    RuntimeTerrain* core = scene.CreateObject("Groundwright")->AddComponent<RuntimeTerrain>();
    core->settings = &settings;
    core->Init(nullptr);
    core->CreateGrid(1, 1);
    core->SetMode(mode);
    core->SetPaintLayerIndex(1);
    if (upkeep) scene.Step(0.02f);  // the patch and its collider in the world
    vx::Terrain* patch = core->Terrains()[0];
    vx::TerrainData* data = patch->GetTerrainData();
    const float centre = static_cast<float>(state.range(0)) * 0.5f;
    float x = 0.0f;
    for (auto _ : state) {
        core->UseBrush(patch, {centre + x, 0.0f, centre});
        if (upkeep) data->SyncHeightmap();
        x = x > 8.0f ? 0.0f : x + 1.0f;
    }
    state.counters["samples"] = static_cast<double>(state.range(0) + 1) * (state.range(0) + 1);
}

// A stroke's paint (65 x 65 cells of lush grass at alternating weights) and the grass grown
// after it, on a map of S x S paint and grass cells: by the terrain setter, which grows only the
// cells under the new paint, or over the whole grid.
void GrassAfterStroke(benchmark::State& state, bool whole) {
    vx::Log::SetQuiet(true);
    vx::Scene scene("Scene_Grass_Bench");
    scene.MakeCurrent();
    const int n = static_cast<int>(state.range(0));
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(n + 1);
    data->SetSize({float(n), 50.0f, float(n)});
    data->SetTerrainLayers({vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"LushGrass"}});
    data->SetAlphamapResolution(n);
    data->SetDetailResolution(n, 16);
    data->SetDetailPrototypes({vx::DetailPrototype{}});
    vx::GameObject* map = scene.CreateObject("Map");
    auto* setter = map->AddComponent<TerrainSetter>();
    setter->_Terrain = map->AddComponent<vx::Terrain>(data);
    setter->_DefaultTerrainTemplate = std::make_shared<const vx::TerrainData>(*data);
    setter->_IsCustomLevelVariant = true;
    setter->RegenerateGrassFromSplatMaps();
    std::vector<float> strokes[2];
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 65 * 65; ++c) strokes[k].insert(strokes[k].end(), {k ? 0.5f : 0.0f, k ? 0.5f : 1.0f});
    int k = 0;
    for (auto _ : state) {
        data->SetAlphamaps(n / 2 - 32, n / 2 - 32, 65, 65, strokes[k]);
        if (whole)
            GrowGrassFromPaint(*data, n, n);
        else
            setter->RegenerateGrassFromSplatMaps();
        k ^= 1;
    }
    state.counters["cells"] = static_cast<double>(n) * n;
}

void BM_GrassUnderTheStroke(benchmark::State& s) { GrassAfterStroke(s, false); }
void BM_GrassOverTheWholeGrid(benchmark::State& s) { GrassAfterStroke(s, true); }

void BM_BrushStepRaise(benchmark::State& s) { Brush(s, BrushMode::RAISE, false); }
void BM_BrushFrameRaise(benchmark::State& s) { Brush(s, BrushMode::RAISE, true); }
void BM_BrushFramePaint(benchmark::State& s) { Brush(s, BrushMode::PAINT_TEXTURE, true); }
void BM_BrushStepSmooth(benchmark::State& s) { Brush(s, BrushMode::SMOOTH, false); }
void BM_BrushStepPaint(benchmark::State& s) { Brush(s, BrushMode::PAINT_TEXTURE, false); }

}  // namespace

BENCHMARK(BM_BrushStepRaise)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushStepSmooth)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushStepPaint)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushFrameRaise)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushFramePaint)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrassUnderTheStroke)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrassOverTheWholeGrid)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
