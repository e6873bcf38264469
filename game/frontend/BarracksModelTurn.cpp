#include "game/frontend/BarracksModelTurn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/ui/UiSystem.h"

void BarracksModelTurn::Start() { restYaw_ = GetTransform().GetEulerAngles().y; }

void BarracksModelTurn::Update() {
    const vx::InputState& input = vx::Input::State();
    // A press starts a drag where the pointer lands: a finger touching down (or a mouse that
    // moved while no button was held) jumps there, and that jump is no drag.
    const bool pressed = input.GetMouseButtonDown(0);
    if (pressed) dragging_ = !vx::UiSystem::IsPointerOverUI();
    if (!input.GetMouseButton(0)) dragging_ = false;

    const float dt = vx::Time::UnscaledDeltaTime();
    if (dragging_) {
        // Dragging to the right turns the model's front to the right, as a hand on it would.
        if (!pressed) turn_ = vx::WrapAngle360(turn_ - input.pointerDelta().x * _DegreesPerPixel);
        sinceDrag_ = 0.0f;
    } else {
        sinceDrag_ += dt;
        if (sinceDrag_ >= _ReturnDelay) turn_ = vx::MoveTowardsAngle(turn_, 0.0f, _ReturnSpeed * dt);
    }
    Apply();
}

void BarracksModelTurn::Apply() { GetTransform().SetRotation(vx::Euler(0.0f, restYaw_ + turn_, 0.0f)); }
