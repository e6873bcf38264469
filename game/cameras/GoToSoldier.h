#pragma once
// GoToSoldier: its object trails one of the player's soldiers, chosen at random, from 8 units
// above and 8 behind (in world Z); when that soldier is gone it stays where it is until asked
// to choose again.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class Soldier;

class GoToSoldier : public vx::Behaviour {
    VX_OPERATIONS(GoToSoldier, vx::Behaviour, VX_OP(MoveToSoldier))
public:
    vx::Ref<Soldier> _Target;  // the soldier trailed

    static constexpr float kHeight = 8.0f, kBehind = 8.0f;  // world units
    static constexpr float kRate = 2.0f;                    // share of the way per second

    // Chooses one of the player's soldiers, each as likely; with none the target stays.
    void MoveToSoldier();

    void Start() override;
    void Update() override;
};
