#pragma once
// WeaponKickBack: on the first-person weapon holder. A blow or a shot jolts the holder up and
// back along its own axes; every frame it returns towards its parent's position, so the
// jolt fades within a fraction of a second. The controller sets the four kick values from the
// weapon it takes up.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

class WeaponKickBack : public vx::Behaviour {
    VX_OPERATIONS(WeaponKickBack, vx::Behaviour, VX_OP_INT(Kick))
public:
    float _Kickback = -1.0f;          // along the holder's forward axis after a shot
    float _Vertkickback = 0.3f;       // up after a shot
    float _MeleeKickback = -1.0f;     // along forward after a blow
    float _MeleeVertkickback = 0.3f;  // up after a blow
    vx::Vec3 _Startposition{0.0f};    // the rest position: the parent's position

    static constexpr float kReturnRate = 5.0f;  // per second

    // Moves the holder by (0, vertical, back) along its own axes: the blow's values if
    // `melee`, else the shot's.
    void Kick(bool melee);

    void Start() override;
    void Update() override;

private:
    vx::Vec3 ParentPosition() const;
};
