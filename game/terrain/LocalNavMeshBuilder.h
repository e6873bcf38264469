#pragma once
// LocalNavMeshBuilder: the navigation mesh of a map. It builds the mesh once, 0.16 s after it
// starts, over a volume of m_Size around m_Tracked (its own object when none is set), and again
// at once each time it is re-enabled after that (switching it off drops the mesh).
//
// It also keeps the mesh on the ground while the ground is reshaped: when a stroke of the
// terrain editor ends (RuntimeTerrain::OnGroundChanged) or an undo or redo writes heights back
// (CommandHistory::OnRestored), only the mesh tiles under the changed rectangle are rebuilt, on
// a worker thread, and swapped in kRebuildLandingFrames frames later (in a deterministic scene
// exactly then, so a scripted run repeats; otherwise as soon as they are done); the old tiles
// serve until then, so soldiers keep walking, and agents on the swapped tiles are put back on
// the new surface. BuildProgress tells the interface how far the rebuild is.
//
// The build settings are the scene navigation system's (NavSystem::GetBuildSettings); the
// sources are every enabled NavMeshSourceTag of the scene, read by the system when a build
// starts. The scene has one mesh: switching the builder off clears it.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/terrain/TerrainEvent.h"

namespace Groundwright {
class ICommand;
class RuntimeTerrain;
}  // namespace Groundwright

class LocalNavMeshBuilder : public vx::Behaviour {
    VX_OPERATIONS(LocalNavMeshBuilder, vx::Behaviour, VX_OP(CreateNavmesh))

    vx::ObjectRef m_Tracked;                      // centres the volume; the builder's own object when none
    vx::Vec3 m_Size{80.0f, 20.0f, 80.0f};         // size of the build volume
    bool _FirstNavmeshCreated = false;

    // Builds a fresh mesh over QuantizedBounds() now.
    void CreateNavmesh();
    // Collects the sources and builds over QuantizedBounds(): now, or on a worker thread.
    void UpdateNavMesh(bool asyncUpdate);
    // The build volume: m_Size around the tracked position snapped down to 0.1 * m_Size (the
    // adopted volume once a mesh was adopted).
    vx::Bounds QuantizedBounds() const;
    static vx::Vec3 Quantize(vx::Vec3 v, vx::Vec3 quant);

    // --- following the ground ---------------------------------------------------------------
    // The editor core whose strokes the mesh follows (none: only undo and redo are followed).
    void SetRuntimeTerrain(Groundwright::RuntimeTerrain* runtimeTerrain);
    // Takes over the mesh the scene has just built over `bounds` (a map that builds its mesh as
    // it loads): no first build follows, and rebuilds are clipped to `bounds`. Called before the
    // builder starts; false without a mesh. Later builds (a re-enable) cover `bounds` too.
    bool AdoptNavMesh(const vx::Bounds& bounds);
    // Rebuilds, in the background, the mesh tiles under a world x-z rectangle whose heights
    // changed (clipped to the build volume). False without a mesh or when it misses the volume.
    bool RebuildArea(vx::Rect area);
    // A background rebuild is running or waiting.
    bool IsRebuilding() const;
    // 0..1 through the running background work; 1 when there is none.
    float BuildProgress() const;
    // For the interface: raised each frame while a background rebuild runs or waits, with
    // BuildProgress(), and once with 1 in the frame it has landed.
    Groundwright::TerrainEvent<float> OnRebuildProgress;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Delay of the first build after the start, scaled seconds.
    static constexpr float kFirstBuildDelay = 0.16f;
    // Frames from the start of a background rebuild to its landing in a deterministic scene
    // (0.25 s at 60 frames a second): room for the worker, so no frame waits for it.
    static constexpr int kRebuildLandingFrames = 15;

private:
    void Subscribe();
    void Unsubscribe();
    vx::Ref<Groundwright::RuntimeTerrain> _runtimeTerrain;
    int _groundSubscription = 0;
    int _restoreSubscription = 0;
    vx::Bounds _builtBounds;  // volume of the current mesh
    vx::Bounds _adoptedBounds;
    bool _adopted = false;    // the volume is the adopted one, not the tracked one
    bool _built = false;
    bool _reporting = false;  // a rebuild was asked for or under way at the last report
};
