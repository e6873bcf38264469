#pragma once
// EndReloadingKeyAnimation: on a ranged soldier's animated body. The end of its reload puts
// the soldier's order back to InFight.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class Soldier;
class SoldierCombat;

class EndReloadingKeyAnimation : public vx::Behaviour {
    VX_OPERATIONS(EndReloadingKeyAnimation, vx::Behaviour, VX_OP(ReloadingEndedAnimKey))
public:
    vx::Ref<SoldierCombat> _SoldierCombat;  // the soldier's order holder
    vx::Ref<Soldier> _Soldier;

    // Animation event at the end of the reload: the order becomes InFight when both are set.
    void ReloadingEndedAnimKey();
};
