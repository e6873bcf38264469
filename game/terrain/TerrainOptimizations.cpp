/*
 * Copies one row of a fixed table, grass distance and density, onto a terrain. Start runs the
 * update at once and queues it again by name; both runs end in SetTerrain, which reads the stored
 * quality anew.
 */
#include "game/terrain/TerrainOptimizations.h"

#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/core/SavedValues.h"

namespace {
struct Grass {
    float distance, density;
};
constexpr Grass kGrassOfQuality[5] = {{60.0f, 0.05f}, {150.0f, 0.1f}, {180.0f, 0.2f}, {220.0f, 0.3f}, {250.0f, 0.8f}};
}  // namespace

// The range check guards the table index, and a refused level leaves both outputs as they were.
// Level 2 gives 180 and 0.2.
bool TerrainOptimizations::GrassOfQuality(int32_t quality, float& distance, float& density) {
    if (quality < 0 || quality > 4) return false;
    distance = kGrassOfQuality[quality].distance;
    density = kGrassOfQuality[quality].density;
    return true;
}

void TerrainOptimizations::Start() {
    UpdateTerrainOptimizations();
    // A terrain made by another behaviour's start is there a moment later.
    Invoke("UpdateTerrainOptimizations", kLateUpdateDelay);
}

void TerrainOptimizations::UpdateTerrainOptimizations() {
    // A terrain already held is kept, so the delayed run searches only while none was found.
    if (!_IsMenu && !_Terrain) {
        const std::vector<vx::Terrain*>& terrains = vx::TerrainSystem::ActiveTerrains(GetScene());
        if (!terrains.empty()) _Terrain = terrains.front();
    }
    SetTerrain();
}

void TerrainOptimizations::SetTerrain() {
    vx::Terrain* terrain = _Terrain.Get();
    float distance = 0.0f, density = 0.0f;
    if (terrain == nullptr || !GrassOfQuality(SavedValues::_QualityLevel, distance, density)) return;
    terrain->detailObjectDistance = distance;
    terrain->detailObjectDensity = density;
}
