#include "engine/nav/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Parallel.h"
#include "engine/core/Log.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace vx::navdetail {

namespace {

constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
// Poly refs are 32 bits: tile bits + poly bits + at least 10 salt bits.
constexpr int kRefBits = 22;

inline const float* F(const Vec3& v) { return &v.x; }
inline Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

int Log2Ceil(int v) {
    int b = 0;
    while ((1 << b) < v) ++b;
    return b;
}

// Search box used to put an agent onto the mesh under it: wide enough to find ground that was
// raised or lowered under a standing character.
Vec3 PlacementExtents(const NavMeshAgent& a, float radius, float height) {
    (void)a;
    return {std::max(2.0f, radius * 4.0f), std::max(8.0f, height * 4.0f), std::max(2.0f, radius * 4.0f)};
}

// Avoidance priority below this is "important": such agents hold their course and leave most
// of the avoiding to the others (the crowd's avoidance is otherwise reciprocal).
constexpr int kImportantBelow = 50;

}  // namespace

NavWorld::NavWorld(NavSystem& sys) : system(sys), filter(std::make_unique<dtQueryFilter>()) {
    filter->setIncludeFlags(0xffff);
    filter->setExcludeFlags(0);
}

NavWorld::~NavWorld() {
    CancelBuilds();
    for (NavMeshAgent* a : Agents()) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
        a->listIndex_ = -1;
    }
    for (NavMeshSourceTag* t : sources) t->system_ = nullptr;
    Agents().clear();
    sources.clear();
    DestroyMesh();
}

// ---------------------------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------------------------

void NavWorld::AddSource(NavMeshSourceTag& tag) {
    if (std::find(sources.begin(), sources.end(), &tag) == sources.end()) sources.push_back(&tag);
    tag.system_ = &system;
}

void NavWorld::RemoveSource(NavMeshSourceTag& tag) {
    sources.erase(std::remove(sources.begin(), sources.end(), &tag), sources.end());
    tag.system_ = nullptr;
}

std::shared_ptr<navbuild::Geometry> NavWorld::CollectGeometry(const Bounds* area) const {
    auto geo = std::make_shared<navbuild::Geometry>();
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;
    for (NavMeshSourceTag* tag : sources) {
        if (!tag->IsActiveAndEnabled()) continue;
        verts.clear();
        tris.clear();
        tag->CollectIn(verts, tris, area);
        geo->Append(verts, tris);
    }
    return geo;
}

// ---------------------------------------------------------------------------------------------
// Builds
// ---------------------------------------------------------------------------------------------

bool NavWorld::ValidSettings(const NavBuildSettings& s) {
    return s.agentRadius > 0.0f && s.agentHeight > 0.0f && s.agentClimb >= 0.0f && s.agentMaxSlope >= 0.0f &&
           s.agentMaxSlope <= 90.0f && s.cellSize > 0.0f && s.cellHeight > 0.0f && s.tileSize >= 16 &&
           s.tileSize <= 256 && s.minRegionArea >= 0.0f && s.mergeRegionArea >= 0.0f && s.maxEdgeLength >= 0.0f &&
           s.maxEdgeError >= 0.0f && s.detailSampleDistance >= 0.0f && s.detailSampleMaxError >= 0.0f;
}

navbuild::BuildJob NavWorld::MakeJob(const BuildRequest& req, std::shared_ptr<const navbuild::Geometry> geo) const {
    navbuild::BuildJob job;
    job.geometry = std::move(geo);
    const Vec3 mn = req.box.Min(), mx = req.box.Max();
    job.minY = mn.y;
    job.maxY = mx.y;
    if (req.kind == BuildRequest::Kind::Window && mesh) {
        job.settings = meshSettings;
        job.origin = meshOrigin;
    } else {
        job.settings = req.settings;
        job.origin = mn;
        job.clipMin = mn;
        job.clipMax = mx;
    }
    job.tiles = navbuild::TilesOverlapping(job.origin, job.settings.TileWorldSize(), mn, mx);
    return job;
}

// The x-z area whose geometry a build needs: its tiles plus the voxel border around them.
Bounds NavWorld::CollectArea(const BuildRequest& req) const {
    const NavBuildSettings& s = (req.kind == BuildRequest::Kind::Window && mesh) ? meshSettings : req.settings;
    Bounds b = req.box;
    const float margin = s.TileWorldSize() + (s.agentRadius + 4.0f * s.cellSize);
    b.extents += Vec3{margin, 0.0f, margin};
    return b;
}

bool NavWorld::BuildNow(const BuildRequest& req) {
    if (!ValidSettings(req.settings)) {
        VX_LOG("NavSystem: invalid build settings, build skipped");
        return false;
    }
    const Bounds area = CollectArea(req);
    navbuild::BuildJob job = MakeJob(req, CollectGeometry(&area));
    std::vector<navbuild::TileData> tiles = navbuild::RunBuildJob(job);
    Apply(req, job, tiles);
    lastBuild.tiles = job.tiles.Count();
    lastBuild.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - req.asked).count();
    lastBuild.workerSeconds = lastBuild.seconds;
    lastBuild.background = false;
    ++lastBuild.count;
    return true;
}

bool NavWorld::Enqueue(const BuildRequest& req) {
    if (!ValidSettings(req.settings)) {
        VX_LOG("NavSystem: invalid build settings, build skipped");
        return false;
    }
    queue.push_back(req);
    if (!running) StartNext();
    return true;
}

void NavWorld::StartNext() {
    if (running || queue.empty()) return;
    BuildRequest req = queue.front();
    queue.pop_front();
    running = std::make_unique<RunningBuild>();
    running->request = req;
    // Sources are read here, on the main thread; the worker only sees the copy.
    const Bounds area = CollectArea(req);
    running->job = MakeJob(req, CollectGeometry(&area));
    running->meshGeneration = meshGeneration;
    running->landFrame = frame + std::max(1, req.landAfterFrames);
    RunningBuild* rb = running.get();
    rb->thread = std::thread([rb] {
        const auto start = std::chrono::steady_clock::now();
        rb->result = navbuild::RunBuildJob(rb->job, &rb->done, &rb->cancel);
        rb->workerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rb->finished.store(true, std::memory_order_release);
    });
}

void NavWorld::PollBuilds(bool deterministicLanding, bool all, bool force) {
    while (running) {
        if (!force) {
            if (deterministicLanding) {
                if (frame < running->landFrame) return;  // not yet its frame, done or not
            } else if (!running->finished.load(std::memory_order_acquire)) {
                return;
            }
        }
        running->thread.join();
        std::unique_ptr<RunningBuild> rb = std::move(running);
        const bool windowForOldMesh = rb->request.kind == BuildRequest::Kind::Window && mesh &&
                                      rb->meshGeneration != meshGeneration;
        if (windowForOldMesh) {
            // The mesh was replaced while this window was built for its predecessor's grid.
            VX_LOG("NavSystem: window build dropped, the mesh was replaced meanwhile");
        } else {
            Apply(rb->request, rb->job, rb->result);
            lastBuild.tiles = rb->job.tiles.Count();
            lastBuild.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - rb->request.asked).count();
            lastBuild.workerSeconds = rb->workerSeconds;
            lastBuild.background = true;
            ++lastBuild.count;
        }
        StartNext();
        if (!all) return;  // one result per frame keeps the frame short
    }
}

void NavWorld::CancelBuilds() {
    queue.clear();
    if (running) {
        running->cancel.store(true);
        running->thread.join();
        running.reset();
    }
}

void NavWorld::Clear() {
    CancelBuilds();
    for (NavMeshAgent* a : Agents()) UnplaceAgent(*a);
    DestroyMesh();
    ++meshGeneration;
}

float NavWorld::Progress() const {
    if (!running) return queue.empty() ? 1.0f : 0.0f;
    const int total = running->job.tiles.Count();
    if (total <= 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(running->done.load()) / static_cast<float>(total));
}

bool NavWorld::CreateMesh(const NavBuildSettings& s, Vec3 origin, int expectedTiles) {
    dtNavMesh* m = dtAllocNavMesh();
    if (!m) return false;
    const int tileBits = std::clamp(Log2Ceil(std::max(expectedTiles * 2, 1)), 12, 14);
    dtNavMeshParams p;
    p.orig[0] = origin.x;
    p.orig[1] = origin.y;
    p.orig[2] = origin.z;
    p.tileWidth = s.TileWorldSize();
    p.tileHeight = s.TileWorldSize();
    p.maxTiles = 1 << tileBits;
    p.maxPolys = 1 << (kRefBits - tileBits);
    if (dtStatusFailed(m->init(&p))) {
        dtFreeNavMesh(m);
        return false;
    }
    DestroyMesh();
    mesh = m;
    meshSettings = s;
    meshOrigin = origin;
    polyBits = kRefBits - tileBits;
    ++meshGeneration;
    query = dtAllocNavMeshQuery();
    query->init(mesh, kQueryNodes);
    return true;
}

void NavWorld::DestroyMesh() {
    for (NavMeshAgent* a : Agents()) a->crowdIndex_ = -1, a->velocityKnown_ = false;
    crowd.reset();
    if (query) {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
    if (mesh) {
        dtFreeNavMesh(mesh);
        mesh = nullptr;
    }
}

bool NavWorld::InsertTile(navbuild::TileData& tile) {
    if (dtTileRef old = mesh->getTileRefAt(tile.X(), tile.Y(), 0)) mesh->removeTile(old, nullptr, nullptr);
    if (tile.Empty()) return true;
    const int size = tile.Size();
    unsigned char* data = tile.Release();
    const dtMeshHeader* header = reinterpret_cast<const dtMeshHeader*>(data);
    if (header->polyCount >= (1 << polyBits) ||
        dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        VX_LOG("NavSystem: tile (" << tile.X() << ", " << tile.Y() << ") could not be added");
        dtFree(data);
        return false;
    }
    return true;
}

void NavWorld::Apply(const BuildRequest& req, const navbuild::BuildJob& job, std::vector<navbuild::TileData>& tiles) {
    const bool fresh = req.kind == BuildRequest::Kind::Full || !mesh;
    std::vector<Vec3> vel(Agents().size(), Vec3{0.0f});
    for (size_t i = 0; i < Agents().size(); ++i) vel[i] = AgentVelocity(*Agents()[i]);
    ++meshTilesVersion;
    if (fresh) {
        if (!CreateMesh(job.settings, job.origin, job.tiles.Count())) {
            VX_LOG("NavSystem: could not create the navigation mesh");
            return;
        }
    }
    for (navbuild::TileData& t : tiles) InsertTile(t);
    if (crowd) crowd->MeshChanged();
    if (fresh) {
        ReplaceAll(&vel);
    } else {
        const float tw = meshSettings.TileWorldSize();
        const Vec3 mn{meshOrigin.x + job.tiles.x0 * tw, job.minY, meshOrigin.z + job.tiles.y0 * tw};
        const Vec3 mx{meshOrigin.x + (job.tiles.x1 + 1) * tw, job.maxY, meshOrigin.z + (job.tiles.y1 + 1) * tw};
        ReplaceIn(mn, mx);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool NavWorld::SamplePosition(Vec3 p, float maxDistance, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    if (!query || maxDistance < 0.0f) return false;
    const Vec3 ext{maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    Vec3 nearest = p;
    if (dtStatusFailed(query->findNearestPoly(F(p), F(ext), filter.get(), &ref, &nearest.x)) || !ref) return false;
    const float d = Distance(p, nearest);
    if (d > maxDistance) return false;
    hit.position = nearest;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavWorld::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    if (!query) return false;
    const Vec3 ext{2.0f, 4.0f, 2.0f};
    dtPolyRef start = 0;
    Vec3 s = from;
    if (dtStatusFailed(query->findNearestPoly(F(from), F(ext), filter.get(), &start, &s.x)) || !start) {
        hit.position = from;
        hit.hit = true;  // starting off the mesh counts as blocked at once
        return true;
    }
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    dtPolyRef path[kMaxPathPolys];
    int npath = 0;
    if (dtStatusFailed(query->raycast(start, &s.x, F(to), filter.get(), &t, normal, path, &npath, kMaxPathPolys)))
        return false;
    if (t > 1.0f) {  // reached the end
        hit.position = to;
        hit.distance = Distance(from, to);
        if (npath > 0) query->getPolyHeight(path[npath - 1], F(to), &hit.position.y);
        return false;
    }
    hit.position = s + (to - s) * t;
    if (npath > 0) query->getPolyHeight(path[npath - 1], F(hit.position), &hit.position.y);
    hit.normal = V(normal);
    hit.distance = Distance(from, hit.position);
    hit.hit = true;
    return true;
}

bool NavWorld::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!query) return false;
    const Vec3 ext{2.0f, 4.0f, 2.0f};
    dtPolyRef a = 0, b = 0;
    Vec3 sa = from, sb = to;
    query->findNearestPoly(F(from), F(ext), filter.get(), &a, &sa.x);
    query->findNearestPoly(F(to), F(ext), filter.get(), &b, &sb.x);
    if (!a || !b) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int n = 0;
    if (dtStatusFailed(query->findPath(a, b, &sa.x, &sb.x, filter.get(), polys.data(), &n, kMaxPathPolys)) || n == 0)
        return false;
    Vec3 end = sb;
    if (polys[static_cast<size_t>(n - 1)] != b)  // partial: go to the closest point of the last poly
        query->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], &sb.x, &end.x, nullptr);
    std::vector<float> pts(kMaxPathPolys * 3);
    int np = 0;
    if (dtStatusFailed(query->findStraightPath(&sa.x, &end.x, polys.data(), n, pts.data(), nullptr, nullptr, &np,
                                               kMaxPathPolys)))
        return false;
    for (int i = 0; i < np; ++i) corners.push_back(V(&pts[static_cast<size_t>(i) * 3]));
    return !corners.empty();
}

// ---------------------------------------------------------------------------------------------
// Agents
// ---------------------------------------------------------------------------------------------

void NavWorld::AddAgent(NavMeshAgent& a) {
    if (a.listIndex_ < 0) {
        a.listIndex_ = static_cast<int>(agentList_.size());
        agentList_.push_back(&a);
    }
    a.system_ = &system;
    a.crowdIndex_ = -1;
    a.wroteOnce_ = false;
    PlaceAgent(a, a.GetTransform().GetPosition(), Vec3{0.0f});
}

void NavWorld::RemoveAgent(NavMeshAgent& a) {
    UnplaceAgent(a);
    // Blanked rather than erased: soldiers leave and rejoin the crowd all the time, and an erase
    // shifts every agent behind. The list closes up, in order, before it is next read.
    if (a.listIndex_ >= 0 && a.listIndex_ < static_cast<int>(agentList_.size()) &&
        agentList_[static_cast<size_t>(a.listIndex_)] == &a) {
        agentList_[static_cast<size_t>(a.listIndex_)] = nullptr;
        ++agentHoles_;
    }
    a.listIndex_ = -1;
    a.system_ = nullptr;
}

void NavWorld::CloseAgentHoles(bool onWorkers) {
    size_t w = 0, first = agentList_.size();  // the first place that changes hands
    for (NavMeshAgent* a : agentList_) {
        if (!a) {
            first = std::min(first, w);
            continue;
        }
        agentList_[w++] = a;
    }
    agentList_.resize(w);
    agentHoles_ = 0;
    // The agents before the first hole keep their places; each of the others learns its own.
    if (first >= w) return;
    auto renumber = [this](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) agentList_[i]->listIndex_ = static_cast<int>(i);
    };
    if (!onWorkers) {
        renumber(first, w);
        return;
    }
    ParallelFor(w - first, 1024, [&](size_t begin, size_t end, int) { renumber(first + begin, first + end); });
}

void NavWorld::ResetCrowd() {
    for (NavMeshAgent* a : Agents()) a->crowdIndex_ = -1, a->velocityKnown_ = false;
    crowd.reset();
    if (!mesh) return;
    crowd = std::make_unique<Crowd>();
    if (!crowd->Init(mesh, filter.get())) {
        VX_LOG("NavSystem: the crowd could not be made");
        crowd.reset();
    }
}

// Puts every agent back on the mesh at its object's position (after the crowd was rebuilt).
void NavWorld::ReplaceAll(const std::vector<Vec3>* keptVelocities) {
    std::vector<Vec3> vel(Agents().size(), Vec3{0.0f});
    if (keptVelocities && keptVelocities->size() == Agents().size()) vel = *keptVelocities;
    else for (size_t i = 0; i < Agents().size(); ++i) vel[i] = AgentVelocity(*Agents()[i]);
    ResetCrowd();
    for (size_t i = 0; i < Agents().size(); ++i)
        PlaceAgent(*Agents()[i], Agents()[i]->GetTransform().GetPosition(), vel[i]);
}

// Re-places the agents standing in a rebuilt area, whose polygons were just replaced.
void NavWorld::ReplaceIn(Vec3 mn, Vec3 mx) {
    for (NavMeshAgent* a : Agents()) {
        const Vec3 p = a->GetTransform().GetPosition();
        const float r = a->radius_ + 1.0f;
        if (a->crowdIndex_ >= 0 && (p.x < mn.x - r || p.x > mx.x + r || p.z < mn.z - r || p.z > mx.z + r)) continue;
        const Vec3 v = AgentVelocity(*a);
        UnplaceAgent(*a);
        PlaceAgent(*a, p, v);
    }
}

void NavWorld::UnplaceAgent(NavMeshAgent& a) {
    a.velocityKnown_ = false;
    if (crowd && a.crowdIndex_ >= 0) crowd->RemoveAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

// Crowds of this many agents or more are steered every second frame when the interval is automatic.
constexpr int kLargeCrowd = 3000;

// An agent slower than this, or without a destination to walk to, counts as standing.
constexpr float kStandingSpeed = 0.5f;

CrowdParams NavWorld::MakeParams(const NavMeshAgent& a, int quality, bool standing) {
    CrowdParams p;
    p.radius = a.radius_;
    p.height = a.height_;
    p.maxAcceleration = a.acceleration_;
    p.maxSpeed = a.speed_;
    // Neighbours within five radii are avoided and kept apart; a wider range makes dense
    // crowds push each other around far from any contact and never settle at their goals.
    p.queryRange = a.radius_ * 5.0f;
    // Less important agents (higher number) push away from neighbours harder, so they give way.
    p.separationWeight = 0.5f + static_cast<float>(a.avoidancePriority_) / 99.0f;
    p.steer = true;
    p.important = a.avoidancePriority_ < kImportantBelow;
    p.quality = quality;
    if (standing) {
        // Only touching neighbours matter (they are pushed apart), and no avoidance, separation
        // or path upkeep is run: a formation standing still stays as it is.
        p.queryRange = a.radius_ * 2.0f + 0.1f;
        p.steer = false;
    }
    return p;
}

bool NavWorld::IsStanding(const NavMeshAgent& a) {
    return !a.hasDestination_ || !a.targetOnMesh_ || a.arrived_ || a.stopped_ || a.speed_ < kStandingSpeed;
}

bool NavWorld::PlaceAgent(NavMeshAgent& a, Vec3 position, Vec3 velocity) {
    if (a.crowdIndex_ >= 0) UnplaceAgent(a);
    if (!mesh || !query) return false;
    if (!crowd) {
        ResetCrowd();
        if (!crowd) return false;
    }
    const Vec3 ext = PlacementExtents(a, a.radius_, a.height_);
    dtPolyRef ref = 0;
    Vec3 nearest = position;
    if (dtStatusFailed(query->findNearestPoly(F(position), F(ext), filter.get(), &ref, &nearest.x)) || !ref)
        return false;
    a.standing_ = IsStanding(a);
    const int idx = crowd->AddAgent(nearest, ref, MakeParams(a, avoidanceQuality, a.standing_));
    if (idx < 0) return false;
    a.crowdIndex_ = idx;
    a.velocityKnown_ = false;
    crowd->SetVelocity(idx, Vec3(velocity.x, 0.0f, velocity.z));
    if (a.updatePosition_) {
        a.GetTransform().SetPosition(nearest);
        a.lastWritten_ = nearest;
        a.wroteOnce_ = true;
    }
    if (a.hasDestination_) RequestTarget(a);
    return true;
}

bool NavWorld::RequestTarget(NavMeshAgent& a) {
    a.arrived_ = false;
    a.targetOnMesh_ = false;
    if (!crowd || a.crowdIndex_ < 0 || !query) return false;
    const Vec3 ext = PlacementExtents(a, a.radius_, a.height_);
    dtPolyRef ref = 0;
    Vec3 nearest = a.destination_;
    if (dtStatusFailed(query->findNearestPoly(F(a.destination_), F(ext), filter.get(), &ref, &nearest.x)) || !ref) {
        crowd->ResetTarget(a.crowdIndex_);
        return false;
    }
    a.targetOnMesh_ = true;
    a.snappedTarget_ = nearest;
    if (a.stopped_) {
        crowd->RequestVelocity(a.crowdIndex_, Vec3(0.0f));
        return true;
    }
    crowd->RequestTarget(a.crowdIndex_, ref, nearest);
    return true;
}

void NavWorld::PushParams(NavMeshAgent& a) {
    if (!crowd || a.crowdIndex_ < 0) return;
    a.standing_ = IsStanding(a);
    crowd->SetParams(a.crowdIndex_, MakeParams(a, avoidanceQuality, a.standing_));
}

Vec3 NavWorld::AgentVelocity(const NavMeshAgent& a) const {
    if (!crowd || a.crowdIndex_ < 0) return Vec3{0.0f};
    if (a.velocityKnown_) return a.velocity_;  // copied after the last crowd step (phase 6)
    const CrowdAgent* ag = crowd->GetAgent(a.crowdIndex_);
    return ag ? ag->vel : Vec3{0.0f};
}

void NavWorld::SetAgentVelocity(NavMeshAgent& a, Vec3 v) {
    if (!crowd || a.crowdIndex_ < 0) return;
    a.velocityKnown_ = false;
    crowd->SetVelocity(a.crowdIndex_, v);
}

float NavWorld::RemainingDistance(const NavMeshAgent& a) const {
    if (!a.hasDestination_) return 0.0f;
    const Vec3 target = a.targetOnMesh_ ? a.snappedTarget_ : a.destination_;
    if (!crowd || a.crowdIndex_ < 0) return Distance(a.GetTransform().GetPosition(), target);
    const CrowdAgent* ag = crowd->GetAgent(a.crowdIndex_);
    Vec3 p = ag->pos;
    if (a.arrived_ || a.stopped_ || ag->target != CrowdTarget::Valid || ag->ncorners == 0)
        return Distance(p, target);
    float d = 0.0f;
    for (int i = 0; i < ag->ncorners; ++i) {
        d += Distance(p, ag->corners[i]);
        p = ag->corners[i];
    }
    if (!ag->lastCornerIsEnd) d += Distance(p, target);
    return d;
}

void NavWorld::SetAvoidanceQuality(int q) {
    avoidanceQuality = std::clamp(q, 0, 3);
    for (NavMeshAgent* a : Agents()) PushParams(*a);
}

int NavWorld::EffectiveStepInterval() const {
    if (stepInterval > 0) return stepInterval;
    return placedCount >= kLargeCrowd ? 2 : 1;
}

// Agents, their objects' transforms and their crowd entries are spread over the heap; the passes
// below fetch them a few agents ahead so that the cache misses overlap.
void NavWorld::PrefetchAhead(const std::vector<NavMeshAgent*>& list, size_t i) const {
    constexpr size_t kAhead = 8;
    const size_t n = list.size();
    if (i + kAhead < n)
        if (const NavMeshAgent* far = list[i + kAhead]) __builtin_prefetch(far);
    if (i + kAhead / 2 < n) {
        if (const NavMeshAgent* near = list[i + kAhead / 2]) {
            const char* t = reinterpret_cast<const char*>(&near->GetGameObject().GetTransform());
            __builtin_prefetch(t);
            __builtin_prefetch(t + 64);
            if (crowd && near->crowdIndex_ >= 0) {
                const CrowdAgent* ag = crowd->GetAgent(near->crowdIndex_);
                __builtin_prefetch(ag);
                __builtin_prefetch(reinterpret_cast<const char*>(ag) + 64);
            }
        }
    }
}

float NavWorld::GroundHeight(Vec3 p) const {
    const float h = ground->GroundHeightAt(p, p.y);
    return std::fabs(h - p.y) <= meshSettings.agentClimb ? h : p.y;
}

void NavWorld::StepAgents(float dt) {
    if (dt <= 0.0f) return;
    // The list closes up after the frame's removals here, outside any pass, on the workers.
    if (agentHoles_) CloseAgentHoles(true);

    // 1. Agents waiting off the mesh try again where their objects now stand, in list order.
    auto retry = [&](NavMeshAgent& a) {
        const Vec3 p = a.GetTransform().GetPosition();
        if (a.lastTryGeneration_ == meshTilesVersion && LengthSq(p - a.lastTryPosition_) < 1e-6f) return;
        a.lastTryGeneration_ = meshTilesVersion;
        a.lastTryPosition_ = p;
        PlaceAgent(a, p, Vec3{0.0f});
    };
    // With a crowd, the agents off the mesh are found in the pass below and tried before anything
    // else on this thread: a try places only its own agent, and the pass's work on the others
    // reads nothing a try changes. Without one, the first try makes the crowd (and resets every
    // agent), so all of them are tried first.
    const bool triesInPass = mesh && crowd;
    if (mesh && !crowd)
        for (size_t i = 0; i < Agents().size(); ++i)
            if (Agents()[i]->crowdIndex_ < 0) retry(*Agents()[i]);
    if (!crowd) return;
    // Nothing below takes agents out of the list, so it stays as it is for the rest of the step.
    const std::vector<NavMeshAgent*>& list = Agents();

    // 2-4, one pass (each touches only its own agent): objects moved by someone else take their
    // agents along; arrival within the stopping distance brakes and holds; agents that started
    // or stopped walking switch their steering. Shared out to the workers, except agents to be
    // placed again (placing changes the crowd) and agents under a parent (reading a child's
    // position may refresh its parent): those follow on this thread in list order. Placing an
    // agent again touches no other agent, so the result is the one of a single pass in order.
    auto settle = [&](NavMeshAgent& a) {
        if (a.hasDestination_ && a.targetOnMesh_ && !a.arrived_ && !a.stopped_ && a.stoppingDistance_ > 0.0f &&
            crowd->GetAgent(a.crowdIndex_)->target == CrowdTarget::Valid &&
            RemainingDistance(a) <= a.stoppingDistance_) {
            crowd->RequestVelocity(a.crowdIndex_, Vec3(0.0f));
            a.arrived_ = true;
        }
        if (IsStanding(a) != a.standing_) PushParams(a);
    };
    // Each agent's outcome is kept in a byte, so that counting them reads no agent again.
    enum : uint8_t { kOffMesh, kWalking, kStanding, kLater, kTry };
    doLater_.assign(list.size(), kOffMesh);
    ParallelFor(list.size(), 128, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            PrefetchAhead(list, i);
            NavMeshAgent* a = list[i];
            if (a->crowdIndex_ < 0) {
                if (triesInPass) doLater_[i] = kTry;
                continue;
            }
            const Transform& t = a->GetTransform();
            if (t.GetParent() ||
                (a->updatePosition_ && a->wroteOnce_ && LengthSq(t.GetPosition() - a->lastWritten_) > 1e-6f)) {
                doLater_[i] = kLater;
                continue;
            }
            settle(*a);
            doLater_[i] = a->standing_ ? kStanding : kWalking;
        }
    });
    // The tries; an agent placed by one is settled below as one left for this thread (which is
    // what the pass would have done with it).
    if (triesInPass)
        for (size_t i = 0; i < list.size(); ++i) {
            if (doLater_[i] != kTry) continue;
            retry(*list[i]);
            doLater_[i] = list[i]->crowdIndex_ >= 0 ? kLater : kOffMesh;
        }
    placedCount = standingCount = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t outcome = doLater_[i];
        if (outcome == kLater) {
            NavMeshAgent* a = list[i];
            bool placed = true;
            if (a->updatePosition_ && a->wroteOnce_) {
                const Vec3 p = a->GetTransform().GetPosition();
                if (LengthSq(p - a->lastWritten_) > 1e-6f) placed = PlaceAgent(*a, p, AgentVelocity(*a));
            }
            if (placed) settle(*a);
            outcome = !placed || a->crowdIndex_ < 0 ? kOffMesh : a->standing_ ? kStanding : kWalking;
        }
        if (outcome == kOffMesh) continue;
        ++placedCount;
        standingCount += outcome == kStanding ? 1 : 0;
    }

    // 5. Steering, avoidance, integration and collision resolution - on every step frame only;
    //    in between, agents coast along their last velocity (written in phase 6).
    pendingDt += dt;
    const int interval = EffectiveStepInterval();
    const bool stepFrame = ++framesSinceStep >= interval;
    if (stepFrame) {
        crowd->Update(pendingDt);
        pendingDt = 0.0f;
        framesSinceStep = 0;
    }

    // 6. Write positions and turn objects toward their movement. Each agent writes only its own
    //    object, so agents whose objects have no parent (a write reaches only their own subtree)
    //    are shared out to the workers. Agents under a parent (a write reads the parent's world
    //    values, which another write may be refreshing) and agents that lost the mesh are done
    //    afterwards on this thread, in list order - the same for any number of workers.
    if (ground)
        for (const Terrain* t : ground->GetTerrains()) (void)t->GetPosition();  // fresh before the workers read them
    auto write = [&](NavMeshAgent& a, const CrowdAgent& ag) {
        // The velocity stays as the crowd left it until the next step, a re-placement or a
        // SetVelocity: the soldiers reading it every frame need not reach into the crowd.
        a.velocity_ = ag.vel;
        a.velocityKnown_ = true;
        Transform& t = a.GetTransform();
        if (a.updatePosition_) {
            // The crowd's position on step frames, the coasting one in between. Unmoved objects
            // are left alone, so nothing downstream sees a standing soldier as moved.
            Vec3 p = ag.pos;
            if (!stepFrame && a.wroteOnce_) p = a.lastWritten_ + Vec3(ag.vel.x, 0.0f, ag.vel.z) * dt;
            if (ground) p.y = GroundHeight(p);
            if (!a.wroteOnce_ || p != a.lastWritten_) t.SetPosition(p);
            a.lastWritten_ = p;
            a.wroteOnce_ = true;
        }
        if (a.updateRotation_) {
            const float vx = ag.vel.x, vz = ag.vel.z;
            if (vx * vx + vz * vz > 0.01f) {
                const Quat rot = t.GetRotation();
                const Vec3 f = rot * Vec3s::Forward;
                const float cur = std::atan2(f.x, f.z) * kRad2Deg;
                const float want = std::atan2(vx, vz) * kRad2Deg;
                const float next = MoveTowardsAngle(cur, want, a.angularSpeed_ * dt);
                const float delta = DeltaAngle(cur, next);
                if (delta != 0.0f) t.SetRotation(Normalize(AngleAxis(delta, Vec3s::Up) * rot));
            }
        }
    };
    enum : uint8_t { kWritten, kLostMesh, kUnderParent };
    doLater_.assign(list.size(), kWritten);
    ParallelFor(list.size(), 128, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            PrefetchAhead(list, i);
            NavMeshAgent* a = list[i];
            if (a->crowdIndex_ < 0) continue;
            const CrowdAgent* ag = crowd->GetAgent(a->crowdIndex_);
            if (!ag->active || !ag->valid)
                doLater_[i] = kLostMesh;
            else if (a->GetTransform().GetParent())
                doLater_[i] = kUnderParent;
            else
                write(*a, *ag);
        }
    });
    for (size_t i = 0; i < list.size(); ++i) {
        if (doLater_[i] == kLostMesh)
            UnplaceAgent(*list[i]);  // lost the mesh; retried in step 1
        else if (doLater_[i] == kUnderParent)
            write(*list[i], *crowd->GetAgent(list[i]->crowdIndex_));
    }
}

}  // namespace vx::navdetail
