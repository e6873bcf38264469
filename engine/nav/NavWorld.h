// Internal to engine/nav: the Detour mesh, the crowd and the build queue behind NavSystem.
// Holds Detour objects through forward declarations only.
#pragma once

#include "engine/nav/Nav.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavTileBuilder.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace vx {
class TerrainSystem;
}

namespace vx::navdetail {

// A build waiting for its turn or running on a worker.
struct BuildRequest {
    enum class Kind { Full, Window };
    Kind kind = Kind::Full;
    NavBuildSettings settings;
    Bounds box;  // Full: the new mesh's volume; Window: the rebuilt window
    // Deterministic mode: the result lands this many frames (PreUpdates) after the build starts,
    // awaited then if the worker is not done; otherwise as soon as it is done.
    int landAfterFrames = 1;
    std::chrono::steady_clock::time_point asked{};  // when the request was made
};

struct RunningBuild {
    BuildRequest request;
    navbuild::BuildJob job;
    uint64_t meshGeneration = 0;  // the mesh a window build was started for
    int64_t landFrame = 0;        // deterministic mode: the frame it lands in
    std::thread thread;
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    double workerSeconds = 0.0;  // written by the worker before `finished`
    std::vector<navbuild::TileData> result;
};

class NavWorld {
public:
    explicit NavWorld(NavSystem& system);
    ~NavWorld();

    // --- sources ---
    void AddSource(NavMeshSourceTag& tag);
    void RemoveSource(NavMeshSourceTag& tag);
    std::shared_ptr<navbuild::Geometry> CollectGeometry(const Bounds* area) const;

    // --- builds ---
    static bool ValidSettings(const NavBuildSettings& s);
    bool BuildNow(const BuildRequest& req);
    bool Enqueue(const BuildRequest& req);
    // Applies a finished build, then starts the next; `all` repeats until the queue is empty.
    // Deterministic: a build lands in its landing frame (waited for then), never before;
    // `force` waits for every build now.
    void PollBuilds(bool deterministicLanding, bool all, bool force = false);
    int64_t frame = 0;  // PreUpdates so far
    void CancelBuilds();
    void Clear();
    float Progress() const;
    NavSystem::BuildReport lastBuild;  // the last build applied

    // --- queries ---
    bool SamplePosition(Vec3 p, float maxDistance, NavMeshHit& hit) const;
    bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const;
    bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;

    // --- agents ---
    void AddAgent(NavMeshAgent& a);
    void RemoveAgent(NavMeshAgent& a);
    bool PlaceAgent(NavMeshAgent& a, Vec3 position, Vec3 velocity);
    void UnplaceAgent(NavMeshAgent& a);
    bool RequestTarget(NavMeshAgent& a);
    void PushParams(NavMeshAgent& a);
    Vec3 AgentVelocity(const NavMeshAgent& a) const;
    void SetAgentVelocity(NavMeshAgent& a, Vec3 v);
    float RemainingDistance(const NavMeshAgent& a) const;
    void SetAvoidanceQuality(int q);
    void StepAgents(float dt);
    // Standing agents (no destination, arrived, stopped or slower than a walk) are steered
    // cheaply: they only keep out of contact, with no avoidance, separation or path upkeep.
    static bool IsStanding(const NavMeshAgent& a);
    // The crowd's steering parameters of an agent.
    static CrowdParams MakeParams(const NavMeshAgent& a, int quality, bool standing);

    // state read by NavSystem
    NavSystem& system;
    NavBuildSettings settings;      // default settings
    bool deterministic = false;
    int avoidanceQuality = 0;
    // Every registered agent, in the order they joined.
    std::vector<NavMeshAgent*>& Agents() {
        if (agentHoles_) CloseAgentHoles(false);
        return agentList_;
    }
    std::vector<NavMeshSourceTag*> sources;
    std::deque<BuildRequest> queue;
    std::unique_ptr<RunningBuild> running;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<dtQueryFilter> filter;
    std::unique_ptr<Crowd> crowd;
    NavBuildSettings meshSettings;  // settings the current mesh was built with
    Vec3 meshOrigin{0.0f};
    uint64_t meshGeneration = 0;    // bumps whenever the mesh object is replaced
    uint64_t meshTilesVersion = 0;  // bumps whenever tiles change
    int polyBits = 10;
    int placedCount = 0;    // agents on the mesh at the last step
    int standingCount = 0;  // of which standing
    int stepInterval = 0;   // frames per crowd update; 0: automatic (EffectiveStepInterval)
    int framesSinceStep = 0;
    float pendingDt = 0.0f; // time not yet stepped by the crowd
    int EffectiveStepInterval() const;
    // The scene's terrains, when it has any (set by NavSystem before each step). Agents write
    // their objects at the terrain's height under them where that is within the climb height of
    // the mesh: the mesh follows the ground only to its voxel size, and on slopes it stands a
    // few tenths above it (the highest point of each cell).
    const TerrainSystem* ground = nullptr;

private:
    float GroundHeight(Vec3 p) const;
    // Closes the list up in order; onWorkers: the agents learn their new places on the workers
    // (only from outside a parallel pass).
    void CloseAgentHoles(bool onWorkers);
    void PrefetchAhead(const std::vector<NavMeshAgent*>& list, size_t i) const;
    std::vector<NavMeshAgent*> agentList_;  // may hold blanks (agentHoles_ of them) until read
    size_t agentHoles_ = 0;
    std::vector<uint8_t> doLater_;  // per listed agent: what a parallel pass left for this thread
    void StartNext();
    Bounds CollectArea(const BuildRequest& req) const;
    navbuild::BuildJob MakeJob(const BuildRequest& req, std::shared_ptr<const navbuild::Geometry> geo) const;
    void Apply(const BuildRequest& req, const navbuild::BuildJob& job, std::vector<navbuild::TileData>& tiles);
    bool CreateMesh(const NavBuildSettings& s, Vec3 origin, int expectedTiles);
    void DestroyMesh();
    void ResetCrowd();
    void ReplaceAll(const std::vector<Vec3>* keptVelocities = nullptr);
    void ReplaceIn(Vec3 mn, Vec3 mx);
    bool InsertTile(navbuild::TileData& tile);
};

}  // namespace vx::navdetail
