/*
 * Picks a random entry of the hub's _Ally list at Start, then eases its object towards a point
 * above and behind that soldier each frame, leaving rotation alone.
 */
#include "game/cameras/GoToSoldier.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

void GoToSoldier::Start() { MoveToSoldier(); }

void GoToSoldier::MoveToSoldier() {
    GameController* hub = GameController::_I.Get();
    const FactionController* side = hub ? hub->_Ally.Get() : nullptr;
    // An empty list has no valid index to draw, so it returns first.
    if (!side || side->_FactionSoldiers.empty()) return;
    const int n = static_cast<int>(side->_FactionSoldiers.size());
    _Target = side->_FactionSoldiers[static_cast<size_t>(vx::Random::Range(0, n))];
}

void GoToSoldier::Update() {
    const Soldier* target = _Target.Get();
    if (!target) return;
    const vx::Vec3 t = target->GetPosition();
    vx::Transform& me = GetTransform();
    // At dt 0.02 each frame covers 0.04 of the remaining gap.
    me.SetPosition(vx::Lerp(me.GetPosition(), vx::Vec3(t.x, t.y + kHeight, t.z - kBehind), kRate * vx::Time::DeltaTime()));
}
