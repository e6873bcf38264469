// Cost of one brush application of the terrain editor by patch size: a 65-sample brush on
// patches of 129, 513 and 1025 samples a side. The brush itself touches only its window; what
// the height write sets off besides (the patch's collider) is part of the measure.
//
//   terrain_brush_bench --benchmark_filter=BrushStep      RAISE, SMOOTH and PAINT_TEXTURE
//   terrain_brush_bench --benchmark_filter=BrushFrame     one application and the frame's
//                                                         upkeep: the collider takes the block
//                                                         (SyncHeightmap), as each frame does
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/RuntimeTerrain.h"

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
BENCHMARK_MAIN();
