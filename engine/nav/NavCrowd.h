// Internal to engine/nav: the crowd that steps the agents - our own steering on Detour's mesh,
// queries and path corridors. Holds Detour objects through forward declarations only.
//
// One step (Update) runs in passes over the agents; every pass writes only each agent's own
// state from what the pass before left, so a step gives the same result whatever the number of
// workers (engine/core/Parallel.h):
//   1. paths: new targets are followed along a path found from the agent's corridor (a target
//      on the corridor's last polygon only moves the corridor's end);
//   2. corners: the next corners of each walking agent's corridor, and now and then a shortcut
//      along a straight line of sight;
//   3. neighbours: the nearest few agents within each agent's query range, from a grid of cells
//      rebuilt every step;
//   4. steering: toward the next corners (slowing down at the end); walkers keep apart from
//      their neighbours and, when their way would meet a neighbour within the time horizon,
//      choose among a fixed fan of velocities the one that best trades the wanted velocity
//      against the time to contact;
//   5. integration within the acceleration limit;
//   6. contacts: overlapping agents are pushed apart, a few rounds;
//   7. the moves are made along the mesh surface by each agent's corridor.
// Standing agents (steer = false) take part in 3, 5, 6 and 7 only: they never drift unless
// someone touches them.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtPathCorridor;

namespace vx::navdetail {

struct CrowdParams {
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 3.5f;
    float maxAcceleration = 8.0f;
    float queryRange = 2.5f;        // neighbours within this are seen (kept apart, avoided)
    float separationWeight = 1.0f;  // how hard a walker pushes away from its neighbours
    bool steer = true;              // false: standing, only kept out of contact
    bool important = false;         // holds its course and leaves the avoiding to the others
    int quality = 0;                // 0..3: more headings are tried when the way meets a neighbour
};

enum class CrowdTarget : uint8_t {
    None,      // no target: brakes to a halt
    Valid,     // follows its corridor to the target
    Velocity,  // holds a requested velocity
    Failed,    // no path could be found
};

struct CrowdAgent {
    static constexpr int kMaxCorners = 4;
    static constexpr int kMaxNeighbours = 6;

    bool active = false;
    bool valid = false;  // on a polygon of the mesh
    CrowdParams params;
    CrowdTarget target = CrowdTarget::None;
    Vec3 pos{0.0f};      // on the mesh
    Vec3 vel{0.0f};      // actual velocity
    Vec3 dvel{0.0f};     // desired velocity (toward the corners)
    Vec3 nvel{0.0f};     // chosen velocity (after avoidance)
    Vec3 requestedVel{0.0f};
    // path
    uint32_t targetRef = 0;
    Vec3 targetPos{0.0f};
    bool replan = false;         // a new target waits for the next step
    bool truncated = false;      // the corridor stops short of the target for want of room
    int ncorners = 0;
    Vec3 corners[kMaxCorners];
    bool lastCornerIsEnd = false;  // the last corner is the end of the path
    // neighbours of this step, nearest first
    int neighbours[kMaxNeighbours];
    int nneighbours = 0;
    // contact resolution
    Vec3 disp{0.0f};
};

class Crowd {
public:
    Crowd();
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    bool Init(const dtNavMesh* mesh, const dtQueryFilter* filter);

    // Returns the agent's index (the lowest one free), -1 when the position has no polygon.
    int AddAgent(Vec3 pos, uint32_t polyRef, const CrowdParams& params);
    void RemoveAgent(int index);
    void SetParams(int index, const CrowdParams& params);
    void RequestTarget(int index, uint32_t polyRef, Vec3 pos);
    void RequestVelocity(int index, Vec3 velocity);
    void ResetTarget(int index);
    // Sets the actual and chosen velocity (as if the agent had been walking so).
    void SetVelocity(int index, Vec3 velocity);

    const CrowdAgent* GetAgent(int index) const {
        return index >= 0 && index < static_cast<int>(agents_.size()) ? &agents_[static_cast<size_t>(index)] : nullptr;
    }
    int Capacity() const { return static_cast<int>(agents_.size()); }

    // The mesh's tiles changed: corridors are checked and re-planned where they pass through
    // removed polygons; agents standing on removed polygons turn invalid.
    void MeshChanged() { meshChanged_ = true; }

    void Update(float dt);

private:
    struct Worker;
    // Per-worker query objects and scratch, made on the main thread before a pass needs them.
    void EnsureWorkers();
    Worker& WorkerAt(int worker) { return *workers_[static_cast<size_t>(worker)]; }
    void PlanPaths(const std::vector<int>& which);
    void CheckCorridors();
    void BuildGrid();
    // The grid cell of a coordinate, clamped to the grid.
    int GridColumn(float x) const;
    int GridRow(float z) const;
    void FindNeighbours(CrowdAgent& a, int self) const;
    // Toward the corners and apart from the neighbours (writes dvel), then around the walking
    // neighbours (writes nvel only).
    void Desire(CrowdAgent& a) const;
    void Steer(CrowdAgent& a) const;

    const dtNavMesh* mesh_ = nullptr;
    const dtQueryFilter* filter_ = nullptr;
    std::vector<CrowdAgent> agents_;
    std::vector<std::unique_ptr<dtPathCorridor>> corridors_;
    std::vector<int> free_;     // removed indices (a min-heap): the lowest is reused first, so that
                                // the same joins give the same indices whatever came before
    std::vector<int> order_;    // active agents of this step, by index
    std::vector<uint8_t> mark_; // by agent index: what a pass found, for the list made after it
    std::vector<std::unique_ptr<Worker>> workers_;
    // Neighbour grid over the agents' bounds: square cells of half the widest query range or more,
    // row after row; the agents counted into their cells, so that each cell is a run of
    // cellItems_ and a row of cells one run.
    struct GridItem {
        float x, y, z, halfHeight;
        int index;
    };
    float cell_ = 2.5f;
    float gridX_ = 0.0f, gridZ_ = 0.0f;  // the corner of cell (0, 0)
    int gridW_ = 1, gridH_ = 1;          // cells along x and z
    std::vector<GridItem> gridSource_;   // order_'s agents, their positions copied
    std::vector<float> gridRange_;       // their query ranges
    std::vector<uint32_t> gridCell_;     // their cells, then their places in cellItems_
    std::vector<uint32_t> cellStart_;    // gridW_ * gridH_ + 1 offsets into cellItems_
    std::vector<GridItem> cellItems_;    // positions copied, so that the search reads them in a row
    // What the passes read of an agent's neighbours, by agent index, in a row of its own:
    // filled with the grid at the step's start, the wanted velocity added when it is found.
    struct Seen {
        float x, z;    // position
        float vx, vz;  // velocity at the start of the step
        float dvx, dvz;  // wanted velocity of this step
        float radius;
        bool steer;
    };
    std::vector<Seen> seen_;
    // Positions between the contact rounds, by agent index: each round reads one, writes the other.
    struct Placed {
        float x, z;
    };
    std::vector<Placed> placed_[2];
    uint64_t step_ = 0;
    bool meshChanged_ = false;
};

}  // namespace vx::navdetail
