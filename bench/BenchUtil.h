#pragma once
// Small helpers of the benchmarks: heap in use, the flat battlefield's navigation mesh and the
// soldiers' agent settings, shared so that the crowd-only and full battle runs walk on the same
// mesh with the same agents.

#include "engine/math/Math.h"

#include <cstddef>

namespace vx {
class Scene;
class NavMeshAgent;
}  // namespace vx

namespace bench {

// Bytes of heap in use now (malloc's own count).
size_t HeapInUse();

// The navigation settings of the battle scenes (content::BattleNavSettings).
void ConfigureBattleNav(vx::Scene& scene);
// A flat ground source of side `size` centred on the origin, and the mesh built over it now.
void BuildFlatField(vx::Scene& scene, float size);
// The soldier template's agent: radius, height, speed, acceleration, turn rate, priority.
void ConfigureSoldierAgent(vx::NavMeshAgent& agent, float speed);

}  // namespace bench
