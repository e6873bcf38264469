/*
 * Accumulates frame time while the pointer is down and, past the hold time, asks for the
 * information box and reports the tutorial step. Releasing goes through Reset, so each press is
 * timed from zero.
 */
#include "game/deployment/LongClickButton.h"

#include "engine/core/Time.h"
#include "game/core/GameController.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/TutorialController.h"

namespace {
constexpr int kTutorialInfoStep = 4;
}

void LongClickButton::Reset() {
    _PointerDown = false;
    _PointerDownTimer = 0.0f;
}

void LongClickButton::OnPointerDown(const vx::PointerEvent&) { _PointerDown = true; }

void LongClickButton::OnPointerUp(const vx::PointerEvent&) { Reset(); }

void LongClickButton::Update() {
    if (!_PointerDown) return;
    _PointerDownTimer += vx::Time::DeltaTime();
    if (_PointerDownTimer < _RequiredHoldTime) return;
    // Counted before the hub lookup, so it rises even when no box can open.
    ++openCount_;
    GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return;
    if (InfoController* info = hub->_InfoController.Get(); info && _Ranks) info->LightBoxView(*_Ranks);
    TutorialController::Report(kTutorialInfoStep);
}
