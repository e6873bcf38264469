#pragma once
// CanvasGroupManager: fades a panel in and out. It starts hidden (alpha 0); ShowText makes it
// appear and DisappearText fade away, at _FadingSpeed alpha per second of game time.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace vx {
class CanvasGroup;
}

class CanvasGroupManager : public vx::Behaviour {
    VX_OPERATIONS(CanvasGroupManager, vx::Behaviour, VX_OP(ShowText), VX_OP(DisappearText))

    vx::Ref<vx::CanvasGroup> _CanvasGroup;  // the object's own when left empty
    float _FadingSpeed = 1.0f;              // alpha per second
    bool _Appear = false;

    void ShowText() { _Appear = true; }
    void DisappearText() { _Appear = false; }

    void Start() override;
    void Update() override;
};
