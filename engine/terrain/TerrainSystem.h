// TerrainSystem: the scene's list of active terrains, their automatic edge connections and the
// upkeep of their colliders.
//
// - A Terrain joins when enabled on an active object and leaves when disabled or destroyed;
//   GetTerrains() lists them in the order they joined.
// - Automatic connection: terrains that allow it (same grouping id, same x-z size) whose
//   corners lie one terrain width or length apart along one axis become left/right or
//   bottom/top neighbours. Connections are recomputed lazily, on the next neighbour query after
//   such a terrain joined, left, moved or was resized.
// - Each frame (before Update) and each physics step it pushes heights to any TerrainCollider
//   that is out of date (one added after its terrain, for example).
#pragma once

#include "engine/core/SceneSystem.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace vx {

class Scene;
class Terrain;

class TerrainSystem : public SceneSystem {
public:
    // Active terrains, in the order they were enabled. Valid until a terrain joins or leaves.
    const std::vector<Terrain*>& GetTerrains() const { return terrains_; }
    // The first active terrain whose footprint holds worldPos (x-z), or nullptr.
    Terrain* FindTerrainAt(Vec3 worldPos) const;
    // Height of the ground at worldPos (x-z) on that terrain; `fallback` off every terrain.
    float GroundHeightAt(Vec3 worldPos, float fallback) const;
    // Recomputes automatic connections if any auto-connecting terrain changed. Cost: O(n) to
    // check, O(n^2) for n auto-connecting terrains to recompute.
    void RefreshConnections();
    // Marks the automatic connections for recomputation.
    void SetConnectivityDirty() { connectDirty_ = true; }

    // The terrains of `scene` (empty when it has none).
    static const std::vector<Terrain*>& ActiveTerrains(const Scene& scene);

    void FixedStep(float dt) override;
    void PreUpdate(float dt) override;

private:
    friend class Terrain;
    struct Placement {
        Terrain* terrain;
        uint64_t transformVersion;
        Vec3 size;
    };
    void Add(Terrain* t);
    void Remove(Terrain* t);
    void UpkeepColliders();
    bool PlacementsChanged() const;

    std::vector<Terrain*> terrains_;
    std::vector<Placement> placements_;  // auto-connecting terrains at the last recompute
    bool connectDirty_ = true;
    bool refreshing_ = false;
};

}  // namespace vx
