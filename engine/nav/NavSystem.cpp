/*
 * Forwards the public navigation calls to the one NavWorld the system owns, which holds the mesh,
 * the build queue and the crowd. A build becomes a BuildRequest that is either run within the call
 * or queued. PreUpdate advances the frame count and polls the queued builds, and PostUpdate steps
 * the agents afterwards. Source tags and agents join the world when enabled. Their setters keep
 * the value in the component and pass it on only while system_ is set. The free functions in
 * NavMesh ask the current scene's system and report failure when there is none.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <chrono>

#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"

namespace vx {

using navdetail::BuildRequest;

// ---------------------------------------------------------------------------------------------
// NavSystem
// ---------------------------------------------------------------------------------------------

NavSystem::NavSystem() : world_(std::make_unique<navdetail::NavWorld>(*this)) {}
NavSystem::~NavSystem() = default;

// Only stores the settings: the window rebuilds read them from here, while a full build is handed
// its own.
void NavSystem::SetBuildSettings(const NavBuildSettings& settings) { world_->settings = settings; }
const NavBuildSettings& NavSystem::GetBuildSettings() const { return world_->settings; }

namespace {
BuildRequest Request(BuildRequest::Kind kind, const NavBuildSettings& settings, const Bounds& box, int landAfterFrames) {
    BuildRequest r;
    r.kind = kind;
    r.settings = settings;
    r.box = box;
    r.landAfterFrames = landAfterFrames;
    // Stamped with the steady clock, so a change of the system time cannot distort a duration
    // measured from it.
    r.asked = std::chrono::steady_clock::now();
    return r;
}
}  // namespace

bool NavSystem::BuildNavMesh(const NavBuildSettings& settings, const Bounds& bounds) {
    return world_->BuildNow(Request(BuildRequest::Kind::Full, settings, bounds, 1));
}

bool NavSystem::BuildNavMeshAsync(const NavBuildSettings& settings, const Bounds& bounds) {
    return world_->Enqueue(Request(BuildRequest::Kind::Full, settings, bounds, 1));
}

// Half extents count by magnitude: (-5, 2, 5) asks for the same window as (5, 2, 5). The stored
// settings are used, so the new tiles keep to the cell and tile size set there.
bool NavSystem::RebuildWindow(Vec3 centre, Vec3 halfExtents) {
    return world_->BuildNow(
        Request(BuildRequest::Kind::Window, world_->settings, Bounds{centre, glm::abs(halfExtents)}, 1));
}

// A landing delay below one frame is raised to 1, the value the full builds use, so 0 and -3 both
// become 1.
bool NavSystem::RebuildWindowAsync(Vec3 centre, Vec3 halfExtents, int landAfterFrames) {
    return world_->Enqueue(Request(BuildRequest::Kind::Window, world_->settings, Bounds{centre, glm::abs(halfExtents)},
                                   std::max(1, landAfterFrames)));
}

const NavSystem::BuildReport& NavSystem::GetLastBuild() const { return world_->lastBuild; }

void NavSystem::ClearNavMesh() { world_->Clear(); }
bool NavSystem::HasNavMesh() const { return world_->mesh != nullptr; }

// getMaxTiles is the mesh's capacity, not its fill. A slot without a header holds no tile and is
// passed over, so the count costs a walk over the whole capacity.
int NavSystem::GetTileCount() const {
    if (!world_->mesh) return 0;
    const dtNavMesh* m = world_->mesh;
    int n = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) ++n;
    }
    return n;
}

// The queue counts as well as the running job, so this stays true between the end of one build and
// the start of the next one waiting.
bool NavSystem::IsBuilding() const { return world_->running || !world_->queue.empty(); }
float NavSystem::GetBuildProgress() const { return world_->Progress(); }
void NavSystem::SetDeterministic(bool deterministic) { world_->deterministic = deterministic; }
bool NavSystem::IsDeterministic() const { return world_->deterministic; }
void NavSystem::CompleteBuilds() { world_->PollBuilds(true, true, true); }

bool NavSystem::SamplePosition(Vec3 position, float maxDistance, NavMeshHit& hit) const {
    return world_->SamplePosition(position, maxDistance, hit);
}
bool NavSystem::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) const { return world_->Raycast(from, to, hit); }
bool NavSystem::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    return world_->CalculatePath(from, to, corners);
}

dtNavMesh* NavSystem::GetDetourMesh() const { return world_->mesh; }

void NavSystem::SetAvoidanceQuality(int quality) { world_->SetAvoidanceQuality(quality); }
int NavSystem::GetAvoidanceQuality() const { return world_->avoidanceQuality; }
int NavSystem::GetAgentCount() const { return static_cast<int>(world_->Agents().size()); }
// Counts crowd slots, including freed ones waiting for reuse, so it can differ from GetAgentCount.
// It is 0 while no crowd exists.
int NavSystem::GetCrowdCapacity() const { return world_->crowd ? world_->crowd->Capacity() : 0; }
// Clamped to 0..2: 5 is stored as 2 and -1 as 0.
void NavSystem::SetCrowdStepInterval(int frames) { world_->stepInterval = std::clamp(frames, 0, 2); }
int NavSystem::GetCrowdStepInterval() const { return world_->stepInterval; }

void NavSystem::PreUpdate(float) {
    // Deterministic runs take a background result in its landing frame, whatever the machine.
    ++world_->frame;
    // The frame count has already moved on, so the poll sees the number of the frame now starting.
    world_->PollBuilds(world_->deterministic, false);
}

void NavSystem::PostUpdate(float dt) {
    const auto start = std::chrono::steady_clock::now();
    // Looked up again each frame before the agents move, so a terrain system added or removed
    // since the last step leaves no stale pointer behind.
    world_->ground = GetScene().GetSystem<TerrainSystem>();
    world_->StepAgents(dt);
    crowdStats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The sum runs on beside the last step's time, so totalSeconds divided by updates gives the
    // mean cost of a step.
    crowdStats_.totalSeconds += crowdStats_.seconds;
    ++crowdStats_.updates;
    crowdStats_.agents = world_->placedCount;
    crowdStats_.standing = world_->standingCount;
}

void NavSystem::OnSceneLoaded() { world_->Clear(); }

// ---------------------------------------------------------------------------------------------
// NavMeshSourceTag
// ---------------------------------------------------------------------------------------------

void NavMeshSourceTag::Collect(std::vector<Vec3>& verts, std::vector<uint32_t>& tris) const {
    CollectIn(verts, tris, nullptr);
}

// Gathers into local arrays first, so the source can number its vertices from 0, then appends them
// to what other sources left. The area narrows only the terrain's triangles: a collector is not
// told of it and may return more.
void NavMeshSourceTag::CollectIn(std::vector<Vec3>& verts, std::vector<uint32_t>& tris, const Bounds* area) const {
    std::vector<Vec3> v;
    std::vector<uint32_t> t;
    // A collector replaces the terrain rather than adding to it. With neither, nothing is
    // appended.
    if (collector_) {
        collector_(v, t);
    } else {
        if (const Terrain* terrain = GetComponent<Terrain>()) {
            if (area) terrain->AppendWorldTriangles(v, t, area->Min(), area->Max());
            else terrain->AppendWorldTriangles(v, t);
        }
    }
    // Must be read before the vertices are inserted. With 100 vertices already there, the triangle
    // (0, 1, 2) becomes (100, 101, 102).
    const uint32_t base = static_cast<uint32_t>(verts.size());
    verts.insert(verts.end(), v.begin(), v.end());
    tris.reserve(tris.size() + t.size());
    for (uint32_t i : t) tris.push_back(i + base);
}

// Enabling creates the navigation system if the scene has none. Removal goes through system_ only,
// so tearing down a scene never creates one.
void NavMeshSourceTag::OnEnable() { GetScene().GetOrCreateSystem<NavSystem>().world_->AddSource(*this); }

void NavMeshSourceTag::OnDisable() {
    if (system_) system_->world_->RemoveSource(*this);
}

void NavMeshSourceTag::OnDestroy() {
    if (system_) system_->world_->RemoveSource(*this);
}

// ---------------------------------------------------------------------------------------------
// NavMeshAgent
// ---------------------------------------------------------------------------------------------

void NavMeshAgent::OnEnable() { GetScene().GetOrCreateSystem<NavSystem>().world_->AddAgent(*this); }

// The destination is dropped along with the crowd slot, so an agent enabled again starts without a
// target.
void NavMeshAgent::OnDisable() {
    hasDestination_ = false;
    arrived_ = false;
    if (system_) system_->world_->RemoveAgent(*this);
}

void NavMeshAgent::OnDestroy() {
    if (system_) system_->world_->RemoveAgent(*this);
}

// The target is remembered even without a system. False then means that nothing was requested, not
// that the target is unreachable.
bool NavMeshAgent::SetDestination(Vec3 target) {
    destination_ = target;
    hasDestination_ = true;
    if (!system_) return false;
    return system_->world_->RequestTarget(*this);
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    targetOnMesh_ = false;
    arrived_ = false;
    // A requested velocity of zero lets the crowd brake the agent within its acceleration limit
    // instead of halting it at once. A negative crowdIndex_ means the agent has no place in the
    // crowd.
    if (system_ && crowdIndex_ >= 0 && system_->world_->crowd) system_->world_->crowd->RequestVelocity(crowdIndex_, Vec3(0.0f));
}

bool NavMeshAgent::HasPath() const { return hasDestination_ && targetOnMesh_ && crowdIndex_ >= 0; }

// Without a system the answer is 0, which looks like arrival, so check HasPath before relying on
// it.
float NavMeshAgent::GetRemainingDistance() const {
    return system_ ? system_->world_->RemainingDistance(*this) : 0.0f;
}

Vec3 NavMeshAgent::GetVelocity() const { return system_ ? system_->world_->AgentVelocity(*this) : Vec3{0.0f}; }

void NavMeshAgent::SetVelocity(Vec3 velocity) {
    if (system_) system_->world_->SetAgentVelocity(*this, velocity);
}

void NavMeshAgent::SetStopped(bool stopped) {
    if (stopped_ == stopped) return;
    // Set before RequestTarget, which is handed the agent and not the new flag.
    stopped_ = stopped;
    if (!system_ || crowdIndex_ < 0) return;
    // With a destination, stopping and resuming both go through the target request. Without one,
    // only stopping needs a call: a resumed agent has nowhere to go.
    if (hasDestination_) {
        system_->world_->RequestTarget(*this);
    } else if (stopped && system_->world_->crowd) {
        system_->world_->crowd->RequestVelocity(crowdIndex_, Vec3(0.0f));
    }
}

// The position is taken over even when placing fails, but only a true result means that the agent
// stands in the crowd. A successful placement starts it with zero velocity and leaves the
// transform to PlaceAgent.
bool NavMeshAgent::Warp(Vec3 position) {
    if (!system_) {
        GetTransform().SetPosition(position);
        return false;
    }
    const bool placed = system_->world_->PlaceAgent(*this, position, Vec3{0.0f});
    if (!placed) GetTransform().SetPosition(position);
    return placed;
}

// Setting a parameter to the value it has is free (soldiers set their speeds every frame).
void NavMeshAgent::SetSpeed(float speed) {
    // Clamped before the comparison, so a repeated -2 on an agent of speed 0 counts as no change.
    speed = std::max(0.0f, speed);
    if (speed == speed_) return;
    speed_ = speed;
    if (system_) system_->world_->PushParams(*this);
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    acceleration = std::max(0.0f, acceleration);
    if (acceleration == acceleration_) return;
    acceleration_ = acceleration;
    if (system_) system_->world_->PushParams(*this);
}

void NavMeshAgent::SetAvoidancePriority(int priority) {
    // The range is 0..99: 150 is stored as 99, and asking for 150 again then costs nothing.
    priority = std::clamp(priority, 0, 99);
    if (priority == avoidancePriority_) return;
    avoidancePriority_ = priority;
    if (system_) system_->world_->PushParams(*this);
}

void NavMeshAgent::SetRadius(float radius) {
    // The floor of 0.01 keeps the radius positive: 0 and negative values become 0.01.
    radius_ = std::max(0.01f, radius);
    if (system_) system_->world_->PushParams(*this);
}

void NavMeshAgent::SetHeight(float height) {
    height_ = std::max(0.01f, height);
    if (system_) system_->world_->PushParams(*this);
}

// ---------------------------------------------------------------------------------------------
// NavMesh
// ---------------------------------------------------------------------------------------------

namespace NavMesh {

// Null without a current scene or when that scene has no navigation system. A query never creates
// one.
static NavSystem* CurrentSystem() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<NavSystem>() : nullptr;
}

bool SamplePosition(Vec3 position, float maxDistance, NavMeshHit& hit) {
    // Reset first, so a failed query leaves no result of an earlier one in the caller's record.
    hit = NavMeshHit{};
    NavSystem* n = CurrentSystem();
    return n && n->SamplePosition(position, maxDistance, hit);
}

bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) {
    hit = NavMeshHit{};
    NavSystem* n = CurrentSystem();
    return n && n->Raycast(from, to, hit);
}

bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    // Cleared before the lookup, so the caller's old corners are gone even when no system answers.
    corners.clear();
    NavSystem* n = CurrentSystem();
    return n && n->CalculatePath(from, to, corners);
}

}  // namespace NavMesh

}  // namespace vx
