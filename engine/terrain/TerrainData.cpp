/*
 * Stores a terrain's heights, paint weights, trees and grass counts as flat row-major grids, and
 * records which part of a grid changed at which revision. Writes are clipped to the grid and
 * cleaned, noted in a small ring of changes, and then counted in the revisions. Height changes
 * also notify the observing terrains, whereas the other kinds are found by comparing revisions.
 * Delayed height writes count as changes at once but hold back the notification until
 * SyncHeightmap, which closes the batch as one history entry.
 */
#include "engine/terrain/TerrainData.h"

#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Nearest power of two to v (ties go up), v >= 1.
int NearestPowerOfTwo(int v) {
    int lo = 1;
    while (lo * 2 <= v) lo *= 2;
    int hi = lo * 2;
    // For 5 the candidates are 4 and 8 and the distances 1 and 3, giving 4; for 6 both distances
    // are 2, giving 8.
    return (v - lo) < (hi - v) ? lo : hi;
}

// Keeps stored values finite and within 0..1; NaN and infinity become 0. Paint weights go through
// it too.
float SanitizeHeight(float v) { return std::isfinite(v) ? Clamp01(v) : 0.0f; }

// The overlap of a block [x0, x0+w) x [z0, z0+h) with a res x res grid; false when empty.
struct Span {
    int xa, xb, za, zb;
};
// Ends are exclusive: a block 5 wide at x0 = -2 becomes columns 0 to 2, with xb = 3.
bool Clip(int x0, int z0, int w, int h, int resX, int resZ, Span& s) {
    if (w <= 0 || h <= 0) return false;
    s.xa = std::max(x0, 0);
    s.za = std::max(z0, 0);
    s.xb = std::min(x0 + w, resX);
    s.zb = std::min(z0 + h, resZ);
    return s.xa < s.xb && s.za < s.zb;
}

}  // namespace

// --- change history ------------------------------------------------------------------------------

void GridBlock::Add(const GridBlock& b) {
    if (b.Empty()) return;
    if (Empty()) {
        *this = b;
        return;
    }
    x0 = std::min(x0, b.x0);
    z0 = std::min(z0, b.z0);
    x1 = std::max(x1, b.x1);
    z1 = std::max(z1, b.z1);
}

// Records that `block` changed between two revisions. While the newest entry is open and ends
// where this change starts, the change is merged into it: delayed writes 5 to 6 and 6 to 7, then a
// sync 7 to 8, leave a single closed entry 5 to 8. That way a long batch of brush strokes takes
// one place in the ring.
void GridChanges::Note(uint64_t from, uint64_t to, GridBlock block, bool open) {
    if (open_ && count_ > 0) {
        // Adding kEntries before subtracting keeps the index from going below zero when next_ is
        // 0.
        Entry& last = entries_[(next_ + kEntries - 1) % kEntries];
        if (last.to == from) {
            last.to = to;
            last.block.Add(block);
            open_ = open;
            return;
        }
    }
    // Once the ring is full this overwrites the oldest entry, which shortens how far back Since
    // can answer.
    entries_[next_] = {from, to, block};
    next_ = (next_ + 1) % kEntries;
    count_ = std::min(count_ + 1, kEntries);
    open_ = open;
}

// Collects changes from the newest entry backwards until one starts at or before `since`. With
// entries 5 to 8 and 8 to 9, asking since 6 joins both blocks, so the result may cover more than
// strictly changed. On false, `out` is incomplete and the caller has to treat the whole grid as
// changed.
bool GridChanges::Since(uint64_t since, uint64_t now, GridBlock& out) const {
    out = {};
    if (since >= now) return true;
    for (size_t i = 0; i < count_; ++i) {
        const Entry& e = entries_[(next_ + kEntries - 1 - i) % kEntries];
        if (e.to <= since) break;
        out.Add(e.block);
        if (e.from <= since) return true;
    }
    return false;  // older than the history
}

TerrainData::TerrainData() {
    heights_.assign(static_cast<size_t>(res_) * res_, 0.0f);
    alpha_.clear();
    details_.clear();
}

// Copies content only. Observers, revisions and change histories start fresh, since the terrains
// watching the source don't watch the copy.
TerrainData::TerrainData(const TerrainData& o)
    : wavingGrassSpeed(o.wavingGrassSpeed),
      wavingGrassStrength(o.wavingGrassStrength),
      wavingGrassAmount(o.wavingGrassAmount),
      wavingGrassTint(o.wavingGrassTint),
      res_(o.res_),
      size_(o.size_),
      heights_(o.heights_),
      aRes_(o.aRes_),
      layers_(o.layers_),
      alpha_(o.alpha_),
      baseMapRes_(o.baseMapRes_),
      treePrototypes_(o.treePrototypes_),
      trees_(o.trees_),
      dRes_(o.dRes_),
      dResPerPatch_(o.dResPerPatch_),
      detailPrototypes_(o.detailPrototypes_),
      details_(o.details_) {}

// Keeps this object's own observers and moves its own revisions forward, so users of the old
// content see a change. HeightsChanged comes last because it calls out to the terrains, which must
// find every field already replaced.
TerrainData& TerrainData::operator=(const TerrainData& o) {
    if (this == &o) return *this;
    wavingGrassSpeed = o.wavingGrassSpeed;
    wavingGrassStrength = o.wavingGrassStrength;
    wavingGrassAmount = o.wavingGrassAmount;
    wavingGrassTint = o.wavingGrassTint;
    res_ = o.res_;
    size_ = o.size_;
    heights_ = o.heights_;
    aRes_ = o.aRes_;
    layers_ = o.layers_;
    alpha_ = o.alpha_;
    baseMapRes_ = o.baseMapRes_;
    treePrototypes_ = o.treePrototypes_;
    trees_ = o.trees_;
    dRes_ = o.dRes_;
    dResPerPatch_ = o.dResPerPatch_;
    detailPrototypes_ = o.detailPrototypes_;
    details_ = o.details_;
    ++revision_;
    AlphaChanged();
    HeightsChanged();
    return *this;
}

TerrainData::~TerrainData() = default;

// --- size and resolutions ------------------------------------------------------------------------

void TerrainData::SetHeightmapResolution(int resolution) {
    // The grid has a power of two of cells and one more vertex per side. For 500, 499 rounds to
    // 512 and the result is 513.
    int r = NearestPowerOfTwo(Clamp(resolution, 3, 4097) - 1);
    r = Clamp(r, 2, 4096) + 1;
    if (r == res_) return;
    res_ = r;
    // A new resolution discards the old heights; they are not resampled.
    heights_.assign(static_cast<size_t>(res_) * res_, 0.0f);
    HeightsChanged();
}

// A component that is not finite and positive keeps its former value, so the size stays usable as
// a divisor. Stored heights are fractions of size.y and need no rewriting, but their world shape
// changes, hence the height notification.
void TerrainData::SetSize(Vec3 size) {
    auto fix = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    Vec3 s{fix(size.x, size_.x), fix(size.y, size_.y), fix(size.z, size_.z)};
    if (s == size_) return;
    size_ = s;
    HeightsChanged();
}

// x and z are the spacing between vertices, while y is the full height range. With 513 vertices
// over 1000 units the spacing is 1000 / 512 = 1.953125.
Vec3 TerrainData::GetHeightmapScale() const {
    float cells = static_cast<float>(res_ - 1);
    return {size_.x / cells, size_.y, size_.z / cells};
}

// --- heights ---------------------------------------------------------------------------------------

float TerrainData::Sample(int x, int z) const {
    x = Clamp(x, 0, res_ - 1);
    z = Clamp(z, 0, res_ - 1);
    return heights_[static_cast<size_t>(z) * res_ + x];
}

void TerrainData::GetHeights(int x0, int z0, int w, int h, float* out) const {
    if (w <= 0 || h <= 0 || !out) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out[static_cast<size_t>(j) * w + i] = Sample(x0 + i, z0 + j);
}

std::vector<float> TerrainData::GetHeights(int x0, int z0, int w, int h) const {
    std::vector<float> out(w > 0 && h > 0 ? static_cast<size_t>(w) * h : 0);
    GetHeights(x0, z0, w, h, out.data());
    return out;
}

// Stores the part of the block inside the grid and reports it in `written`. On false nothing was
// stored and `written` is unchanged, so callers must not announce a change.
bool TerrainData::WriteHeights(int x0, int z0, int w, int h, const float* values, GridBlock& written) {
    Span s;
    if (!values || !Clip(x0, z0, w, h, res_, res_, s)) return false;
    written = {s.xa, s.za, s.xb, s.zb};
    for (int z = s.za; z < s.zb; ++z) {
        // Skips the source values that were clipped away: with x0 = -2 each row starts at its
        // third value, and the row stride stays the caller's w.
        const float* src = values + static_cast<size_t>(z - z0) * w + (s.xa - x0);
        float* dst = heights_.data() + static_cast<size_t>(z) * res_;
        for (int x = s.xa; x < s.xb; ++x) dst[x] = SanitizeHeight(*src++);
    }
    return true;
}

void TerrainData::SetHeights(int x0, int z0, int w, int h, const float* values) {
    GridBlock written;
    if (WriteHeights(x0, z0, w, h, values, written)) HeightsChanged(&written);
}

// Writes at once and advances the revisions, but calls no observer. The history entry stays open
// so that further delayed writes join it until SyncHeightmap runs.
void TerrainData::SetHeightsDelayed(int x0, int z0, int w, int h, const float* values) {
    GridBlock written;
    if (!WriteHeights(x0, z0, w, h, values, written)) return;
    heightChanges_.Note(heightsRevision_, heightsRevision_ + 1, written, true);
    ++heightsRevision_;
    ++revision_;
    heightsPending_ = true;
}

void TerrainData::SetHeightsDelayed(int x0, int z0, int w, int h, const std::vector<float>& values) {
    if (w <= 0 || h <= 0 || values.size() < static_cast<size_t>(w) * h) return;  // too short: refused
    SetHeightsDelayed(x0, z0, w, h, values.data());
}

void TerrainData::SyncHeightmap() {
    if (!heightsPending_) return;
    const GridBlock none;  // the writes are in the open entry already
    // Passes an empty block rather than null, because null would mark the entire grid as changed.
    HeightsChanged(&none);
}

void TerrainData::SetHeights(int x0, int z0, int w, int h, const std::vector<float>& values) {
    if (w <= 0 || h <= 0 || values.size() < static_cast<size_t>(w) * h) return;  // too short: refused
    SetHeights(x0, z0, w, h, values.data());
}

float TerrainData::GetHeight(int x, int z) const { return Sample(x, z) * size_.y; }

// Blends the four corners of the cell around the point. Input is limited to 0..1, with non-finite
// values read as 0.
float TerrainData::GetInterpolatedHeight(float nx, float nz) const {
    float fx = Clamp01(std::isfinite(nx) ? nx : 0.0f) * static_cast<float>(res_ - 1);
    float fz = Clamp01(std::isfinite(nz) ? nz : 0.0f) * static_cast<float>(res_ - 1);
    // Stops at the last cell so that x + 1 exists. With 513 vertices, nx = 1 gives fx = 512, x =
    // 511 and u = 1, which puts the full weight on the edge vertex.
    int x = std::min(static_cast<int>(fx), res_ - 2);
    int z = std::min(static_cast<int>(fz), res_ - 2);
    float u = fx - static_cast<float>(x), v = fz - static_cast<float>(z);
    float h00 = Sample(x, z), h10 = Sample(x + 1, z), h01 = Sample(x, z + 1), h11 = Sample(x + 1, z + 1);
    float h = (h00 * (1 - u) + h10 * u) * (1 - v) + (h01 * (1 - u) + h11 * u) * v;
    return h * size_.y;
}

Vec3 TerrainData::GetInterpolatedNormal(float nx, float nz) const {
    const Vec3 scale = GetHeightmapScale();
    // Normal at a grid vertex from the slope across its neighbours (one-sided at the edges).
    auto vertexNormal = [&](int x, int z) {
        // Inside the grid the slope spans two cells and at an edge only one, so the divisor uses
        // the real distance xb - xa.
        int xa = std::max(x - 1, 0), xb = std::min(x + 1, res_ - 1);
        int za = std::max(z - 1, 0), zb = std::min(z + 1, res_ - 1);
        float dhdx = (Sample(xb, z) - Sample(xa, z)) * size_.y / (static_cast<float>(xb - xa) * scale.x);
        float dhdz = (Sample(x, zb) - Sample(x, za)) * size_.y / (static_cast<float>(zb - za) * scale.z);
        return Vec3(-dhdx, 1.0f, -dhdz);
    };
    float fx = Clamp01(std::isfinite(nx) ? nx : 0.0f) * static_cast<float>(res_ - 1);
    float fz = Clamp01(std::isfinite(nz) ? nz : 0.0f) * static_cast<float>(res_ - 1);
    int x = std::min(static_cast<int>(fx), res_ - 2);
    int z = std::min(static_cast<int>(fz), res_ - 2);
    float u = fx - static_cast<float>(x), v = fz - static_cast<float>(z);
    // Each corner normal is made unit length before blending, so steep vertices don't weigh more;
    // the blend is shorter than unit length where the normals differ, hence the last Normalize.
    Vec3 n = (Normalize(vertexNormal(x, z)) * (1 - u) + Normalize(vertexNormal(x + 1, z)) * u) * (1 - v) +
             (Normalize(vertexNormal(x, z + 1)) * (1 - u) + Normalize(vertexNormal(x + 1, z + 1)) * u) * v;
    return Normalize(n);
}

float TerrainData::GetSteepness(float nx, float nz) const {
    return Angle(GetInterpolatedNormal(nx, nz), Vec3s::Up);
}

// Common end of every height change; a null block stands for the whole grid. The history and
// revisions are updated before the observers run, because they query both from the callback to
// choose between a partial and a full push.
void TerrainData::HeightsChanged(const GridBlock* block) {
    heightsPending_ = false;
    heightChanges_.Note(heightsRevision_, heightsRevision_ + 1, block ? *block : GridBlock{0, 0, res_, res_}, false);
    heightChanges_.Close();
    ++heightsRevision_;
    ++revision_;
    std::vector<Terrain*> observers = observers_;  // an observer may stop observing meanwhile
    for (Terrain* t : observers) t->OnDataHeightsChanged();
}

// Adding the same terrain twice has no effect, so it gets one callback per change.
void TerrainData::AddObserver(Terrain* t) {
    if (std::find(observers_.begin(), observers_.end(), t) == observers_.end()) observers_.push_back(t);
}

// Paint changes call no observer; alphaRevision_ and the history are what others can compare
// against.
void TerrainData::AlphaChanged(const GridBlock* block) {
    alphaChanges_.Note(alphaRevision_, alphaRevision_ + 1, block ? *block : GridBlock{0, 0, aRes_, aRes_}, false);
    ++alphaRevision_;
    ++revision_;
}

void TerrainData::RemoveObserver(Terrain* t) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), t), observers_.end());
}

// --- alpha map ---------------------------------------------------------------------------------

void TerrainData::SetAlphamapResolution(int resolution) {
    int r = Clamp(NearestPowerOfTwo(Clamp(resolution, 1, 4096)), 1, 4096);
    // The weight count is checked as well as the resolution, so an array that doesn't fit the
    // layers is rebuilt even when the resolution is the same.
    if (r == aRes_ && alpha_.size() == static_cast<size_t>(aRes_) * aRes_ * layers_.size()) return;
    aRes_ = r;
    const size_t L = layers_.size();
    alpha_.assign(static_cast<size_t>(aRes_) * aRes_ * L, 0.0f);
    // Resets the paint: the first layer covers everything and the others get 0.
    if (L)
        for (size_t c = 0; c < static_cast<size_t>(aRes_) * aRes_; ++c) alpha_[c * L] = 1.0f;
    AlphaChanged();
}

// Rebuilds the interleaved weights for the new layer count, matching layers by index. Going from 2
// to 3 layers turns a cell of 0.25, 0.75 into 0.25, 0.75, 0. If there were no layers before, the
// first one gets full weight.
void TerrainData::SetTerrainLayers(std::vector<TerrainLayer> layers) {
    const size_t oldL = layers_.size(), newL = layers.size();
    const size_t cells = static_cast<size_t>(aRes_) * aRes_;
    std::vector<float> next(cells * newL, 0.0f);
    for (size_t c = 0; c < cells && newL; ++c) {
        if (oldL == 0) {
            next[c * newL] = 1.0f;
            continue;
        }
        for (size_t l = 0; l < std::min(oldL, newL); ++l) next[c * newL + l] = alpha_[c * oldL + l];
    }
    // Replaced only after the copy above, which still reads the old weights with the old stride.
    layers_ = std::move(layers);
    alpha_ = std::move(next);
    AlphaChanged();
}

std::vector<float> TerrainData::GetAlphamaps(int x0, int z0, int w, int h) const {
    const size_t L = layers_.size();
    if (w <= 0 || h <= 0 || L == 0) return {};
    std::vector<float> out(static_cast<size_t>(w) * h * L);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int x = Clamp(x0 + i, 0, aRes_ - 1), z = Clamp(z0 + j, 0, aRes_ - 1);
            // Weights of one cell lie side by side: with 3 layers and a resolution of 4, cell x =
            // 1, z = 2 starts at (2 * 4 + 1) * 3 = 27.
            const float* src = alpha_.data() + (static_cast<size_t>(z) * aRes_ + x) * L;
            std::copy(src, src + L, out.data() + (static_cast<size_t>(j) * w + i) * L);
        }
    return out;
}

void TerrainData::SetAlphamaps(int x0, int z0, int w, int h, const float* weights) {
    const size_t L = layers_.size();
    Span s;
    if (!weights || L == 0 || !Clip(x0, z0, w, h, aRes_, aRes_, s)) return;
    for (int z = s.za; z < s.zb; ++z)
        for (int x = s.xa; x < s.xb; ++x) {
            const float* src = weights + (static_cast<size_t>(z - z0) * w + (x - x0)) * L;
            float* dst = alpha_.data() + (static_cast<size_t>(z) * aRes_ + x) * L;
            // Each weight is limited to 0..1 on its own; the sum over the layers is left as the
            // caller gave it.
            for (size_t l = 0; l < L; ++l) dst[l] = SanitizeHeight(src[l]);
        }
    const GridBlock written{s.xa, s.za, s.xb, s.zb};
    AlphaChanged(&written);
}

void TerrainData::SetAlphamaps(int x0, int z0, int w, int h, const std::vector<float>& weights) {
    // The array must hold w * h cells times the number of layers; a shorter one is ignored.
    if (w <= 0 || h <= 0 || weights.size() < static_cast<size_t>(w) * h * layers_.size()) return;
    SetAlphamaps(x0, z0, w, h, weights.data());
}

// --- trees ---------------------------------------------------------------------------------------

void TerrainData::SetTreePrototypes(std::vector<TreePrototype> prototypes) {
    treePrototypes_ = std::move(prototypes);
    ++revision_;
}

// An index out of range yields a default instance instead of failing.
TreeInstance TerrainData::GetTreeInstance(int i) const {
    if (i < 0 || i >= static_cast<int>(trees_.size())) return {};
    return trees_[static_cast<size_t>(i)];
}

void TerrainData::SetTreeInstance(int i, const TreeInstance& tree) {
    if (i < 0 || i >= static_cast<int>(trees_.size())) return;
    trees_[static_cast<size_t>(i)] = tree;
    ++revision_;
}

void TerrainData::SetTreeInstances(std::vector<TreeInstance> trees, bool snapToHeightmap) {
    // Tree positions are normalised, so the sampled height is divided by size.y: a height of 30
    // with size.y = 600 is stored as 0.05.
    if (snapToHeightmap)
        for (TreeInstance& t : trees) t.position.y = GetInterpolatedHeight(t.position.x, t.position.z) / size_.y;
    trees_ = std::move(trees);
    ++revision_;
}

void TerrainData::AddTreeInstance(const TreeInstance& tree) {
    trees_.push_back(tree);
    ++revision_;
}

// --- details -------------------------------------------------------------------------------------

void TerrainData::SetDetailResolution(int resolution, int resolutionPerPatch) {
    int r = Clamp(resolution, 1, 4096);
    dResPerPatch_ = Clamp(resolutionPerPatch, 8, 128);
    if (r != dRes_) {
        dRes_ = r;
        for (auto& layer : details_) layer.assign(static_cast<size_t>(dRes_) * dRes_, 0);
    }
    ++revision_;
}

void TerrainData::SetDetailPrototypes(std::vector<DetailPrototype> prototypes) {
    detailPrototypes_ = std::move(prototypes);
    // Layers that keep their index keep their counts; new ones start empty and are filled with
    // zeros below.
    details_.resize(detailPrototypes_.size());
    for (auto& layer : details_)
        if (layer.size() != static_cast<size_t>(dRes_) * dRes_) layer.assign(static_cast<size_t>(dRes_) * dRes_, 0);
    ++revision_;
}

// A bad layer index still returns w * h zeros, so callers can index the result; only an empty
// block gives an empty vector.
std::vector<int> TerrainData::GetDetailLayer(int x0, int z0, int w, int h, int layer) const {
    if (w <= 0 || h <= 0) return {};
    std::vector<int> out(static_cast<size_t>(w) * h, 0);
    if (layer < 0 || layer >= static_cast<int>(details_.size())) return out;
    const std::vector<int>& src = details_[static_cast<size_t>(layer)];
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int x = Clamp(x0 + i, 0, dRes_ - 1), z = Clamp(z0 + j, 0, dRes_ - 1);
            out[static_cast<size_t>(j) * w + i] = src[static_cast<size_t>(z) * dRes_ + x];
        }
    return out;
}

// Clips the block and stores negative counts as 0. The history is shared by all layers: it records
// where something changed, not in which layer.
void TerrainData::SetDetailLayer(int x0, int z0, int w, int h, int layer, const int* values) {
    Span s;
    if (!values || layer < 0 || layer >= static_cast<int>(details_.size()) || !Clip(x0, z0, w, h, dRes_, dRes_, s))
        return;
    std::vector<int>& dst = details_[static_cast<size_t>(layer)];
    for (int z = s.za; z < s.zb; ++z)
        for (int x = s.xa; x < s.xb; ++x)
            dst[static_cast<size_t>(z) * dRes_ + x] = std::max(values[static_cast<size_t>(z - z0) * w + (x - x0)], 0);
    detailChanges_.Note(detailsRevision_, detailsRevision_ + 1, GridBlock{s.xa, s.za, s.xb, s.zb}, false);
    ++detailsRevision_;
    ++revision_;
}

void TerrainData::SetDetailLayer(int x0, int z0, int w, int h, int layer, const std::vector<int>& values) {
    if (w <= 0 || h <= 0 || values.size() < static_cast<size_t>(w) * h) return;
    SetDetailLayer(x0, z0, w, h, layer, values.data());
}

}  // namespace vx
