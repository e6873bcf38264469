#pragma once
// ProEditingHeightCorrector: keeps a placed sandbox object, or a soldier of a sandbox scene,
// standing on the ground while the terrain is reshaped with the pro editing tools. It is added
// at run time (by Item in the sandbox and by the fighters in a sandbox scene) and does nothing
// while the pro editing flag (SavedValues::_IsProEditing) is clear.
//
// With the flag set: the first probe that finds the ground records the object's height above it;
// from then on the object eases towards that height over the ground below it (x and z stay),
// re-probing at its own random interval (0.4 to 0.9 s) so that the probes of many objects
// spread over time. Its navigation agent, when it has one, is kept off meanwhile.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class NavMeshAgent;
}

class ProEditingHeightCorrector : public vx::Behaviour {
public:
    float _ProEditingTimer = 5.0f;         // seconds since the last ground probe
    float _ProEditingUpdate = 0.5f;        // probe interval, seconds (random 0.4..0.9 at start)
    float _ProEditingYoffset = -10000.0f;  // ground height found by the first probe
    bool _ProEditingInited = false;        // the first probe has found the ground
    uint32_t _TerrainLayer = 0;            // what the probes hit: the layer "Terrain"
    float _ProEditingDesiredY = -10000.0f; // ground height the object moves towards
    float _ProAdditionalOffset = 0.0f;     // the object's height above the ground at the first probe
    vx::Ref<vx::NavMeshAgent> _Nm;         // the object's own agent, when it has one

    // Probes reach from 350 units above the object down 800 units.
    static constexpr float kProbeRise = 350.0f, kProbeLength = 800.0f;

    void Start() override;
    void Update() override;

private:
    // The ground height straight below the object; false when the probe hits nothing.
    bool Probe(float& ground) const;
};
