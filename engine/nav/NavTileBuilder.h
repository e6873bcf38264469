// Internal to engine/nav: turns world triangles into Detour tile data with Recast.
// Pure functions over plain data, safe to run on a worker thread. Not for the game.
#pragma once

#include "engine/nav/NavSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::navbuild {

// World-space triangle soup collected from the scene's sources.
struct Geometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    // Appends triangles; indices out of range are dropped so bad source data cannot crash a build.
    void Append(const std::vector<Vec3>& v, const std::vector<uint32_t>& t);
    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

// A rectangle of tiles on the grid anchored at `origin` (tile x along +X, tile y along +Z).
struct TileRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    int Count() const { return (x1 < x0 || y1 < y0) ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};

// Tiles of size `tileWorld` whose footprint overlaps [mn, mx] on X/Z.
TileRect TilesOverlapping(Vec3 origin, float tileWorld, Vec3 mn, Vec3 mx);

// Detour tile data owned until handed to a navigation mesh. Empty data = the tile has no
// walkable surface (an existing tile there is to be removed).
class TileData {
public:
    TileData() = default;
    TileData(int x, int y, unsigned char* data, int size) : x_(x), y_(y), data_(data), size_(size) {}
    TileData(TileData&& o) noexcept { *this = std::move(o); }
    TileData& operator=(TileData&& o) noexcept;
    TileData(const TileData&) = delete;
    TileData& operator=(const TileData&) = delete;
    ~TileData();

    int X() const { return x_; }
    int Y() const { return y_; }
    bool Empty() const { return data_ == nullptr; }
    int Size() const { return size_; }
    // Gives up ownership (the navigation mesh frees it from now on).
    unsigned char* Release() { unsigned char* d = data_; data_ = nullptr; size_ = 0; return d; }

private:
    int x_ = 0, y_ = 0;
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// One build request: everything a worker needs, captured on the main thread.
struct BuildJob {
    NavBuildSettings settings;
    std::shared_ptr<const Geometry> geometry;
    Vec3 origin{0.0f};   // tile grid origin (x, z); y unused
    float minY = -100.0f, maxY = 100.0f;  // vertical extent of the voxel volume
    TileRect tiles;
    // Walkable surface outside this x-z box is dropped (full builds keep to their volume;
    // window builds redo whole tiles and leave it unbounded).
    Vec3 clipMin{-1e30f}, clipMax{1e30f};
};

// Builds every tile of the job. `done` counts finished tiles (for progress), `cancel` stops early
// (the result is then incomplete and should be dropped). Cost: Recast per tile, milliseconds each.
std::vector<TileData> RunBuildJob(const BuildJob& job, std::atomic<int>* done = nullptr,
                                  const std::atomic<bool>* cancel = nullptr);

}  // namespace vx::navbuild
