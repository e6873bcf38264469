#pragma once
// CustomCharacterNavmesh: keeps the navigation mesh under its own object current, for a
// character that walks where the ground may change. When enabled it makes the mesh around it
// (a fresh mesh over its volume when the scene has none yet, otherwise the tiles of its volume);
// then every 1.5 s it rebuilds the tiles of the volume of m_Size around its position (snapped
// down to 0.1 * m_Size, so the volume stays put while it moves within one step).
//
// The scene has one tiled mesh: the window's tiles are part of it, built on a worker thread and
// swapped in as the map builder's rebuilds are (LocalNavMeshBuilder::kRebuildLandingFrames
// later), so the character's frame is not held up. Switching it off stops the rebuilds and leaves the mesh as it is (the map's
// builder owns the mesh as a whole).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

class CustomCharacterNavmesh : public vx::Behaviour {
public:
    vx::ObjectRef m_Tracked;               // kept for the scene's wiring; the volume centres on this object
    vx::Vec3 m_Size{80.0f, 20.0f, 80.0f};  // size of the window
    float _Timer = 0.0f;                   // seconds since the last build

    // Rebuilds the window now (false) or on a worker thread (true).
    void UpdateNavMesh(bool asyncUpdate);
    // m_Size around this object's position snapped down to 0.1 * m_Size.
    vx::Bounds QuantizedBounds() const;
    static vx::Vec3 Quantize(vx::Vec3 v, vx::Vec3 quant);

    void OnEnable() override;
    void Update() override;

    static constexpr float kRebuildPeriod = 1.5f;  // seconds between rebuilds
};
