// TerrainData: the grids of one terrain patch, with no tie to a scene.
//
//   heights      res x res samples, 0..1 of size.y, row-major [z][x]; res = 2^n + 1
//   alpha map    aRes x aRes cells of one weight per paint layer, [z][x][layer]
//   trees        prototypes (a template name each) and instances at normalised positions
//   details      per detail (grass) prototype an integer density grid, dRes x dRes, [z][x]
//
// Block access (Get/Set of heights, alpha maps, detail layers) takes a sample offset (x0, z0)
// and a block of w columns by h rows in row-major order. A block that reaches past the grid is
// clipped to it (the part inside is written; reads fill the part outside from the nearest
// edge sample). Heights are clamped to 0..1 and non-finite values become 0.
// Terrain components observe their data: writing heights notifies every Terrain using it (which
// refreshes its collider and change counter) at once.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class Terrain;

// A block of samples or cells of a grid, columns [x0, x1) by rows [z0, z1).
struct GridBlock {
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool Empty() const { return x0 >= x1 || z0 >= z1; }
    // Grows to cover `b` too.
    void Add(const GridBlock& b);
    bool operator==(const GridBlock&) const = default;
};

// The recent history of one grid's changes: which block changed between which revisions. A
// consumer that follows the grid (a collider, a renderer) asks what changed since the revision
// it last took and updates only that block; a batch of delayed writes is one entry.
class GridChanges {
public:
    // The grid went from revision `from` to `to` with `block` changed. An open entry (delayed
    // writes not yet told) takes further changes into its block until Close.
    void Note(uint64_t from, uint64_t to, GridBlock block, bool open);
    void Close() { open_ = false; }
    // The union of the blocks changed after `since` (empty when nothing did). False when the
    // history does not reach back to `since`: take the whole grid then.
    bool Since(uint64_t since, uint64_t now, GridBlock& out) const;

private:
    struct Entry {
        uint64_t from = 0, to = 0;
        GridBlock block;
    };
    static constexpr size_t kEntries = 32;
    Entry entries_[kEntries];
    size_t count_ = 0, next_ = 0;
    bool open_ = false;
};

// A paint layer: what a weight of 1 in the alpha map shows.
struct TerrainLayer {
    std::string name;
    int textureId = 0;                // diffuse texture (render's handle space; 0 = none)
    Color color{1, 1, 1, 1};          // tint, or the flat colour when there is no texture
    Vec2 tileSize{15.0f, 15.0f};      // world units one texture repeat covers
    Vec2 tileOffset{0.0f, 0.0f};
};

// A kind of tree-like object planted on the terrain.
struct TreePrototype {
    std::string templateName;  // the template a renderer or spawner copies for each instance
    float bendFactor = 0.0f;
};

struct TreeInstance {
    Vec3 position{0.0f};     // normalised 0..1 over the terrain's size in x, y and z
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float rotation = 0.0f;   // radians about +Y
    Color color{1, 1, 1, 1};
    Color lightmapColor{1, 1, 1, 1};
    int prototypeIndex = 0;
    bool operator==(const TreeInstance&) const = default;
};

// A kind of grass (detail object).
struct DetailPrototype {
    int textureId = 0;
    Color healthyColor{0.26f, 0.98f, 0.26f, 1};
    Color dryColor{0.80f, 0.74f, 0.10f, 1};
    float minWidth = 1.0f, maxWidth = 2.0f;
    float minHeight = 1.0f, maxHeight = 2.0f;
};

class TerrainData {
public:
    TerrainData();
    TerrainData(const TerrainData& other);             // copies grids, not observers
    TerrainData& operator=(const TerrainData& other);  // copies grids, keeps own observers
    ~TerrainData();

    // --- size and resolutions ---
    // Sets the height resolution; the value is rounded to the nearest 2^n + 1 within 3..4097.
    // A change resets every height to 0.
    void SetHeightmapResolution(int resolution);
    int GetHeightmapResolution() const { return res_; }
    // World size: x width, y height of a height of 1, z length. Components must be > 0.
    void SetSize(Vec3 size);
    Vec3 GetSize() const { return size_; }
    // World units between samples in x and z, and size.y in y.
    Vec3 GetHeightmapScale() const;

    // --- heights ---
    std::vector<float> GetHeights(int x0, int z0, int w, int h) const;
    void GetHeights(int x0, int z0, int w, int h, float* out) const;
    void SetHeights(int x0, int z0, int w, int h, const float* values);
    void SetHeights(int x0, int z0, int w, int h, const std::vector<float>& values);
    // The same write without telling the terrains at once: their colliders and change counters
    // follow at SyncHeightmap, which the scene's TerrainSystem calls each frame and physics step.
    // For many small writes in one frame (a brush stroke), whose cost then stays with the block.
    void SetHeightsDelayed(int x0, int z0, int w, int h, const float* values);
    void SetHeightsDelayed(int x0, int z0, int w, int h, const std::vector<float>& values);
    // Tells the terrains of delayed writes, if any.
    void SyncHeightmap();
    bool HasDelayedHeights() const { return heightsPending_; }
    // The whole grid, res * res values, [z][x]. Valid until the resolution changes.
    const float* GetHeightsData() const { return heights_.data(); }
    // One sample in world units (0..size.y); a sample outside the grid reads the nearest edge.
    float GetHeight(int x, int z) const;
    // Bilinear height in world units at normalised coordinates (clamped to 0..1).
    float GetInterpolatedHeight(float nx, float nz) const;
    // Unit surface normal at normalised coordinates, from the bilinear height field's slope.
    Vec3 GetInterpolatedNormal(float nx, float nz) const;
    // Slope in degrees (0 flat, 90 vertical) at normalised coordinates.
    float GetSteepness(float nx, float nz) const;

    // --- paint layers and alpha map ---
    // Sets the alpha resolution, rounded to the nearest power of two within 1..4096. A change
    // resets the map: every cell fully layer 0.
    void SetAlphamapResolution(int resolution);
    int GetAlphamapResolution() const { return aRes_; }
    int GetAlphamapWidth() const { return aRes_; }
    int GetAlphamapHeight() const { return aRes_; }
    int GetAlphamapLayers() const { return static_cast<int>(layers_.size()); }
    // Replaces the paint layers. Existing weights of kept layer indices stay; new layers start
    // at 0; with no previous layers every cell becomes fully layer 0.
    void SetTerrainLayers(std::vector<TerrainLayer> layers);
    const std::vector<TerrainLayer>& GetTerrainLayers() const { return layers_; }
    // Block of w * h cells, each GetAlphamapLayers() weights: [z][x][layer].
    std::vector<float> GetAlphamaps(int x0, int z0, int w, int h) const;
    void SetAlphamaps(int x0, int z0, int w, int h, const float* weights);
    void SetAlphamaps(int x0, int z0, int w, int h, const std::vector<float>& weights);

    void SetBaseMapResolution(int resolution) { baseMapRes_ = Clamp(resolution, 16, 2048); ++revision_; }
    int GetBaseMapResolution() const { return baseMapRes_; }

    // --- trees ---
    void SetTreePrototypes(std::vector<TreePrototype> prototypes);
    const std::vector<TreePrototype>& GetTreePrototypes() const { return treePrototypes_; }
    int GetTreeInstanceCount() const { return static_cast<int>(trees_.size()); }
    // Instance i (a default instance when i is out of range).
    TreeInstance GetTreeInstance(int i) const;
    void SetTreeInstance(int i, const TreeInstance& tree);
    const std::vector<TreeInstance>& GetTreeInstances() const { return trees_; }
    // Replaces all instances; with snapToHeightmap each position.y becomes the normalised
    // terrain height under it.
    void SetTreeInstances(std::vector<TreeInstance> trees, bool snapToHeightmap);
    void AddTreeInstance(const TreeInstance& tree);

    // --- details (grass) ---
    // Detail grid resolution (1..4096) and the cells per render patch (8..128). A change of
    // resolution clears every layer.
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetDetailResolution() const { return dRes_; }
    int GetDetailResolutionPerPatch() const { return dResPerPatch_; }
    int GetDetailWidth() const { return dRes_; }
    int GetDetailHeight() const { return dRes_; }
    // Replaces the prototypes; one density layer per prototype (kept layers keep their values).
    void SetDetailPrototypes(std::vector<DetailPrototype> prototypes);
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return detailPrototypes_; }
    int GetDetailLayerCount() const { return static_cast<int>(details_.size()); }
    // Block of densities of one layer, [z][x]; an unknown layer reads zeros.
    std::vector<int> GetDetailLayer(int x0, int z0, int w, int h, int layer) const;
    // Writes a block of densities (negative values become 0); an unknown layer is ignored.
    void SetDetailLayer(int x0, int z0, int w, int h, int layer, const int* values);
    void SetDetailLayer(int x0, int z0, int w, int h, int layer, const std::vector<int>& values);

    // Waving grass.
    float wavingGrassSpeed = 0.5f;
    float wavingGrassStrength = 0.5f;
    float wavingGrassAmount = 0.5f;
    Color wavingGrassTint{0.7f, 0.6f, 0.5f, 1};

    // --- change tracking ---
    // Bumped by every change of any grid or setting.
    uint64_t GetRevision() const { return revision_; }
    // Bumped by every change of the height grid (values, resolution or size).
    uint64_t GetHeightsRevision() const { return heightsRevision_; }
    // The height samples changed after heights revision `since` (see GridChanges::Since).
    bool HeightsChangedSince(uint64_t since, GridBlock& out) const {
        return heightChanges_.Since(since, heightsRevision_, out);
    }
    // Bumped by every change of the alpha map (weights, resolution or layer count).
    uint64_t GetAlphamapRevision() const { return alphaRevision_; }
    // The alpha cells changed after alpha map revision `since`.
    bool AlphamapsChangedSince(uint64_t since, GridBlock& out) const {
        return alphaChanges_.Since(since, alphaRevision_, out);
    }
    // Bumped by every write of detail densities (SetDetailLayer). A new detail resolution or
    // new prototypes bump only the overall revision: whoever follows the grass takes it whole.
    uint64_t GetDetailsRevision() const { return detailsRevision_; }
    // The detail cells written after details revision `since` (any layer).
    bool DetailsChangedSince(uint64_t since, GridBlock& out) const {
        return detailChanges_.Since(since, detailsRevision_, out);
    }

private:
    friend class Terrain;
    void AddObserver(Terrain* t);
    void RemoveObserver(Terrain* t);
    // Tells the terrains; `block` is what changed (null: the whole grid).
    void HeightsChanged(const GridBlock* block = nullptr);
    void AlphaChanged(const GridBlock* block = nullptr);
    bool WriteHeights(int x0, int z0, int w, int h, const float* values, GridBlock& written);
    float Sample(int x, int z) const;  // normalised, clamped to the grid

    int res_ = 33;
    Vec3 size_{1000.0f, 600.0f, 1000.0f};
    std::vector<float> heights_;
    int aRes_ = 16;
    std::vector<TerrainLayer> layers_;
    std::vector<float> alpha_;
    int baseMapRes_ = 512;
    std::vector<TreePrototype> treePrototypes_;
    std::vector<TreeInstance> trees_;
    int dRes_ = 16;
    int dResPerPatch_ = 8;
    std::vector<DetailPrototype> detailPrototypes_;
    std::vector<std::vector<int>> details_;
    uint64_t revision_ = 1;
    uint64_t heightsRevision_ = 1;
    uint64_t alphaRevision_ = 1;
    uint64_t detailsRevision_ = 1;
    GridChanges heightChanges_, alphaChanges_, detailChanges_;
    bool heightsPending_ = false;  // delayed writes not yet told to the terrains
    std::vector<Terrain*> observers_;
};

}  // namespace vx
