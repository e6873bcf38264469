/*
 * Places shared height data in the world, keeps the physics height field in step with it, and
 * links terrains that lie edge to edge. A terrain observes its data, and each height change
 * arrives as a callback that pushes either the changed block or the whole grid to the collider.
 * Enabling registers the terrain with the scene's system, which holds raw pointers, so disabling,
 * destroying or destructing must take it out again. Neighbour links are rebuilt lazily when a
 * getter asks for them, while the system's fixed step and pre-update catch delayed height writes,
 * new colliders and moves.
 */
#include "engine/terrain/Terrain.h"

#include "engine/core/Scene.h"
#include "engine/terrain/TerrainSystem.h"

#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
// Lets ActiveTerrains return a reference even for a scene that has no TerrainSystem.
const std::vector<Terrain*> kNoTerrains;

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }
}  // namespace

// --- Terrain -------------------------------------------------------------------------------------

Terrain::Terrain(std::shared_ptr<TerrainData> data) : data_(std::move(data)) {
    if (data_) data_->AddObserver(this);
}

// Both the data and the system keep raw pointers to this terrain, and the shared data may outlive
// it, so both must drop it here.
Terrain::~Terrain() {
    if (data_) data_->RemoveObserver(this);
    if (system_) system_->Remove(this);
}

// Observation moves from the old data to the new one. Links are marked dirty because the new data
// may have another size, which decides whether edges still match.
void Terrain::SetTerrainData(std::shared_ptr<TerrainData> data) {
    if (data == data_) return;
    if (data_) data_->RemoveObserver(this);
    data_ = std::move(data);
    if (data_) data_->AddObserver(this);
    ++changeCount_;
    if (system_) system_->SetConnectivityDirty();
    if (live_) SyncCollider();
}

void Terrain::OnDataHeightsChanged() {
    ++changeCount_;  // a size change is seen by the connection check itself
    if (!live_) return;
    // Only the changed block, when the collider holds the grid as of the last push.
    TerrainCollider* collider = data_ ? GetComponent<TerrainCollider>() : nullptr;
    GridBlock block;
    // A partial push is valid only if this same collider received the last push and the history
    // reaches back to it. An empty block means there is nothing to send; a refused update falls
    // through to the full push.
    if (collider && collider->GetId() == syncedCollider_ && data_->HeightsChangedSince(syncedHeights_, block) &&
        (block.Empty() || collider->UpdateHeightfield(data_->GetHeightmapResolution(), data_->GetSize(),
                                                      data_->GetHeightsData(), block.x0, block.z0, block.x1, block.z1))) {
        syncedHeights_ = data_->GetHeightsRevision();
        return;
    }
    SyncCollider();
}

// Records what was pushed and to which collider. The id is cleared first, so when there is no
// collider or no data, a collider that turns up later fails the id comparison and gets a full
// push.
void Terrain::SyncCollider() {
    syncedHeights_ = data_ ? data_->GetHeightsRevision() : 0;
    syncedCollider_ = {};
    TerrainCollider* collider = GetComponent<TerrainCollider>();
    if (!collider || !data_) return;
    collider->SetHeightfield(data_->GetHeightmapResolution(), data_->GetSize(), data_->GetHeightsData());
    syncedCollider_ = collider->GetId();
}

// Catches what the height callback can't see, such as a collider added or replaced after the last
// push.
bool Terrain::SyncColliderIfStale() {
    if (!data_) return false;
    TerrainCollider* collider = GetComponent<TerrainCollider>();
    if (!collider) return false;
    if (collider->GetId() == syncedCollider_ && data_->GetHeightsRevision() == syncedHeights_) return false;
    SyncCollider();
    return true;
}

void Terrain::OnEnable() {
    live_ = true;
    // Taken now so that the next upkeep doesn't count the placement at enable time as a move.
    seenTransform_ = GetTransform().GetHierarchyVersion();
    GetScene().GetOrCreateSystem<TerrainSystem>().Add(this);
    SyncCollider();
}

void Terrain::OnDisable() {
    live_ = false;
    if (system_) system_->Remove(this);
}

void Terrain::OnDestroy() {
    live_ = false;
    if (system_) system_->Remove(this);
}

// --- neighbours ----------------------------------------------------------------------------------

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom) {
    // Leaving automatic mode marks the links dirty, so the other auto-connecting terrains are
    // matched again without this one.
    if (autoConnect_) {
        autoConnect_ = false;
        if (system_) system_->SetConnectivityDirty();
    }
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

// Turning it off drops the links at once; turning it on leaves them to be found by the next
// neighbour getter.
void Terrain::SetAllowAutoConnect(bool allow) {
    if (allow == autoConnect_) return;
    autoConnect_ = allow;
    if (!allow) left_ = top_ = right_ = bottom_ = nullptr;
    if (system_) system_->SetConnectivityDirty();
}

void Terrain::SetGroupingId(int id) {
    groupingId_ = id;
    if (system_) system_->SetConnectivityDirty();
}

// Every neighbour getter calls this first, so links are brought up to date on demand. Hand-set
// links are left alone.
void Terrain::RefreshConnections() const {
    if (autoConnect_ && system_) system_->RefreshConnections();
}

Terrain* Terrain::GetLeftNeighbor() const { return RefreshConnections(), left_.Get(); }
Terrain* Terrain::GetTopNeighbor() const { return RefreshConnections(), top_.Get(); }
Terrain* Terrain::GetRightNeighbor() const { return RefreshConnections(), right_.Get(); }
Terrain* Terrain::GetBottomNeighbor() const { return RefreshConnections(), bottom_.Get(); }

// --- queries -------------------------------------------------------------------------------------

Vec3 Terrain::GetPosition() const { return GetTransform().GetPosition(); }

float Terrain::GetInterpolatedHeight(float nx, float nz) const {
    return data_ ? data_->GetInterpolatedHeight(nx, nz) : 0.0f;
}

Vec3 Terrain::GetInterpolatedNormal(float nx, float nz) const {
    return data_ ? data_->GetInterpolatedNormal(nx, nz) : Vec3s::Up;
}

float Terrain::SampleHeight(Vec3 worldPos) const {
    const Vec3 origin = GetPosition();
    if (!data_) return origin.y;
    const Vec3 size = data_->GetSize();
    // World offsets become 0..1 coordinates: with origin x 100 and size 200, world x 150 reads at
    // 0.25.
    return origin.y + data_->GetInterpolatedHeight((worldPos.x - origin.x) / size.x, (worldPos.z - origin.z) / size.z);
}

bool Terrain::ContainsXZ(Vec3 worldPos) const {
    if (!data_) return false;
    const Vec3 o = GetPosition(), s = data_->GetSize();
    return worldPos.x >= o.x && worldPos.x <= o.x + s.x && worldPos.z >= o.z && worldPos.z <= o.z + s.z;
}

void Terrain::AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& tris) const {
    if (!data_) return;
    const Vec3 o = GetPosition(), s = data_->GetSize();
    AppendWorldTriangles(verts, tris, o, o + s);
}

// Turns the box into a vertex range by rounding outwards, then emits that part of the grid. With
// origin 0 and a step of 2, a box from 3 to 5 gives floor(1.5) = 1 and ceil(2.5) = 3, so vertices
// 1 to 3 and two cells.
void Terrain::AppendWorldTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& tris, Vec3 boundsMin,
                                   Vec3 boundsMax) const {
    if (!data_) return;
    const int res = data_->GetHeightmapResolution();
    const Vec3 o = GetPosition();
    const Vec3 scale = data_->GetHeightmapScale();
    // Grid vertices spanned by the cells that overlap the box.
    auto first = [&](float lo, float origin, float step) {
        return Clamp(static_cast<int>(std::floor((lo - origin) / step)), 0, res - 1);
    };
    auto last = [&](float hi, float origin, float step) {
        return Clamp(static_cast<int>(std::ceil((hi - origin) / step)), 0, res - 1);
    };
    const int x0 = first(boundsMin.x, o.x, scale.x), x1 = last(boundsMax.x, o.x, scale.x);
    const int z0 = first(boundsMin.z, o.z, scale.z), z1 = last(boundsMax.z, o.z, scale.z);
    if (x1 <= x0 || z1 <= z0 || boundsMax.x < o.x || boundsMax.z < o.z) return;
    const int w = x1 - x0 + 1;

    // Taken before any vertex is appended, so the new indices skip those already in the list.
    const uint32_t base = static_cast<uint32_t>(verts.size());
    const float* heights = data_->GetHeightsData();
    verts.reserve(verts.size() + static_cast<size_t>(w) * (z1 - z0 + 1));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            verts.push_back({o.x + static_cast<float>(x) * scale.x, o.y + heights[static_cast<size_t>(z) * res + x] * scale.y,
                             o.z + static_cast<float>(z) * scale.z});
    tris.reserve(tris.size() + static_cast<size_t>(x1 - x0) * (z1 - z0) * 6);
    for (int z = 0; z < z1 - z0; ++z)
        for (int x = 0; x < x1 - x0; ++x) {
            // Indices follow the clipped width, not the full resolution. With w = 3, cell x = 1, z
            // = 1 uses base + 4, 5, 7 and 8.
            const uint32_t v00 = base + static_cast<uint32_t>(z * w + x);
            const uint32_t v10 = v00 + 1;
            const uint32_t v01 = v00 + static_cast<uint32_t>(w);
            const uint32_t v11 = v01 + 1;
            // Both halves face up: Cross(b - a, c - a).y > 0 with +X right and +Z forward.
            tris.insert(tris.end(), {v00, v01, v10, v10, v01, v11});
        }
}

// --- TerrainSystem -------------------------------------------------------------------------------

const std::vector<Terrain*>& TerrainSystem::ActiveTerrains(const Scene& scene) {
    const TerrainSystem* s = scene.GetSystem<TerrainSystem>();
    return s ? s->terrains_ : kNoTerrains;
}

// Safe to repeat: the back pointer shows that the terrain is already listed.
void TerrainSystem::Add(Terrain* t) {
    if (t->system_ == this) return;
    t->system_ = this;
    terrains_.push_back(t);
    if (t->autoConnect_) connectDirty_ = true;
}

// Runs from disable, destroy and the destructor; clearing the back pointer first makes the later
// calls return early. Links to the terrain are cleared in all remaining terrains, hand-set ones
// too.
void TerrainSystem::Remove(Terrain* t) {
    if (t->system_ != this) return;
    t->system_ = nullptr;
    terrains_.erase(std::remove(terrains_.begin(), terrains_.end(), t), terrains_.end());
    for (Terrain* o : terrains_) {
        if (o->left_ == t) o->left_ = nullptr;
        if (o->top_ == t) o->top_ = nullptr;
        if (o->right_ == t) o->right_ = nullptr;
        if (o->bottom_ == t) o->bottom_ = nullptr;
    }
    connectDirty_ = true;
}

// Footprints include their edges, so on a shared border the terrain registered first wins.
Terrain* TerrainSystem::FindTerrainAt(Vec3 worldPos) const {
    for (Terrain* t : terrains_)
        if (t->ContainsXZ(worldPos)) return t;
    return nullptr;
}

float TerrainSystem::GroundHeightAt(Vec3 worldPos, float fallback) const {
    const Terrain* t = FindTerrainAt(worldPos);
    return t ? t->SampleHeight(worldPos) : fallback;
}

// Compares the auto-connecting terrains, in list order, with the snapshot from the last refresh.
// Both must walk in the same order; the final count check catches a snapshot with entries left
// over.
bool TerrainSystem::PlacementsChanged() const {
    size_t n = 0;
    for (Terrain* t : terrains_) {
        if (!t->autoConnect_) continue;
        if (n >= placements_.size()) return true;
        const Placement& p = placements_[n++];
        if (p.terrain != t || p.transformVersion != t->GetTransform().GetHierarchyVersion()) return true;
        if (p.size != (t->data_ ? t->data_->GetSize() : Vec3(0.0f))) return true;
    }
    return n != placements_.size();
}

// Does nothing unless links are dirty or a placement changed. It clears the old links and records
// the new snapshot in one pass, then compares every pair. The refreshing flag makes a nested call
// return at once.
void TerrainSystem::RefreshConnections() {
    if (refreshing_ || (!connectDirty_ && !PlacementsChanged())) return;
    refreshing_ = true;
    connectDirty_ = false;
    placements_.clear();
    std::vector<Terrain*> autos;
    for (Terrain* t : terrains_) {
        if (!t->autoConnect_) continue;
        autos.push_back(t);
        placements_.push_back({t, t->GetTransform().GetHierarchyVersion(), t->data_ ? t->data_->GetSize() : Vec3(0.0f)});
        t->left_ = t->top_ = t->right_ = t->bottom_ = nullptr;
    }
    for (size_t i = 0; i < autos.size(); ++i) {
        Terrain* a = autos[i];
        if (!a->data_) continue;
        const Vec3 pa = a->GetPosition(), sa = a->data_->GetSize();
        // The tolerance scales with the terrain: a 1000 by 500 tile accepts offsets up to 1 unit.
        const float tol = 1e-3f * std::max(sa.x, sa.z);
        for (size_t j = 0; j < autos.size(); ++j) {
            Terrain* b = autos[j];
            if (i == j || !b->data_ || b->groupingId_ != a->groupingId_) continue;
            const Vec3 pb = b->GetPosition(), sb = b->data_->GetSize();
            if (!Near(sa.x, sb.x, tol) || !Near(sa.z, sb.z, tol)) continue;
            // With two tiles 1000 wide at x = 0 and x = 1000, dx is 1000 seen from the first,
            // making the other its right neighbour; from the second it is -1000, a left link. The
            // first match on a side is kept.
            const float dx = pb.x - pa.x, dz = pb.z - pa.z;
            // Each pair is seen from both sides; set only a's links here.
            if (Near(dz, 0.0f, tol) && Near(dx, sa.x, tol) && !a->right_) a->right_ = b;
            if (Near(dz, 0.0f, tol) && Near(dx, -sa.x, tol) && !a->left_) a->left_ = b;
            if (Near(dx, 0.0f, tol) && Near(dz, sa.z, tol) && !a->top_) a->top_ = b;
            if (Near(dx, 0.0f, tol) && Near(dz, -sa.z, tol) && !a->bottom_) a->bottom_ = b;
        }
    }
    refreshing_ = false;
}

void TerrainSystem::UpkeepColliders() {
    // Walks a copy, so a change to the registered list during the loop doesn't invalidate the
    // iteration.
    for (Terrain* t : std::vector<Terrain*>(terrains_)) {
        if (t->data_) t->data_->SyncHeightmap();  // delayed height writes reach collider and counter
        // Runs after the delayed writes are flushed, since that flush already pushes through the
        // observer callback; usually nothing is left to do here.
        t->SyncColliderIfStale();
        const uint64_t v = t->GetTransform().GetHierarchyVersion();
        if (v != t->seenTransform_) {
            t->seenTransform_ = v;
            ++t->changeCount_;  // moved
        }
    }
}

void TerrainSystem::FixedStep(float) { UpkeepColliders(); }

void TerrainSystem::PreUpdate(float) { UpkeepColliders(); }

}  // namespace vx
