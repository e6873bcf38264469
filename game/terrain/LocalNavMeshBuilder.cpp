/*
 * Builds the map's navigation mesh over one volume and then patches it as the ground changes. Full
 * builds go through UpdateNavMesh, which records the volume in _builtBounds; ground events go
 * through RebuildArea, which clips to that volume and refuses until _built is set. Update turns
 * the system's background state into progress events. The two subscription numbers use 0 for none,
 * so Subscribe and Unsubscribe can be called repeatedly.
 */
#include "game/terrain/LocalNavMeshBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"

#include <algorithm>
#include <cmath>

void LocalNavMeshBuilder::Start() {
    // An adopted mesh is the first one.
    _FirstNavmeshCreated = _built;
    if (!_built) Invoke("CreateNavmesh", kFirstBuildDelay);
}

bool LocalNavMeshBuilder::AdoptNavMesh(const vx::Bounds& bounds) {
    const vx::NavSystem* nav = GetScene().GetSystem<vx::NavSystem>();
    if (!nav || !nav->HasNavMesh()) return false;
    _builtBounds = _adoptedBounds = bounds;
    _built = _adopted = true;
    return true;
}

void LocalNavMeshBuilder::OnEnable() {
    Subscribe();
    // Before the first build the flag is clear, so enabling leaves that build to Start's delayed
    // call.
    if (_FirstNavmeshCreated) CreateNavmesh();
}

void LocalNavMeshBuilder::OnDisable() {
    Unsubscribe();
    if (vx::NavSystem* nav = GetScene().GetSystem<vx::NavSystem>()) nav->ClearNavMesh();
    // RebuildArea can also be called directly, so it has to learn that there is no mesh to patch.
    _built = false;
}

void LocalNavMeshBuilder::OnDestroy() { Unsubscribe(); }

void LocalNavMeshBuilder::CreateNavmesh() {
    if (!m_Tracked) m_Tracked = &GetGameObject();
    UpdateNavMesh(false);
    _FirstNavmeshCreated = true;
}

void LocalNavMeshBuilder::UpdateNavMesh(bool asyncUpdate) {
    vx::NavSystem& nav = GetScene().GetOrCreateSystem<vx::NavSystem>();
    const vx::Bounds bounds = QuantizedBounds();
    const bool ok = asyncUpdate ? nav.BuildNavMeshAsync(nav.GetBuildSettings(), bounds)
                                : nav.BuildNavMesh(nav.GetBuildSettings(), bounds);
    // A failed build keeps the volume recorded last, so later rebuilds still clip to that one.
    if (!ok) return;
    _builtBounds = bounds;
    _built = true;
}

vx::Vec3 LocalNavMeshBuilder::Quantize(vx::Vec3 v, vx::Vec3 quant) {
    // Floor, not truncation, keeps the steps even across zero: with a step of 8, 13 gives 8 and -3
    // gives -8. A step of zero or less passes the value through, which avoids a division by zero.
    const auto q = [](float x, float step) { return step > 0.0f ? step * std::floor(x / step) : x; };
    return {q(v.x, quant.x), q(v.y, quant.y), q(v.z, quant.z)};
}

vx::Bounds LocalNavMeshBuilder::QuantizedBounds() const {
    if (_adopted) return _adoptedBounds;
    const vx::GameObject* tracked = m_Tracked ? m_Tracked.Get() : &GetGameObject();
    const vx::Vec3 centre = Quantize(tracked->GetTransform().GetPosition(), m_Size * 0.1f);
    return vx::Bounds{centre, m_Size * 0.5f};
}

// ---- following the ground ------------------------------------------------------------------

void LocalNavMeshBuilder::SetRuntimeTerrain(Groundwright::RuntimeTerrain* runtimeTerrain) {
    Unsubscribe();
    _runtimeTerrain = runtimeTerrain;
    // A disabled builder only remembers the core; OnEnable subscribes to it later.
    if (IsActiveAndEnabled()) Subscribe();
}

void LocalNavMeshBuilder::Subscribe() {
    if (Groundwright::RuntimeTerrain* core = _runtimeTerrain.Get(); core && _groundSubscription == 0)
        _groundSubscription = core->OnGroundChanged.Subscribe([this](vx::Rect area) { RebuildArea(area); });
    if (_restoreSubscription == 0)
        _restoreSubscription = Groundwright::CommandHistory::OnRestored().Subscribe([this](const Groundwright::ICommand& c) {
            if (c.groundArea.width > 0.0f && c.groundArea.height > 0.0f) RebuildArea(c.groundArea);
        });
}

void LocalNavMeshBuilder::Unsubscribe() {
    // The core may have been destroyed first; then only the number needs resetting.
    if (_groundSubscription != 0)
        if (Groundwright::RuntimeTerrain* core = _runtimeTerrain.Get()) core->OnGroundChanged.Unsubscribe(_groundSubscription);
    _groundSubscription = 0;
    if (_restoreSubscription != 0) Groundwright::CommandHistory::OnRestored().Unsubscribe(_restoreSubscription);
    _restoreSubscription = 0;
}

bool LocalNavMeshBuilder::RebuildArea(vx::Rect area) {
    vx::NavSystem* nav = GetScene().GetSystem<vx::NavSystem>();
    if (!_built || !nav || !nav->HasNavMesh()) return false;
    // One sample beyond the rectangle: the slope of the edge samples changes with them.
    const vx::Vec3 lo = _builtBounds.Min(), hi = _builtBounds.Max();
    // A change that starts at x = 10 and is 4 wide asks for 9 to 15; if the volume ends at 12,
    // that becomes 9 to 12.
    const float x0 = std::max(area.x - 1.0f, lo.x), x1 = std::min(area.x + area.width + 1.0f, hi.x);
    const float z0 = std::max(area.y - 1.0f, lo.z), z1 = std::min(area.y + area.height + 1.0f, hi.z);
    if (x1 <= x0 || z1 <= z0) return false;
    const vx::Vec3 centre{(x0 + x1) * 0.5f, _builtBounds.center.y, (z0 + z1) * 0.5f};
    const vx::Vec3 half{(x1 - x0) * 0.5f, _builtBounds.extents.y, (z1 - z0) * 0.5f};
    if (!nav->RebuildWindowAsync(centre, half, kRebuildLandingFrames)) return false;
    _reporting = true;  // the landing is reported even if it comes before the next frame
    return true;
}

void LocalNavMeshBuilder::Update() {
    const bool rebuilding = IsRebuilding();
    if (rebuilding || _reporting) OnRebuildProgress.Raise(rebuilding ? BuildProgress() : 1.0f);
    // In the first frame after the work ends, rebuilding is false but _reporting is still true, so
    // 1 is raised once and then nothing.
    _reporting = rebuilding;
}

bool LocalNavMeshBuilder::IsRebuilding() const {
    const vx::NavSystem* nav = GetScene().GetSystem<vx::NavSystem>();
    return nav && nav->IsBuilding();
}

float LocalNavMeshBuilder::BuildProgress() const {
    const vx::NavSystem* nav = GetScene().GetSystem<vx::NavSystem>();
    return nav ? nav->GetBuildProgress() : 1.0f;
}
