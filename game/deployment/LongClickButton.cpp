#include "game/deployment/LongClickButton.h"

#include "engine/core/Time.h"
#include "game/core/GameController.h"
#include "game/core/HubServices.h"

#if __has_include("game/frontend/InfoController.h")
#include "game/frontend/InfoController.h"
#define VX_DEPLOY_INFO_BOX 1
#endif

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
    ++openCount_;
    GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return;
#ifdef VX_DEPLOY_INFO_BOX
    if (InfoController* info = hub->_InfoController.Get())
        if (_Ranks) info->LightBoxView(_Ranks);
#endif
    if (GameController::RefAlive(hub->_TutorialController)) hub::ReportTutorialStep(*hub, kTutorialInfoStep);
}
