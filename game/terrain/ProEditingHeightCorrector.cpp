/*
 * Holds an object at a fixed height over ground that is being reshaped, using downward rays
 * against the Terrain layer. Start picks the probe interval and finds the layer and the agent;
 * Update first records the offset, then eases towards the last probed ground plus that offset.
 * Between probes the goal stays put, so the object moves smoothly with few rays.
 */
#include "game/terrain/ProEditingHeightCorrector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "game/core/SavedValues.h"

void ProEditingHeightCorrector::Start() {
    _ProEditingUpdate = vx::Random::Range(0.4f, 0.9f);
    _TerrainLayer = vx::Layers::GetMask({"Terrain"});
    _Nm = GetComponent<vx::NavMeshAgent>();
}

bool ProEditingHeightCorrector::Probe(float& ground) const {
    if (_TerrainLayer == 0) return false;
    const vx::Vec3 origin = GetTransform().GetPosition() + vx::Vec3(0.0f, kProbeRise, 0.0f);
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(origin, vx::Vec3s::Down, kProbeLength, _TerrainLayer, &hit)) return false;
    ground = hit.point.y;
    return true;
}

void ProEditingHeightCorrector::Update() {
    // 1. Nothing while the pro editing tools are off; the next time they are on starts afresh.
    if (!SavedValues::_IsProEditing) {
        _ProEditingInited = false;
        return;
    }
    const float dt = vx::Time::DeltaTime();
    _ProEditingTimer += dt;
    if (vx::NavMeshAgent* agent = _Nm.Get(); agent && agent->IsEnabled()) agent->SetEnabled(false);

    vx::Transform& t = GetTransform();
    float ground = 0.0f;
    // 2. The first probe records the height above the ground.
    if (!_ProEditingInited) {
        // Without ground below nothing is recorded, and the next frame tries again.
        if (!Probe(ground)) return;
        _ProAdditionalOffset = t.GetPosition().y - ground;
        _ProEditingYoffset = ground;
        _ProEditingDesiredY = ground;
        _ProEditingInited = true;
        return;
    }
    // 3. Ease towards that height over the ground; re-probe now and then.
    const vx::Vec3 p = t.GetPosition();
    const float goal = _ProEditingDesiredY + _ProAdditionalOffset;
    // The share covered grows with the frame time: 0.4 of the gap at 0.02 s, all of it from 0.05 s
    // on. The clamp stops a long frame from overshooting.
    t.SetPosition(vx::Vec3(p.x, p.y + (goal - p.y) * vx::Clamp01(20.0f * dt), p.z));
    if (_ProEditingTimer >= _ProEditingUpdate) {
        _ProEditingTimer = 0.0f;
        // The expression comes down to ground itself; a miss keeps the last known height.
        if (Probe(ground)) _ProEditingDesiredY = _ProEditingYoffset - (_ProEditingYoffset - ground);
    }
}
