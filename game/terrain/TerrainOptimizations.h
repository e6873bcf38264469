#pragma once
// TerrainOptimizations: how far and how densely the terrain's grass is drawn, by the chosen
// graphics quality (_QualityLevel of SavedValues). The options call SetTerrain when the quality
// changes; a terrain made at run time asks for UpdateTerrainOptimizations once it exists.
//
//   quality         0      1      2      3      4
//   grass distance  60     150    180    220    250   world units from the camera
//   grass density   0.05   0.1    0.2    0.3    0.8   share of the painted tufts drawn
//
// Any other quality value changes nothing; without a terrain nothing happens.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class Terrain;
}

class TerrainOptimizations : public vx::Behaviour {
    VX_OPERATIONS(TerrainOptimizations, vx::Behaviour, VX_OP(UpdateTerrainOptimizations))

    vx::Ref<vx::Terrain> _Terrain;  // the terrain it sets; the scene's first when left empty
    bool _IsMenu = false;           // a menu scene: never looks for a terrain of its own

    // Grass distance and density of a quality level; false for a level outside 0..4.
    static bool GrassOfQuality(int32_t quality, float& distance, float& density);

    // Takes the scene's first terrain when none is set (unless in a menu), then SetTerrain().
    void UpdateTerrainOptimizations();
    // Applies the stored quality's grass distance and density to _Terrain.
    void SetTerrain();

    void Start() override;

    // Delay of the second look for a terrain after the start, scaled seconds.
    static constexpr float kLateUpdateDelay = 0.25f;
};
