#include "game/frontend/LockedButtonCheck.h"

#include "engine/core/Scene.h"
#include "game/core/SavedValues.h"

void LockedButtonCheck::OnEnable() { CheckLocked(); }

void LockedButtonCheck::Start() { InvokeRepeating("CheckLocked", kFirstCheck, kCheckPeriod); }

void LockedButtonCheck::CheckLocked() {
    // An overlay out of sight is left alone: it may stand for the other side, whose list is
    // not the one in use now. It is checked again when it becomes active.
    if (!IsActiveAndEnabled()) return;
    const auto& unlocked = SavedValues::UnitsUnlocked();
    if (_ButtonIndex < 0 || static_cast<size_t>(_ButtonIndex) >= unlocked.size()) return;
    if (unlocked[static_cast<size_t>(_ButtonIndex)] == 1 && !GetGameObject().IsBeingDestroyed())
        GetScene().Destroy(&GetGameObject());
}
