/*
 * Turns world triangles into Detour tile data, one tile at a time. RunBuildJob first sorts the
 * triangles into a bin per tile, each widened by a border, then takes the tiles row by row through
 * the Recast pipeline. A tile reads only the job and its own bin, so no tile depends on the result
 * of another. The result is a TileData that owns its memory, or one with null data when the tile
 * is empty or a step failed. Progress and cancelling pass through two optional atomics.
 */
#include "engine/nav/NavTileBuilder.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstring>

namespace vx::navbuild {

// Polygon flags and areas written into tiles: one walkable kind for now.
static constexpr unsigned short kWalkableFlag = 1;
// Six is the most vertices Detour's tile format allows in a polygon; dtCreateNavMeshData refuses
// more.
static constexpr int kMaxVertsPerPoly = 6;

void Geometry::Append(const std::vector<Vec3>& v, const std::vector<uint32_t>& t) {
    // Taken before the new vertices go in. With 4 vertices present, the triangle (0, 1, 2) is
    // stored as (4, 5, 6).
    const int base = VertexCount();
    verts.reserve(verts.size() + v.size() * 3);
    for (const Vec3& p : v) {
        verts.push_back(p.x);
        verts.push_back(p.y);
        verts.push_back(p.z);
    }
    const uint32_t n = static_cast<uint32_t>(v.size());
    // One or two indices left over at the end are ignored. A triangle naming a vertex beyond the
    // appended ones is dropped whole, since its shifted index would point outside the array or
    // into geometry added later.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        if (t[i] >= n || t[i + 1] >= n || t[i + 2] >= n) continue;
        tris.push_back(base + static_cast<int>(t[i]));
        tris.push_back(base + static_cast<int>(t[i + 1]));
        tris.push_back(base + static_cast<int>(t[i + 2]));
    }
}

// Gives inclusive tile indices, y standing for world z. An inverted box or a tile size of 0
// returns the default rectangle. Floor, unlike a plain cast, puts -0.5 tiles into tile -1. With
// tiles of 10 from origin 0, a box from 0 to 20 covers tiles 0 and 1, and one to 20.5 reaches tile
// 2.
TileRect TilesOverlapping(Vec3 origin, float tileWorld, Vec3 mn, Vec3 mx) {
    TileRect r;
    if (tileWorld <= 0.0f || mx.x < mn.x || mx.z < mn.z) return r;
    r.x0 = static_cast<int>(std::floor((mn.x - origin.x) / tileWorld));
    r.y0 = static_cast<int>(std::floor((mn.z - origin.z) / tileWorld));
    // A window ending exactly on a tile edge does not reach into the next tile.
    r.x1 = static_cast<int>(std::ceil((mx.x - origin.x) / tileWorld)) - 1;
    r.y1 = static_cast<int>(std::ceil((mx.z - origin.z) / tileWorld)) - 1;
    // A box of no width on a tile edge would come out empty: at 20 with tiles of 10, x0 is 2 and
    // x1 is 1. Raising x1 keeps one tile.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

// Frees the tile held so far and takes over the other's block. The source is left with a null
// pointer, so the block is freed once, and assigning to itself changes nothing.
TileData& TileData::operator=(TileData&& o) noexcept {
    if (this != &o) {
        if (data_) dtFree(data_);
        x_ = o.x_;
        y_ = o.y_;
        data_ = o.data_;
        size_ = o.size_;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

TileData::~TileData() {
    // The block comes from dtCreateNavMeshData, which uses Detour's allocator, so it has to go
    // back through dtFree.
    if (data_) dtFree(data_);
}

namespace {

// Recast intermediates of one tile, freed together.
struct TileScratch {
    // All start null, so the destructor can run after a return at any step: Recast's free
    // functions accept null.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~TileScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Triangles whose X/Z box overlaps each tile of the rectangle (tile borders included).
std::vector<std::vector<int>> BinTriangles(const BuildJob& job, float border) {
    const TileRect& r = job.tiles;
    const int w = r.x1 - r.x0 + 1;
    std::vector<std::vector<int>> bins(static_cast<size_t>(r.Count()));
    const float tw = job.settings.TileWorldSize();
    const Geometry& g = *job.geometry;
    const int nt = g.TriangleCount();
    for (int t = 0; t < nt; ++t) {
        // The bounds start inside out, so the first vertex sets them.
        float mnx = 1e30f, mnz = 1e30f, mxx = -1e30f, mxz = -1e30f, mny = 1e30f, mxy = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<size_t>(g.tris[t * 3 + k]) * 3];
            mnx = std::min(mnx, v[0]); mxx = std::max(mxx, v[0]);
            mny = std::min(mny, v[1]); mxy = std::max(mxy, v[1]);
            mnz = std::min(mnz, v[2]); mxz = std::max(mxz, v[2]);
        }
        if (mxy < job.minY || mny > job.maxY) continue;
        // The border puts a triangle near an edge into both tiles. With tiles of 10 and a border
        // of 1, one ending at 9.5 reaches floor(10.5 / 10) = 1 and is also binned for tile 1. A
        // large slanted triangle may land in tiles it only passes near; that costs time, as Recast
        // clips it while rasterising.
        int tx0 = static_cast<int>(std::floor((mnx - border - job.origin.x) / tw));
        int tx1 = static_cast<int>(std::floor((mxx + border - job.origin.x) / tw));
        int ty0 = static_cast<int>(std::floor((mnz - border - job.origin.z) / tw));
        int ty1 = static_cast<int>(std::floor((mxz + border - job.origin.z) / tw));
        // A triangle wholly outside the rectangle ends up with its first index above its last, and
        // the loops below do not run.
        tx0 = std::max(tx0, r.x0); tx1 = std::min(tx1, r.x1);
        ty0 = std::max(ty0, r.y0); ty1 = std::min(ty1, r.y1);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                bins[static_cast<size_t>((ty - r.y0) * w + (tx - r.x0))].push_back(t);
    }
    return bins;
}

// Marks the columns whose centre lies outside the x-z box as unwalkable.
void ClipToBox(rcCompactHeightfield& chf, Vec3 mn, Vec3 mx) {
    for (int y = 0; y < chf.height; ++y) {
        const float z = chf.bmin[2] + (y + 0.5f) * chf.cs;
        for (int x = 0; x < chf.width; ++x) {
            const float wx = chf.bmin[0] + (x + 0.5f) * chf.cs;
            if (wx >= mn.x && wx <= mx.x && z >= mn.z && z <= mx.z) continue;
            const rcCompactCell& c = chf.cells[x + y * chf.width];
            // Every span of the column is cleared, whatever its height: the box limits x and z
            // only.
            for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) chf.areas[i] = RC_NULL_AREA;
        }
    }
}

// Runs the Recast pipeline for one tile. Returns empty data when nothing walkable is inside.
TileData BuildTile(const BuildJob& job, const std::vector<int>& triIds, int tx, int ty) {
    const NavBuildSettings& s = job.settings;
    // Empty data still carries the tile's coordinates, so the caller can tell which tile has
    // nothing to walk on.
    if (triIds.empty()) return TileData(tx, ty, nullptr, 0);

    rcContext ctx(false);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Each rounding errs on the strict side: headroom and clearance go up, the step goes down.
    // With voxels 0.2 high, a height of 1.9 needs 10 of them and a climb of 0.5 allows 2. A radius
    // of 0.5 with cells of 0.3 keeps 2 cells clear.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxEdgeError;
    // Square units become cell counts: with cells of 0.3, an area of 4 is 4 / 0.09, cut to 44
    // cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // Erosion and regions at a tile's edge depend on the ground beyond it, so the field is built
    // wider and neighbouring tiles see the same surroundings. A radius of 2 cells gives a border
    // of 5, and a tile of 64 cells a field of 74.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // Spacing below 0.9 cells becomes 0, which turns height sampling off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    const float tw = s.TileWorldSize();
    cfg.bmin[0] = job.origin.x + tx * tw;
    cfg.bmin[1] = job.minY;
    cfg.bmin[2] = job.origin.z + ty * tw;
    cfg.bmax[0] = cfg.bmin[0] + tw;
    cfg.bmax[1] = job.maxY;
    cfg.bmax[2] = cfg.bmin[2] + tw;
    // Only x and z are widened. With tiles of 19.2, a border of 1.5 and origin 0, tile 1 spans
    // 17.7 to 39.9 here.
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;

    TileScratch sc;
    const Geometry& g = *job.geometry;

    // 1. Rasterise the tile's triangles, marking the ones flat enough to walk on.
    sc.solid = rcAllocHeightfield();
    if (!sc.solid || !rcCreateHeightfield(&ctx, *sc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                          cfg.cs, cfg.ch))
        return TileData(tx, ty, nullptr, 0);
    // Only the index triples are copied. They still point into the shared vertex array, so nothing
    // is renumbered.
    std::vector<int> tris;
    tris.reserve(triIds.size() * 3);
    for (int t : triIds) {
        tris.push_back(g.tris[t * 3]);
        tris.push_back(g.tris[t * 3 + 1]);
        tris.push_back(g.tris[t * 3 + 2]);
    }
    const int nt = static_cast<int>(triIds.size());
    // Areas start at 0, Recast's unwalkable area, and only triangles flat enough are changed. The
    // steep ones are still rasterised, as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), g.VertexCount(), tris.data(),
                            nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), g.VertexCount(), tris.data(), areas.data(), nt,
                              *sc.solid, cfg.walkableClimb))
        return TileData(tx, ty, nullptr, 0);

    // 2. Drop spans an agent cannot stand on: low ceilings, ledges, steps too high.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *sc.solid);
    // The filter before this one can make low obstacles walkable again; this one and the next only
    // take ground away, so they must come after it.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *sc.solid);

    // 3. Compact, keep the agent radius away from walls, split into regions.
    sc.chf = rcAllocCompactHeightfield();
    if (!sc.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.solid, *sc.chf))
        return TileData(tx, ty, nullptr, 0);
    rcFreeHeightField(sc.solid);
    // Freed early to keep the peak memory down. Without the null the destructor would free it a
    // second time.
    sc.solid = nullptr;
    // Must come before the erosion, which treats the cleared columns like a wall, so the mesh also
    // stays an agent radius inside the clip box.
    ClipToBox(*sc.chf, job.clipMin, job.clipMax);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *sc.chf)) return TileData(tx, ty, nullptr, 0);
    // The regions grow along this distance field, so it has to be built after the erosion and
    // before them.
    if (!rcBuildDistanceField(&ctx, *sc.chf)) return TileData(tx, ty, nullptr, 0);
    if (!rcBuildRegions(&ctx, *sc.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return TileData(tx, ty, nullptr, 0);

    // 4. Contours, polygons and height detail.
    sc.cset = rcAllocContourSet();
    if (!sc.cset || !rcBuildContours(&ctx, *sc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *sc.cset))
        return TileData(tx, ty, nullptr, 0);
    if (sc.cset->nconts == 0) return TileData(tx, ty, nullptr, 0);
    sc.pmesh = rcAllocPolyMesh();
    if (!sc.pmesh || !rcBuildPolyMesh(&ctx, *sc.cset, cfg.maxVertsPerPoly, *sc.pmesh))
        return TileData(tx, ty, nullptr, 0);
    sc.dmesh = rcAllocPolyMeshDetail();
    if (!sc.dmesh || !rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, cfg.detailSampleDist,
                                            cfg.detailSampleMaxError, *sc.dmesh))
        return TileData(tx, ty, nullptr, 0);
    // Detour indexes a tile's vertices with 16 bits and refuses 0xffff or more of them.
    if (sc.pmesh->npolys == 0 || sc.pmesh->nverts >= 0xffff) return TileData(tx, ty, nullptr, 0);

    // 5. Pack into Detour tile data.
    for (int i = 0; i < sc.pmesh->npolys; ++i) {
        // Detour's stock filter passes only polygons that share a flag with its include mask, so
        // one left at 0 would never be walked.
        if (sc.pmesh->areas[i] == RC_WALKABLE_AREA) sc.pmesh->areas[i] = 0;
        sc.pmesh->flags[i] = kWalkableFlag;
    }
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = sc.pmesh->verts;
    params.vertCount = sc.pmesh->nverts;
    params.polys = sc.pmesh->polys;
    params.polyAreas = sc.pmesh->areas;
    params.polyFlags = sc.pmesh->flags;
    params.polyCount = sc.pmesh->npolys;
    params.nvp = sc.pmesh->nvp;
    params.detailMeshes = sc.dmesh->meshes;
    params.detailVerts = sc.dmesh->verts;
    params.detailVertsCount = sc.dmesh->nverts;
    params.detailTris = sc.dmesh->tris;
    params.detailTriCount = sc.dmesh->ntris;
    // Detour expects these in world units, so the settings go in as given, not the voxel counts in
    // cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Recast takes the border off again when it makes the contours, so these are the bounds of the
    // tile itself.
    std::memcpy(params.bmin, sc.pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, sc.pmesh->bmax, sizeof(params.bmax));
    // Voxel tops sit up to one cell height above the surface (a flat floor lands exactly one
    // above): lower the mesh by a cell height so agents stand on the ground, not above it.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    // The polygon vertices are stored relative to bmin and sink with it, but the detail vertices
    // hold world heights and need their own shift. With cells 0.2 high, 1.2 becomes 1.0.
    for (int i = 0; i < sc.dmesh->nverts; ++i) sc.dmesh->verts[i * 3 + 1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return TileData(tx, ty, nullptr, 0);
    // The packed block is a copy, so the scratch can be freed on return while TileData takes
    // ownership of it.
    return TileData(tx, ty, data, size);
}

}  // namespace

std::vector<TileData> RunBuildJob(const BuildJob& job, std::atomic<int>* done, const std::atomic<bool>* cancel) {
    std::vector<TileData> out;
    if (!job.geometry || job.tiles.Count() == 0) return out;
    const NavBuildSettings& s = job.settings;
    // Has to equal cfg.borderSize times the cell size in BuildTile; a smaller value would leave
    // triangles out of the border. A radius of 0.5 with cells of 0.3 gives (2 + 3) * 0.3 = 1.5.
    const float border = (std::ceil(s.agentRadius / s.cellSize) + 3.0f) * s.cellSize;
    std::vector<std::vector<int>> bins = BinTriangles(job, border);
    out.reserve(bins.size());
    const TileRect& r = job.tiles;
    const int w = r.x1 - r.x0 + 1;
    for (int ty = r.y0; ty <= r.y1; ++ty) {
        for (int tx = r.x0; tx <= r.x1; ++tx) {
            // Checked between tiles, so a tile already begun is finished and the result holds the
            // tiles made so far. Relaxed order is enough, as the flag publishes no other data.
            if (cancel && cancel->load(std::memory_order_relaxed)) return out;
            out.push_back(BuildTile(job, bins[static_cast<size_t>((ty - r.y0) * w + (tx - r.x0))], tx, ty));
            // Empty tiles count too, so the counter rises by the full number of tiles unless the
            // job is cancelled.
            if (done) done->fetch_add(1, std::memory_order_relaxed);
        }
    }
    return out;
}

}  // namespace vx::navbuild
