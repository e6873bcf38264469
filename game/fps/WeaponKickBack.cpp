/*
 * Kick adds an offset to the holder's position, and Update shrinks whatever offset is left, so
 * quick kicks add up.
 */
#include "game/fps/WeaponKickBack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

vx::Vec3 WeaponKickBack::ParentPosition() const {
    const vx::Transform* parent = GetTransform().GetParent();
    return parent ? parent->GetPosition() : _Startposition;
}

void WeaponKickBack::Start() { _Startposition = ParentPosition(); }

void WeaponKickBack::Update() {
    _Startposition = ParentPosition();
    vx::Transform& t = GetTransform();
    const vx::Vec3 p = t.GetPosition();
    // A 0.02 s frame covers 0.1 of the remaining way; the clamp stops frames longer than 0.2 s
    // from overshooting.
    t.SetPosition(p + (_Startposition - p) * vx::Clamp01(kReturnRate * vx::Time::DeltaTime()));
}

void WeaponKickBack::Kick(bool melee) {
    const vx::Vec3 jolt = melee ? vx::Vec3(0.0f, _MeleeVertkickback, _MeleeKickback)
                                : vx::Vec3(0.0f, _Vertkickback, _Kickback);
    GetTransform().Translate(jolt, false);
}
