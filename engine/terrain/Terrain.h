// Terrain: the component that places a TerrainData in the world.
//
// - The terrain's corner is its object's world position; x spans size.x and z spans size.z.
//   Rotation and scale of the object are ignored (terrains stay axis-aligned).
// - Edge neighbours: left (-x), top (+z), right (+x), bottom (-z). They are set by hand with
//   SetNeighbors, or, with SetAllowAutoConnect(true), found by the TerrainSystem among the
//   other auto-connecting terrains of the scene whose corners line up edge to edge with the
//   same size (recomputed whenever one of them moves, resizes, appears or disappears).
// - Writing heights into the data refreshes, at once, the height-field collider of every
//   terrain using it (the TerrainCollider on the same object) and bumps GetChangeCount().
// - Active terrains register with the scene's TerrainSystem (TerrainSystem.h) to be enumerated:
//   TerrainSystem::ActiveTerrains(scene).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/terrain/TerrainData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class TerrainSystem;

class Terrain : public Behaviour {
public:
    Terrain() = default;
    explicit Terrain(std::shared_ptr<TerrainData> data);
    ~Terrain() override;

    // --- data ---
    // Uses `data` (shared: several terrains may show one data). Null leaves the terrain empty.
    void SetTerrainData(std::shared_ptr<TerrainData> data);
    TerrainData* GetTerrainData() const { return data_.get(); }
    const std::shared_ptr<TerrainData>& GetTerrainDataPtr() const { return data_; }

    // --- neighbours ---
    // Sets the four edge neighbours (any may be null). Turns automatic connection off.
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* GetLeftNeighbor() const;
    Terrain* GetTopNeighbor() const;
    Terrain* GetRightNeighbor() const;
    Terrain* GetBottomNeighbor() const;
    void SetAllowAutoConnect(bool allow);
    bool GetAllowAutoConnect() const { return autoConnect_; }
    // Terrains connect automatically only within the same group.
    void SetGroupingId(int id);
    int GetGroupingId() const { return groupingId_; }

    // --- queries (world space) ---
    // World Y of the surface under worldPos.x/z (the terrain's own y included); points outside
    // the terrain read the nearest edge. 0 without data.
    float SampleHeight(Vec3 worldPos) const;
    // Height in world units above the terrain's origin, at normalised coordinates.
    float GetInterpolatedHeight(float nx, float nz) const;
    // Unit surface normal at normalised coordinates.
    Vec3 GetInterpolatedNormal(float nx, float nz) const;
    // Whether worldPos lies over the terrain's footprint (edges included).
    bool ContainsXZ(Vec3 worldPos) const;
    // World position of the terrain's corner (its object's position).
    Vec3 GetPosition() const;

    // Appends the height grid as world-space triangles: res*res vertices and 2*(res-1)^2
    // triangles (3 indices each, offset by the vertices already in `verts`). Each triangle
    // (a, b, c) is wound so that Cross(b - a, c - a) points up. Cost: O(res^2).
    void AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& tris) const;
    // The same, limited to the grid cells that overlap the x-z box [boundsMin, boundsMax]
    // (y is ignored). Vertices are emitted only for those cells.
    void AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& tris, Vec3 boundsMin,
                              Vec3 boundsMax) const;

    // Bumped whenever the terrain's heights, data or placement change.
    uint64_t GetChangeCount() const { return changeCount_; }

    // --- drawing settings (read by the renderer) ---
    float basemapDistance = 1000.0f;       // beyond it the terrain draws from its base map
    float treeDistance = 5000.0f;          // trees beyond it are not drawn
    float treeBillboardDistance = 50.0f;
    float detailObjectDistance = 80.0f;    // grass beyond it is not drawn
    float detailObjectDensity = 1.0f;      // 0..1 fraction of grass drawn
    float heightmapPixelError = 5.0f;
    bool drawTreesAndFoliage = true;
    int materialId = 0;                    // renderer's material handle (0: default terrain material)

    // Pushes the current heights to the TerrainCollider on this object (done automatically
    // when heights change and when the terrain is enabled).
    void SyncCollider();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class TerrainData;
    friend class TerrainSystem;
    void OnDataHeightsChanged();
    void RefreshConnections() const;
    // Pushes heights when the collider is missing them; true when it pushed.
    bool SyncColliderIfStale();

    std::shared_ptr<TerrainData> data_;
    Ref<Terrain> left_, top_, right_, bottom_;
    bool autoConnect_ = false;
    int groupingId_ = 0;
    uint64_t changeCount_ = 1;
    TerrainSystem* system_ = nullptr;
    bool live_ = false;             // between OnEnable and OnDisable
    uint64_t syncedHeights_ = 0;    // data heights revision last pushed to the collider
    Id syncedCollider_;             // the collider it was pushed to
    uint64_t seenTransform_ = 0;    // transform version last seen (placement changes)
};

}  // namespace vx
