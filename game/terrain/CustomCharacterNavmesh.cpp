/*
 * Keeps a window of navigation mesh up to date around this object's position. Enabling it builds
 * the window at once, and Update asks for a background rebuild each time more than kRebuildPeriod
 * has passed.
 */
#include "game/terrain/CustomCharacterNavmesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/terrain/LocalNavMeshBuilder.h"

void CustomCharacterNavmesh::OnEnable() {
    if (!m_Tracked) m_Tracked = &GetGameObject();
    _Timer = 0.0f;
    UpdateNavMesh(false);
}

void CustomCharacterNavmesh::Update() {
    _Timer += vx::Time::DeltaTime();
    if (_Timer > kRebuildPeriod) {
        UpdateNavMesh(true);
        _Timer = 0.0f;
    }
}

void CustomCharacterNavmesh::UpdateNavMesh(bool asyncUpdate) {
    vx::NavSystem& nav = GetScene().GetOrCreateSystem<vx::NavSystem>();
    const vx::Bounds b = QuantizedBounds();
    // Without a mesh there is nothing to rebuild a window in, so a full build is made whatever
    // asyncUpdate says.
    if (!nav.HasNavMesh()) {
        nav.BuildNavMesh(nav.GetBuildSettings(), b);
        return;
    }
    if (asyncUpdate) {
        // One window at a time: a rebuild still under way is not asked for again.
        if (!nav.IsBuilding()) nav.RebuildWindowAsync(b.center, b.extents, LocalNavMeshBuilder::kRebuildLandingFrames);
    } else {
        nav.RebuildWindow(b.center, b.extents);
    }
}

vx::Vec3 CustomCharacterNavmesh::Quantize(vx::Vec3 v, vx::Vec3 quant) { return LocalNavMeshBuilder::Quantize(v, quant); }

vx::Bounds CustomCharacterNavmesh::QuantizedBounds() const {
    // The centre is quantized by a tenth of the window size, and the extents are half of it: a
    // size of 80 gives 8 and 40.
    return vx::Bounds{Quantize(GetTransform().GetPosition(), m_Size * 0.1f), m_Size * 0.5f};
}
