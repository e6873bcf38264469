#include "engine/nav/NavCrowd.h"

#include "engine/core/Parallel.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace vx::navdetail {

namespace {

// Longest corridor, in polygons. A longer way is walked in parts: the path is found again from
// the corridor's end as the agent nears it.
constexpr int kMaxPath = 32;
// Search nodes of each worker's path queries.
constexpr int kQueryNodes = 2048;
// A truncated corridor is extended when its end is this close.
constexpr float kExtendDistance = 12.0f;
// Contact rounds per step, and how much of an overlap each round takes away.
constexpr int kContactRounds = 4;
constexpr float kContactResolve = 0.7f;
// Steps between two shortcut checks of one agent's corridor.
constexpr uint64_t kShortcutEvery = 4;
// Agents per chunk of a parallel pass.
constexpr size_t kGrain = 128;

// Velocity choice of walkers whose way meets a neighbour.
struct AvoidWeights {
    float desired, current, side, contact;
};
constexpr AvoidWeights kNormalWeights{2.0f, 0.75f, 0.75f, 2.5f};
// Important agents weigh their wanted velocity far above contact: they hold their course.
constexpr AvoidWeights kImportantWeights{4.0f, 0.75f, 0.1f, 0.3f};
constexpr float kHorizon = 2.5f;  // seconds looked ahead
// The fan of headings tried, degrees either side of the wanted one, each at full and half speed:
// the first four at quality 0, two more per quality step.
constexpr float kFanAngles[] = {25.0f, 50.0f, 80.0f, 115.0f, 12.0f, 37.0f, 65.0f, 97.0f, 135.0f, 160.0f};
constexpr int kFanSize = static_cast<int>(sizeof(kFanAngles) / sizeof(kFanAngles[0]));
// Their cosines and sines, to the left (+) and to the right (-), worked out once.
struct FanTurn {
    float cs, sn;
};
struct Fan {
    FanTurn turns[kFanSize][2];
    Fan() {
        for (int k = 0; k < kFanSize; ++k)
            for (int side = 0; side < 2; ++side) {
                const float r = kFanAngles[k] * (side == 0 ? 1.0f : -1.0f) * kDeg2Rad;
                turns[k][side] = {std::cos(r), std::sin(r)};
            }
    }
};
const Fan kFan;

inline const float* F(const Vec3& v) { return &v.x; }
inline float* F(Vec3& v) { return &v.x; }
inline Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }
inline float LenXZ(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
inline float LenSqXZ(Vec3 v) { return v.x * v.x + v.z * v.z; }
inline float DotXZ(Vec3 a, Vec3 b) { return a.x * b.x + a.z * b.z; }

// Earliest time in [0, inf) at which a circle at `rel` (relative to the agent) moving at `-vab`
// comes within `r` of the agent; +inf when never. Overlapping already: 0 when closing, +inf
// when moving apart.
float TimeToContact(Vec3 rel, Vec3 vab, float r) {
    const float c = LenSqXZ(rel) - r * r;
    const float b = DotXZ(rel, vab);
    if (c < 0.0f) return b > 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
    const float a = LenSqXZ(vab);
    if (a < 1e-8f || b <= 0.0f) return std::numeric_limits<float>::infinity();
    const float disc = b * b - a * c;
    if (disc < 0.0f) return std::numeric_limits<float>::infinity();
    return (b - std::sqrt(disc)) / a;
}

}  // namespace

struct Crowd::Worker {
    dtNavMeshQuery* query = nullptr;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPath);
    ~Worker() { dtFreeNavMeshQuery(query); }
};

Crowd::Crowd() = default;
Crowd::~Crowd() = default;

bool Crowd::Init(const dtNavMesh* mesh, const dtQueryFilter* filter) {
    mesh_ = mesh;
    filter_ = filter;
    workers_.clear();
    EnsureWorkers();
    return !workers_.empty() && workers_[0]->query != nullptr;
}

void Crowd::EnsureWorkers() {
    const size_t want = static_cast<size_t>(std::max(1, WorkerCount()));
    while (workers_.size() < want) {
        auto made = std::make_unique<Worker>();
        made->query = dtAllocNavMeshQuery();
        if (made->query && dtStatusFailed(made->query->init(mesh_, kQueryNodes))) {
            dtFreeNavMeshQuery(made->query);
            made->query = nullptr;
        }
        if (!made->query) return;
        workers_.push_back(std::move(made));
    }
}

// ---------------------------------------------------------------------------------------------
// Agents
// ---------------------------------------------------------------------------------------------

int Crowd::AddAgent(Vec3 pos, uint32_t polyRef, const CrowdParams& params) {
    if (!polyRef || !mesh_) return -1;
    int index;
    if (!free_.empty()) {
        std::pop_heap(free_.begin(), free_.end(), std::greater<int>());
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<int>(agents_.size());
        agents_.emplace_back();
        corridors_.push_back(std::make_unique<dtPathCorridor>());
        if (!corridors_.back()->init(kMaxPath)) {
            agents_.pop_back();
            corridors_.pop_back();
            return -1;
        }
    }
    CrowdAgent& a = agents_[static_cast<size_t>(index)];
    a = CrowdAgent{};
    a.active = true;
    a.valid = true;
    a.params = params;
    a.pos = pos;
    corridors_[static_cast<size_t>(index)]->reset(polyRef, F(pos));
    return index;
}

void Crowd::RemoveAgent(int index) {
    if (index < 0 || index >= Capacity() || !agents_[static_cast<size_t>(index)].active) return;
    agents_[static_cast<size_t>(index)].active = false;
    free_.push_back(index);
    std::push_heap(free_.begin(), free_.end(), std::greater<int>());
}

void Crowd::SetParams(int index, const CrowdParams& params) {
    if (index < 0 || index >= Capacity()) return;
    agents_[static_cast<size_t>(index)].params = params;
}

void Crowd::RequestTarget(int index, uint32_t polyRef, Vec3 pos) {
    if (index < 0 || index >= Capacity()) return;
    CrowdAgent& a = agents_[static_cast<size_t>(index)];
    a.targetRef = polyRef;
    a.targetPos = pos;
    a.replan = true;
    a.target = CrowdTarget::Valid;
}

void Crowd::RequestVelocity(int index, Vec3 velocity) {
    if (index < 0 || index >= Capacity()) return;
    CrowdAgent& a = agents_[static_cast<size_t>(index)];
    a.requestedVel = velocity;
    a.replan = false;
    a.target = CrowdTarget::Velocity;
    a.ncorners = 0;
}

void Crowd::ResetTarget(int index) {
    if (index < 0 || index >= Capacity()) return;
    CrowdAgent& a = agents_[static_cast<size_t>(index)];
    a.replan = false;
    a.target = CrowdTarget::None;
    a.ncorners = 0;
}

void Crowd::SetVelocity(int index, Vec3 velocity) {
    if (index < 0 || index >= Capacity()) return;
    CrowdAgent& a = agents_[static_cast<size_t>(index)];
    a.vel = a.nvel = a.dvel = velocity;
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

void Crowd::PlanPaths(const std::vector<int>& which) {
    ParallelFor(which.size(), 32, [&](size_t begin, size_t end, int worker) {
        Worker& w = WorkerAt(worker);
        for (size_t k = begin; k < end; ++k) {
            const size_t i = static_cast<size_t>(which[k]);
            CrowdAgent& a = agents_[i];
            dtPathCorridor& c = *corridors_[i];
            a.replan = false;
            a.target = CrowdTarget::Valid;
            const dtPolyRef* path = c.getPath();
            const int count = c.getPathCount();
            int on = -1;
            for (int p = count - 1; p >= 0 && on < 0; --p)
                if (path[p] == a.targetRef) on = p;
            a.truncated = false;
            if (on == count - 1) {  // the corridor already ends on the target's polygon
                c.moveTargetPosition(F(a.targetPos), w.query, filter_);
                continue;
            }
            if (on >= 0) {  // the target lies on the corridor: cut it there
                std::copy(path, path + on + 1, w.path.begin());
                c.setCorridor(F(a.targetPos), w.path.data(), on + 1);
                continue;
            }
            int n = 0;
            const dtStatus st = w.query->findPath(c.getFirstPoly(), a.targetRef, c.getPos(), F(a.targetPos), filter_,
                                                  w.path.data(), &n, kMaxPath - 1);  // the corridor holds one less
            if (dtStatusFailed(st) || n == 0) {
                a.target = CrowdTarget::Failed;
                a.ncorners = 0;
                continue;
            }
            Vec3 endPos = a.targetPos;
            const bool partial = w.path[static_cast<size_t>(n - 1)] != a.targetRef;
            if (partial)  // the nearest reachable point (or the farthest the corridor holds)
                w.query->closestPointOnPoly(w.path[static_cast<size_t>(n - 1)], F(a.targetPos), F(endPos), nullptr);
            a.truncated = partial && (n >= kMaxPath - 1 || dtStatusDetail(st, DT_OUT_OF_NODES) ||
                                      dtStatusDetail(st, DT_BUFFER_TOO_SMALL));
            c.setCorridor(F(endPos), w.path.data(), n);
        }
    });
}

// After a change of tiles: corridors through removed polygons are found again; an agent whose
// own polygon went is invalid (the world places it again).
// How far from its old place a target whose tile was rebuilt is looked for on the new surface.
constexpr float kRetargetReach = 2.0f;
constexpr float kRetargetHeight = 16.0f;

void Crowd::CheckCorridors() {
    std::vector<int> replan;
    for (int index : order_) {
        CrowdAgent& a = agents_[static_cast<size_t>(index)];
        dtPathCorridor& c = *corridors_[static_cast<size_t>(index)];
        if (!mesh_->isValidPolyRef(c.getFirstPoly())) {
            a.valid = false;
            continue;
        }
        if (a.target == CrowdTarget::Valid && !a.replan && !c.isValid(kMaxPath, WorkerAt(0).query, filter_)) {
            if (!mesh_->isValidPolyRef(a.targetRef)) {
                // The target's tile was rebuilt (the ground there reshaped): aim at the new surface
                // over the same spot, raised or lowered; only where there is none does it fail.
                const float ext[3] = {kRetargetReach, kRetargetHeight, kRetargetReach};
                dtPolyRef ref = 0;
                Vec3 nearest = a.targetPos;
                WorkerAt(0).query->findNearestPoly(F(a.targetPos), ext, filter_, &ref, &nearest.x);
                if (!ref) {
                    a.target = CrowdTarget::Failed;
                    a.ncorners = 0;
                    continue;
                }
                a.targetRef = ref;
                a.targetPos = nearest;
            }
            c.reset(c.getFirstPoly(), c.getPos());
            a.replan = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Neighbours
// ---------------------------------------------------------------------------------------------

// The grid has at most this many cells per agent (and at least kMinCells); agents spread wider
// get cells larger than the query range.
constexpr size_t kCellsPerAgent = 4;
constexpr size_t kMinCells = 1024;

void Crowd::BuildGrid() {
    const size_t n = order_.size();
    gridSource_.resize(n);
    seen_.resize(agents_.size());
    gridCell_.resize(n);
    gridRange_.resize(n);
    ParallelFor(n, kGrain, [&](size_t begin, size_t end, int) {
        for (size_t k = begin; k < end; ++k) {
            const CrowdAgent& a = agents_[static_cast<size_t>(order_[k])];
            gridSource_[k] = {a.pos.x, a.pos.y, a.pos.z, a.params.height * 0.5f, order_[k]};
            gridRange_[k] = a.params.queryRange;
            seen_[static_cast<size_t>(order_[k])] = {a.pos.x, a.pos.z, a.vel.x, a.vel.z, 0.0f, 0.0f, a.params.radius, a.params.steer};
        }
    });
    float range = 0.5f, x0 = gridSource_[0].x, x1 = x0, z0 = gridSource_[0].z, z1 = z0;
    for (size_t k = 0; k < n; ++k) {
        const GridItem& g = gridSource_[k];
        range = std::max(range, gridRange_[k]);
        x0 = std::min(x0, g.x);
        x1 = std::max(x1, g.x);
        z0 = std::min(z0, g.z);
        z1 = std::max(z1, g.z);
    }
    // Cells of half the widest query range (a search reads less beyond its circle than with
    // whole ones; a standing agent's short range covers two or three of them), doubled until
    // the grid is small enough for the agents. Any size finds the same neighbours.
    const size_t most = std::max(kMinCells, n * kCellsPerAgent);
    cell_ = range * 0.5f;
    auto cellsAlong = [&](float extent) { return static_cast<double>(extent) / cell_ + 1.0; };
    if (!std::isfinite(x1 - x0) || !std::isfinite(z1 - z0)) x1 = x0 = z1 = z0 = 0.0f;  // one cell for all
    while (cellsAlong(x1 - x0) * cellsAlong(z1 - z0) > static_cast<double>(most)) cell_ *= 2.0f;
    gridX_ = x0;
    gridZ_ = z0;
    gridW_ = static_cast<int>(cellsAlong(x1 - x0));
    gridH_ = static_cast<int>(cellsAlong(z1 - z0));
    const size_t cells = static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_);
    ParallelFor(n, kGrain, [&](size_t begin, size_t end, int) {
        for (size_t k = begin; k < end; ++k) {
            const GridItem& g = gridSource_[k];
            gridCell_[k] = static_cast<uint32_t>(GridRow(g.z)) * static_cast<uint32_t>(gridW_) +
                           static_cast<uint32_t>(GridColumn(g.x));
        }
    });
    cellStart_.assign(cells + 1, 0);
    for (size_t k = 0; k < n; ++k) ++cellStart_[gridCell_[k] + 1];
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    // Each agent's place in its cell (in order_'s order), then the copies on the workers.
    for (size_t k = 0; k < n; ++k) gridCell_[k] = cellStart_[gridCell_[k]]++;
    // The fill moved each start to the next cell's: shift them back.
    for (size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
    cellItems_.resize(n);
    ParallelFor(n, kGrain, [&](size_t begin, size_t end, int) {
        for (size_t k = begin; k < end; ++k) cellItems_[gridCell_[k]] = gridSource_[k];
    });
}

int Crowd::GridColumn(float x) const {
    const float c = std::floor((x - gridX_) / cell_);
    return !(c > 0.0f) ? 0 : c >= static_cast<float>(gridW_ - 1) ? gridW_ - 1 : static_cast<int>(c);
}

int Crowd::GridRow(float z) const {
    const float c = std::floor((z - gridZ_) / cell_);
    return !(c > 0.0f) ? 0 : c >= static_cast<float>(gridH_ - 1) ? gridH_ - 1 : static_cast<int>(c);
}

void Crowd::FindNeighbours(CrowdAgent& a, int self) const {
    a.nneighbours = 0;
    const float range = a.params.queryRange;
    const float range2 = range * range;
    const float halfHeight = a.params.height * 0.5f;
    const float px = a.pos.x, py = a.pos.y, pz = a.pos.z;
    float dist2[CrowdAgent::kMaxNeighbours];
    // Every agent within range lies in the cells from x - range to x + range (a cell's index
    // never falls as the coordinate grows), and the nearest few are chosen by distance and
    // then index: the order the cells are read in does not matter.
    const int c0 = GridColumn(px - range), c1 = GridColumn(px + range);
    const int r0 = GridRow(pz - range), r1 = GridRow(pz + range);
    for (int r = r0; r <= r1; ++r) {
        const size_t row = static_cast<size_t>(r) * static_cast<size_t>(gridW_);
        const uint32_t end = cellStart_[row + static_cast<size_t>(c1) + 1];
        for (uint32_t it = cellStart_[row + static_cast<size_t>(c0)]; it < end; ++it) {
            const GridItem& o = cellItems_[it];
            const float dx = o.x - px, dz = o.z - pz;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= range2 || std::fabs(o.y - py) >= halfHeight + o.halfHeight) continue;
            const int j = o.index;
            if (j == self) continue;
            // Keep the nearest few, nearest first (the lower index on a tie).
            int at = a.nneighbours;
            while (at > 0 && (dist2[at - 1] > d2 || (dist2[at - 1] == d2 && a.neighbours[at - 1] > j))) --at;
            if (at >= CrowdAgent::kMaxNeighbours) continue;
            const int last = std::min(a.nneighbours, CrowdAgent::kMaxNeighbours - 1);
            for (int m = last; m > at; --m) {
                a.neighbours[m] = a.neighbours[m - 1];
                dist2[m] = dist2[m - 1];
            }
            a.neighbours[at] = j;
            dist2[at] = d2;
            a.nneighbours = std::min(a.nneighbours + 1, CrowdAgent::kMaxNeighbours);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Steering
// ---------------------------------------------------------------------------------------------

void Crowd::Desire(CrowdAgent& a) const {
    const CrowdParams& p = a.params;
    a.dvel = Vec3(0.0f);
    if (a.target == CrowdTarget::Velocity) {
        a.dvel = a.requestedVel;
    } else if (a.target == CrowdTarget::Valid && a.ncorners > 0) {
        Vec3 dir = a.corners[0] - a.pos;
        if (p.steer && a.ncorners > 1) {  // anticipate the turn after the next corner
            Vec3 next = a.corners[1] - a.pos;
            const float len0 = LenXZ(dir), len1 = LenXZ(next);
            if (len1 > 0.001f) next = next * (1.0f / len1);
            dir = dir - next * (len0 * 0.5f);
        }
        dir.y = 0.0f;
        const float len = LenXZ(dir);
        if (len > 1e-4f) {
            float scale = 1.0f;
            if (a.lastCornerIsEnd) {  // slow down over the last two radii
                const float slow = p.radius * 2.0f;
                const Vec3 end = a.corners[a.ncorners - 1];
                float toEnd = LenXZ(end - a.pos);
                // An agent standing on the end is walked up to, not pushed away: the way ends
                // where the two touch.
                for (int k = 0; k < a.nneighbours; ++k) {
                    const Seen& o = seen_[static_cast<size_t>(a.neighbours[k])];
                    const float touch = p.radius + o.radius;
                    const Vec3 at(o.x, 0.0f, o.z);
                    if ((!o.steer || o.vx * o.vx + o.vz * o.vz < 0.01f) && LenXZ(at - end) < touch)
                        toEnd = std::min(toEnd, std::max(0.0f, LenXZ(at - a.pos) - touch));
                }
                if (slow > 0.0f && toEnd < slow) scale = toEnd / slow;
            }
            a.dvel = dir * (p.maxSpeed * scale / len);
        }
    }
    if (!p.steer || a.nneighbours == 0) return;

    // Separation from the neighbours.
    if (p.separationWeight > 0.0f) {
        Vec3 disp(0.0f);
        float w = 0.0f;
        const float inv = 1.0f / p.queryRange;
        for (int k = 0; k < a.nneighbours; ++k) {
            const Seen& o = seen_[static_cast<size_t>(a.neighbours[k])];
            const Vec3 diff(a.pos.x - o.x, 0.0f, a.pos.z - o.z);
            const float d2 = LenSqXZ(diff);
            if (d2 < 1e-5f || d2 > p.queryRange * p.queryRange) continue;
            const float d = std::sqrt(d2);
            const float weight = p.separationWeight * (1.0f - (d * inv) * (d * inv));
            disp += diff * (weight / d);
            w += 1.0f;
        }
        if (w > 1e-4f) {
            a.dvel += disp * (1.0f / w);
            const float s2 = LenSqXZ(a.dvel), max2 = p.maxSpeed * p.maxSpeed;
            if (s2 > max2 && s2 > 0.0f) a.dvel = a.dvel * (max2 / s2);
        }
    }
}

void Crowd::Steer(CrowdAgent& a) const {
    const CrowdParams& p = a.params;
    // Reads the neighbours' wanted velocities of this step (the pass before) and their
    // velocities of the last; writes only its own chosen velocity.
    const Vec3 want = a.dvel;
    if (!p.steer || a.nneighbours == 0) {
        a.nvel = want;
        return;
    }

    // Avoidance, for walkers whose wanted velocity would meet a walking neighbour within the
    // horizon. Neighbours standing or at rest are not avoided: a walker makes its way through
    // them, pushing (they still count for separation and contacts) - avoiding them would leave
    // walkers stuck before every standing line and every formation at its goal. A walking
    // neighbour is expected to take half of the turn away (reciprocal avoidance).
    const float vmax = p.maxSpeed;
    if (vmax <= 0.0f || LenXZ(want) < 0.05f * vmax) {
        a.nvel = want;
        return;
    }
    auto avoided = [](const Seen& o) {
        return o.steer && (o.vx * o.vx + o.vz * o.vz >= 0.01f || o.dvx * o.dvx + o.dvz * o.dvz >= 0.01f);
    };
    bool threat = false;
    for (int k = 0; k < a.nneighbours && !threat; ++k) {
        const Seen& o = seen_[static_cast<size_t>(a.neighbours[k])];
        threat = avoided(o) && TimeToContact(Vec3(o.x, 0.0f, o.z) - a.pos, want * 2.0f - a.vel - Vec3(o.vx, 0.0f, o.vz),
                                             p.radius + o.radius) < kHorizon;
    }
    if (!threat) {
        a.nvel = want;
        return;
    }
    const AvoidWeights& wt = p.important ? kImportantWeights : kNormalWeights;
    const float invVmax = 1.0f / vmax;
    // What a candidate velocity is tested against, per walking neighbour: the direction to it,
    // the part of the closing velocity that does not depend on the candidate (vab = 2 v + base)
    // and how far apart the two are beyond touching.
    struct Other {
        float rx, rz, sx, sz, bx, bz, c;
    };
    Other others[CrowdAgent::kMaxNeighbours];
    int walkers = 0;
    for (int k = 0; k < a.nneighbours; ++k) {
        const Seen& o = seen_[static_cast<size_t>(a.neighbours[k])];
        if (!avoided(o)) continue;
        Other& w = others[walkers++];
        w.rx = o.x - a.pos.x;
        w.rz = o.z - a.pos.z;
        const float dl = std::sqrt(w.rx * w.rx + w.rz * w.rz);
        w.sx = dl > 1e-4f ? w.rx / dl : 0.0f;
        w.sz = dl > 1e-4f ? w.rz / dl : 0.0f;
        w.bx = -a.vel.x - o.vx;
        w.bz = -a.vel.z - o.vz;
        const float r = p.radius + o.radius;
        w.c = dl * dl - r * r;
    }
    const float sideWeight = wt.side / static_cast<float>(std::max(walkers, 1));
    const float leastContact = wt.contact / 1.1f;  // the contact term when nothing is met
    // The cost of a candidate; stops early (returning at least `bound`) once it cannot beat it.
    auto cost = [&](Vec3 v, float bound) {
        float total = wt.desired * LenXZ(v - want) * invVmax + wt.current * LenXZ(v - a.vel) * invVmax;
        if (total + leastContact >= bound) return bound;
        float side = 0.0f, tmin = kHorizon;
        for (int k = 0; k < walkers; ++k) {
            const Other& w = others[k];
            const float vx = 2.0f * v.x + w.bx, vz = 2.0f * v.z + w.bz;
            const float a2 = vx * vx + vz * vz;
            if (a2 > 1e-8f) {
                // Prefer passing everyone on the same side.
                const float inv = 1.0f / std::sqrt(a2);
                const float ahead = (w.sx * vx + w.sz * vz) * inv, across = (w.sz * vx - w.sx * vz) * inv;
                side += std::clamp(std::min(ahead * 0.5f + 0.5f, across * 2.0f), 0.0f, 1.0f);
            }
            const float b = w.rx * vx + w.rz * vz;
            float t = kHorizon;
            if (w.c < 0.0f) {
                if (b > 0.0f) t = 0.0f;  // overlapping and closing
            } else if (a2 > 1e-8f && b > 0.0f) {
                const float disc = b * b - a2 * w.c;
                if (disc >= 0.0f) t = (b - std::sqrt(disc)) / a2;
            }
            if (t < tmin) {
                tmin = t;
                if (total + wt.contact / (0.1f + tmin / kHorizon) >= bound) return bound;
            }
        }
        return total + sideWeight * side + wt.contact / (0.1f + tmin / kHorizon);
    };
    // The wanted velocity, half of it, and a fan of headings around it at full and half speed;
    // never a halt, so that no two walkers wait for each other for good.
    Vec3 dir = want * (1.0f / LenXZ(want));
    dir.y = 0.0f;
    const float s = std::max(LenXZ(want), vmax * 0.5f);
    Vec3 best = want;
    float bestCost = cost(want, std::numeric_limits<float>::infinity());
    auto consider = [&](Vec3 v) {
        const float c = cost(v, bestCost);
        if (c < bestCost) {
            bestCost = c;
            best = v;
        }
    };
    consider(want * 0.5f);
    const int angles = 4 + 2 * std::clamp(p.quality, 0, 3);
    for (int k = 0; k < angles; ++k)
        for (const FanTurn& turn : kFan.turns[k]) {
            const float cs = turn.cs, sn = turn.sn;
            const Vec3 h(dir.x * cs - dir.z * sn, 0.0f, dir.x * sn + dir.z * cs);
            consider(h * s);
            consider(h * (s * 0.5f));
        }
    a.nvel = best;
}

// ---------------------------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------------------------

void Crowd::Update(float dt) {
    if (dt <= 0.0f || !mesh_) return;
    EnsureWorkers();
    ++step_;
    // The agents of this step: marked on the workers, listed in index order here.
    mark_.resize(agents_.size());
    ParallelFor(agents_.size(), kGrain * 4, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) mark_[i] = agents_[i].active && agents_[i].valid;
    });
    order_.clear();
    for (size_t i = 0; i < mark_.size(); ++i)
        if (mark_[i]) order_.push_back(static_cast<int>(i));
    const size_t n = order_.size();
    if (n == 0) return;
    auto pass = [&](auto&& body) {
        ParallelFor(n, kGrain, [&](size_t begin, size_t end, int worker) {
            for (size_t k = begin; k < end; ++k) body(order_[k], worker);
        });
    };

    if (meshChanged_) {
        meshChanged_ = false;
        CheckCorridors();
    }

    // 1. Paths of new targets.
    pass([&](int index, int) {
        const CrowdAgent& a = agents_[static_cast<size_t>(index)];
        mark_[static_cast<size_t>(index)] = a.replan && a.valid;
    });
    std::vector<int> replan;
    for (int index : order_)
        if (mark_[static_cast<size_t>(index)]) replan.push_back(index);
    PlanPaths(replan);

    // 2. Corners, shortcuts, and the extension of truncated corridors.
    pass([&](int index, int worker) {
        CrowdAgent& a = agents_[static_cast<size_t>(index)];
        mark_[static_cast<size_t>(index)] = 0;  // 1: the corridor is to be extended
        if (!a.valid || a.target != CrowdTarget::Valid) {
            a.ncorners = 0;
            return;
        }
        Worker& w = WorkerAt(worker);
        dtPathCorridor& c = *corridors_[static_cast<size_t>(index)];
        float verts[CrowdAgent::kMaxCorners * 3];
        unsigned char flags[CrowdAgent::kMaxCorners];
        dtPolyRef polys[CrowdAgent::kMaxCorners];
        a.ncorners = c.findCorners(verts, flags, polys, CrowdAgent::kMaxCorners, w.query, filter_);
        for (int k = 0; k < a.ncorners; ++k) a.corners[k] = V(&verts[k * 3]);
        a.lastCornerIsEnd = a.ncorners > 0 && (flags[a.ncorners - 1] & DT_STRAIGHTPATH_END);
        if (a.params.steer && a.ncorners > 0 && c.getPathCount() > 1 &&
            (step_ + static_cast<uint64_t>(index)) % kShortcutEvery == 0) {
            const Vec3 ahead = a.corners[std::min(1, a.ncorners - 1)];
            c.optimizePathVisibility(F(ahead), a.params.radius * 30.0f, w.query, filter_);
        }
        // A corridor that stops short of the target's polygon is found on when its end nears.
        if (a.truncated && a.lastCornerIsEnd && LenXZ(a.corners[a.ncorners - 1] - a.pos) < kExtendDistance)
            mark_[static_cast<size_t>(index)] = 1;
    });
    replan.clear();
    for (int index : order_)
        if (mark_[static_cast<size_t>(index)]) replan.push_back(index);
    PlanPaths(replan);

    // 3. Neighbours, and 4. the desired velocities with the separation from them (which read
    //    what the grid copied of the neighbours: their positions and velocities of the step's
    //    start), one pass.
    BuildGrid();
    pass([&](int index, int) {
        CrowdAgent& a = agents_[static_cast<size_t>(index)];
        FindNeighbours(a, index);
        Desire(a);
        Seen& mine = seen_[static_cast<size_t>(index)];
        mine.dvx = a.dvel.x;
        mine.dvz = a.dvel.z;
    });

    // 4, 5. Avoidance (which reads the neighbours' desired velocities of this step), then the
    //    integration: the new position goes to the contacts' first buffer, so that the others'
    //    avoidance still reads the position of the step's start.
    for (std::vector<Placed>& b : placed_) b.resize(agents_.size());
    pass([&](int index, int) {
        CrowdAgent& a = agents_[static_cast<size_t>(index)];
        Steer(a);
        Vec3 dv = a.nvel - a.vel;
        const float maxDelta = a.params.maxAcceleration * dt;
        const float len = Length(dv);
        if (len > maxDelta && len > 0.0f) dv = dv * (maxDelta / len);
        a.vel += dv;
        if (Length(a.vel) > 1e-4f) a.pos += a.vel * dt;
        else a.vel = Vec3(0.0f);
        placed_[0][static_cast<size_t>(index)] = {a.pos.x, a.pos.z};
    });

    // 6. Contacts: overlapping neighbours push each other apart, a few rounds. Each round reads
    //    the positions the round before left in one buffer and writes the new ones to the other.
    //    7. After the last, the moves are made along the mesh surface.
    for (int round = 0; round < kContactRounds; ++round) {
        const std::vector<Placed>& from = placed_[static_cast<size_t>(round % 2)];
        std::vector<Placed>& to = placed_[static_cast<size_t>((round + 1) % 2)];
        const bool last = round == kContactRounds - 1;
        pass([&](int index, int worker) {
            CrowdAgent& a = agents_[static_cast<size_t>(index)];
            a.disp = Vec3(0.0f);
            float w = 0.0f;
            for (int k = 0; k < a.nneighbours; ++k) {
                const int j = a.neighbours[k];
                const Placed& o = from[static_cast<size_t>(j)];
                Vec3 diff(a.pos.x - o.x, 0.0f, a.pos.z - o.z);
                const float d2 = LenSqXZ(diff);
                const float r = a.params.radius + seen_[static_cast<size_t>(j)].radius;
                if (d2 > r * r) continue;
                const float d = std::sqrt(d2);
                float pen = r - d;
                if (d < 1e-4f) {
                    // On top of each other: step aside across the wanted way, the two opposite.
                    diff = index > j ? Vec3(-a.dvel.z, 0.0f, a.dvel.x) : Vec3(a.dvel.z, 0.0f, -a.dvel.x);
                    if (LenSqXZ(diff) < 1e-8f) diff = Vec3(index > j ? 1.0f : -1.0f, 0.0f, 0.0f);
                    pen = 0.01f;
                } else {
                    pen = (1.0f / d) * (pen * 0.5f) * kContactResolve;
                }
                a.disp += diff * pen;
                w += 1.0f;
            }
            if (w > 1e-4f) a.disp = a.disp * (1.0f / w);
            a.pos += a.disp;
            if (!last) {
                to[static_cast<size_t>(index)] = {a.pos.x, a.pos.z};
                return;
            }
            dtPathCorridor& c = *corridors_[static_cast<size_t>(index)];
            if (V(c.getPos()) == a.pos) return;
            if (c.movePosition(F(a.pos), WorkerAt(worker).query, filter_)) a.pos = V(c.getPos());
            else a.pos = V(c.getPos());
        });
    }
}

}  // namespace vx::navdetail
