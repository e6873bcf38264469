#pragma once
// LongClickButton: the long press on a unit button. Held for 0.65 s it opens the unit's
// information box (which stops game time, so the timer stands still while the box is open;
// the box is asked for again each frame until the pointer is released).

#include "engine/core/Behaviour.h"

struct Ranks;

class LongClickButton : public vx::Behaviour {
    VX_OPERATIONS(LongClickButton, vx::Behaviour, VX_OP(Reset))

    bool _PointerDown = false;
    float _PointerDownTimer = 0.0f;    // seconds held
    float _RequiredHoldTime = 0.65f;   // seconds before the box opens
    const Ranks* _Ranks = nullptr;     // the button's unit type (set by LoadIcons)

    // Releases the press and clears the timer.
    void Reset();
    // Times the box has been asked for since the scene started (for tests and the tutorial).
    int GetOpenCount() const { return openCount_; }

    void Update() override;
    void OnPointerDown(const vx::PointerEvent& e) override;
    void OnPointerUp(const vx::PointerEvent& e) override;

private:
    int openCount_ = 0;
};
