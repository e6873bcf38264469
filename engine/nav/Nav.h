// Navigation: a tiled navigation mesh built at run time from tagged scene geometry, and agents
// that walk on it as one crowd with local avoidance.
//
// Index
//   NavMeshSourceTag  marks an object whose world triangles feed the mesh build
//   NavSystem         the scene's mesh, its builds (now, in the background, in a window) and the crowd
//   NavMeshAgent      a component that walks its object over the mesh
//   NavMesh           point, ray and path queries on the current scene's mesh
//
// Rules
// - Builds read the sources on the main thread when they start; background builds voxelise on a
//   worker thread and their tiles are swapped in at a later frame's PreUpdate, never mid-frame.
// - Agents move in PostUpdate with scaled time: a time scale of 0 freezes them.
// - Agents survive mesh replacement and window rebuilds: they are put back on the new mesh
//   at their object's position, keeping destination and velocity.
// - An agent enabled where there is no mesh yet waits off-mesh and is placed as soon as a mesh
//   under it appears (IsOnNavMesh() tells which).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SceneSystem.h"
#include "engine/nav/NavSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class dtNavMesh;

namespace vx {

class NavSystem;
namespace navdetail {
class NavWorld;
}

// Gives world-space triangles: fills `verts` and three indices into it per triangle. Always
// called with empty vectors, on the main thread, when a build starts.
using NavGeometryCollector = std::function<void(std::vector<Vec3>& verts, std::vector<uint32_t>& tris)>;

// ================================================================================================
// NavMeshSourceTag: while enabled, its object counts as walkable ground for every build.
// Geometry comes from the collector when one is set, otherwise from a terrain on the same object.
// ================================================================================================
class NavMeshSourceTag : public Behaviour {
public:
    void SetCollector(NavGeometryCollector collector) { collector_ = std::move(collector); }
    const NavGeometryCollector& GetCollector() const { return collector_; }
    // Appends this source's world triangles to the lists (indices point into the whole `verts`).
    void Collect(std::vector<Vec3>& verts, std::vector<uint32_t>& tris) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class navdetail::NavWorld;
    // Same, limited where cheap (terrains) to the x-z box `area` when given.
    void CollectIn(std::vector<Vec3>& verts, std::vector<uint32_t>& tris, const Bounds* area) const;
    NavGeometryCollector collector_;
    NavSystem* system_ = nullptr;  // the system it is registered with while enabled
};

// ================================================================================================
// NavSystem: the scene's navigation mesh and crowd. Created on demand by agents and tags
// (Scene::GetOrCreateSystem<NavSystem>()).
//
// - BuildNavMesh* replace the whole mesh with one covering `bounds` (walkable surface outside the
//   box is cut off); RebuildWindow* redo, with the mesh's own settings, the whole tiles touching
//   the window and keep the rest (a window outside the mesh extends it).
// - One background build runs at a time; further requests queue and start when it is applied.
// - In deterministic mode a background build is awaited at the next PreUpdate (a window build
//   may name a later frame), so results land on a fixed frame whatever the machine's speed.
// ================================================================================================
class NavSystem : public SceneSystem {
public:
    NavSystem();
    ~NavSystem() override;

    // --- building ----------------------------------------------------------------------------
    // Settings used by window rebuilds and by builds that are not given their own.
    void SetBuildSettings(const NavBuildSettings& settings);
    const NavBuildSettings& GetBuildSettings() const;
    // Builds a fresh mesh over `bounds` now (cost: Recast over every tile, ms to s). False when
    // the settings are invalid; an empty result (no walkable ground) is still a success.
    bool BuildNavMesh(const NavBuildSettings& settings, const Bounds& bounds);
    bool BuildNavMesh(const Bounds& bounds) { return BuildNavMesh(GetBuildSettings(), bounds); }
    // Same, on a worker thread; the old mesh stays in use until the new one is applied.
    bool BuildNavMeshAsync(const NavBuildSettings& settings, const Bounds& bounds);
    bool BuildNavMeshAsync(const Bounds& bounds) { return BuildNavMeshAsync(GetBuildSettings(), bounds); }
    // Rebuilds the tiles touching the box centre +- halfExtents from the current sources, now.
    bool RebuildWindow(Vec3 centre, Vec3 halfExtents);
    // Same, on a worker thread. In deterministic mode the tiles land exactly `landAfterFrames`
    // frames (>= 1) after the build starts, waited for then if the worker is not done: frames
    // before it never wait, so agents walk on while it runs, and the landing frame is the same
    // on every machine. Otherwise they land as soon as they are done.
    bool RebuildWindowAsync(Vec3 centre, Vec3 halfExtents, int landAfterFrames = 1);
    // Drops the mesh (agents go off-mesh) and any queued or running build.
    void ClearNavMesh();

    bool HasNavMesh() const;
    int GetTileCount() const;
    // A background build is running or queued.
    bool IsBuilding() const;
    // Fraction of the running background build's tiles done, 0..1; 1 when idle.
    float GetBuildProgress() const;
    void SetDeterministic(bool deterministic);
    bool IsDeterministic() const;
    // Finishes and applies every queued background build now (blocking).
    void CompleteBuilds();
    // The last build applied: how many tiles it made and the wall time from its request to its
    // landing (worker time plus the wait for the swap).
    struct BuildReport {
        int tiles = 0;
        double seconds = 0.0;
        double workerSeconds = 0.0;  // of which the build itself (the worker's time, or the whole build now)
        bool background = false;
        int64_t count = 0;  // builds applied since the system was made
    };
    const BuildReport& GetLastBuild() const;

    // --- queries (main thread) ---------------------------------------------------------------
    // Nearest mesh point within `maxDistance` of `position`.
    bool SamplePosition(Vec3 position, float maxDistance, NavMeshHit& hit) const;
    // Walks the mesh surface from `from` toward `to`; true and the stop point when an edge of
    // the mesh blocks the way, false when `to` is reached (hit.position then holds the end).
    bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const;
    // Path corners from `from` to `to` (ends included). False when either end is off the mesh;
    // a target that cannot be reached gives the path to the closest reachable point.
    bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The Detour mesh itself, for tools and benchmarks that run Detour's own components on it;
    // nullptr without a mesh. Valid until the mesh is replaced.
    dtNavMesh* GetDetourMesh() const;

    // --- crowd -------------------------------------------------------------------------------
    // Obstacle avoidance quality 0 (low, cheap, default) .. 3 (high): how many headings a walker
    // tries when its way meets another walker.
    void SetAvoidanceQuality(int quality);
    int GetAvoidanceQuality() const;
    // Agents enabled in this scene (on or off the mesh) and the current crowd capacity; the crowd
    // grows on demand.
    int GetAgentCount() const;
    int GetCrowdCapacity() const;
    // Frames per crowd update [0..2]. 1 steers every frame; 2 steers every second frame with the
    // summed time, and agents coast along their velocity in between (half the cost, positions
    // still written every frame; coarser steps let agents squeeze into each other). 0 (default)
    // is automatic: 1, or 2 for crowds of 3000 agents and more.
    void SetCrowdStepInterval(int frames);
    int GetCrowdStepInterval() const;
    // What the last crowd update cost (PostUpdate): wall seconds and agents it moved.
    struct CrowdStats {
        double seconds = 0.0;      // wall time of the last update
        double totalSeconds = 0.0; // summed over every update since the system was made
        int64_t updates = 0;
        int agents = 0;            // agents on the mesh in the last update
        int standing = 0;          // of which standing (steered only to keep out of contact)
    };
    const CrowdStats& GetCrowdStats() const { return crowdStats_; }

    // --- frame hooks -------------------------------------------------------------------------
    int GetOrder() const override { return 200; }
    void PreUpdate(float dt) override;
    void PostUpdate(float dt) override;
    void OnSceneLoaded() override;

private:
    friend class NavMeshAgent;
    friend class NavMeshSourceTag;
    std::unique_ptr<navdetail::NavWorld> world_;
    CrowdStats crowdStats_;
};

// ================================================================================================
// NavMeshAgent: walks its object over the mesh toward a destination, avoiding other agents.
// Position follows the mesh surface (y included); over a terrain whose height is within the
// climb height of the mesh, y is the terrain's own (the mesh follows the ground only to its
// voxel size). The object turns toward its movement at the angular speed, about the vertical
// axis only.
// ================================================================================================
class NavMeshAgent : public Behaviour {
public:
    // --- movement ----------------------------------------------------------------------------
    // Plans to `target` (snapped to the mesh nearby). False when the agent is not on the mesh
    // or the target is not near any mesh; the destination is kept either way.
    bool SetDestination(Vec3 target);
    Vec3 GetDestination() const { return destination_; }
    // Forgets the destination; the agent slows to a halt.
    void ResetPath();
    // A destination is being followed (also after arriving, until ResetPath).
    bool HasPath() const;
    // Distance left along the path, 0 without a path; an estimate while the path is partial.
    float GetRemainingDistance() const;
    Vec3 GetVelocity() const;
    // Overrides the current velocity (the agent accelerates back toward its path from there).
    void SetVelocity(Vec3 velocity);
    bool IsStopped() const { return stopped_; }
    // Stopped agents brake to a halt and keep their destination for when they resume.
    void SetStopped(bool stopped);
    // Moves the agent (and its object) to the mesh point nearest `position`; false when there is
    // none nearby (the agent is then off-mesh).
    bool Warp(Vec3 position);
    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

    // --- parameters --------------------------------------------------------------------------
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed);                 // top speed, units/s [>= 0]
    float GetAcceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);   // units/s^2 [>= 0]
    float GetAngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = std::max(0.0f, degreesPerSecond); }
    // 0..99 (default 50); lower is more important. Agents below 50 hold their course and leave
    // the avoiding to the others; higher numbers also push away from neighbours harder.
    int GetAvoidancePriority() const { return avoidancePriority_; }
    void SetAvoidancePriority(int priority);
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);               // units [> 0]
    float GetHeight() const { return height_; }
    void SetHeight(float height);               // units [> 0]
    float GetStoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float d) { stoppingDistance_ = std::max(0.0f, d); }
    // Whether the agent writes its position / yaw into its object each frame (default true).
    bool GetUpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool v) { updatePosition_ = v; }
    bool GetUpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool v) { updateRotation_ = v; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class navdetail::NavWorld;

    // parameters
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    int avoidancePriority_ = 50;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    // path state
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;  // a destination is set and being followed
    bool targetOnMesh_ = false;    // the destination was snapped to the mesh
    bool arrived_ = false;         // within stopping distance of the destination
    bool stopped_ = false;
    bool standing_ = false;        // steered as a standing agent (NavWorld::IsStanding)
    // crowd link (owned by the NavWorld)
    NavSystem* system_ = nullptr;
    int crowdIndex_ = -1;          // -1 = off the mesh
    int listIndex_ = -1;           // place in the world's agent list; -1 = not registered
    Vec3 velocity_{0.0f};          // the crowd's velocity for this agent, while velocityKnown_
    bool velocityKnown_ = false;
    Vec3 snappedTarget_{0.0f};     // destination snapped to the mesh
    Vec3 lastWritten_{0.0f};       // position last written into the object
    bool wroteOnce_ = false;
    uint64_t lastTryGeneration_ = ~uint64_t{0};  // mesh tiles version of the last failed placement
    Vec3 lastTryPosition_{0.0f};
};

// ================================================================================================
// NavMesh: queries on the current scene's mesh (Scene::Current()); false without one.
// ================================================================================================
namespace NavMesh {
bool SamplePosition(Vec3 position, float maxDistance, NavMeshHit& hit);
bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit);
bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
}  // namespace NavMesh

}  // namespace vx
