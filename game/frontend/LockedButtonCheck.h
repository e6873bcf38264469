#pragma once
// LockedButtonCheck: the lock overlay over a unit type the side does not own yet. When it
// becomes active, and every 0.2 s from 0.05 s after its start, it looks the unit type up in the
// side's unit-unlock list (_UsUnitsUnlocked when _Faction is non-zero, else _UkUnitsUnlocked);
// once the entry is 1 the overlay object is destroyed. An inactive overlay is not checked (it
// may belong to the side not chosen now).

#include "engine/core/Behaviour.h"

#include <cstdint>

class LockedButtonCheck : public vx::Behaviour {
    VX_OPERATIONS(LockedButtonCheck, vx::Behaviour, VX_OP(CheckLocked))

    int32_t _ButtonIndex = 0;  // unit type index into the side's unit-unlock list

    static constexpr float kFirstCheck = 0.05f;  // seconds after the start
    static constexpr float kCheckPeriod = 0.2f;

    // Destroys the overlay when its unit type is owned.
    void CheckLocked();

    void OnEnable() override;
    void Start() override;
};
