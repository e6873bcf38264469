// Navigation build settings and query results: plain records shared by the navigation system,
// its components and the game. No library headers here.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace vx {

// How a navigation mesh is voxelised and which agent it is made for. Lengths in world units,
// angles in degrees. Every build of one mesh uses one set of settings; changing the cell size or
// the tile size starts a fresh mesh.
struct NavBuildSettings {
    // agent the mesh is made for
    float agentRadius = 0.5f;      // clearance kept from walls and ledges [> 0]
    float agentHeight = 2.0f;      // headroom needed to stand [> 0]
    float agentClimb = 0.6f;       // highest step walked up or down [>= 0]
    float agentMaxSlope = 45.0f;   // steepest walkable ground [0..90]
    // voxels
    float cellSize = 0.3f;         // horizontal voxel size [> 0]; smaller is finer and slower
    float cellHeight = 0.2f;       // vertical voxel size [> 0]
    int tileSize = 64;             // tile width in cells [16..256]; a window rebuild redoes whole tiles
    // regions and polygons
    float minRegionArea = 4.0f;    // islands smaller than this (square units) are dropped [>= 0]
    float mergeRegionArea = 20.0f; // regions smaller than this (square units) merge with neighbours
    float maxEdgeLength = 12.0f;   // longest polygon edge along a wall, 0 = unlimited
    float maxEdgeError = 1.3f;     // contour simplification tolerance, in cells [>= 0]
    float detailSampleDistance = 6.0f;  // height detail sample spacing, in cells; 0 = no detail
    float detailSampleMaxError = 1.0f;  // height detail tolerance, in cell heights

    float TileWorldSize() const { return cellSize * static_cast<float>(tileSize); }
};

// Result of a point or ray query on the navigation mesh.
struct NavMeshHit {
    Vec3 position{0.0f};  // closest point on the mesh, or where the ray stopped
    Vec3 normal{0.0f};    // wall normal for a blocked ray, zero otherwise
    float distance = 0.0f; // from the query point (or ray start) to `position`
    bool hit = false;     // a point was found / the ray was blocked
};

}  // namespace vx
