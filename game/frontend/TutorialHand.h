#pragma once
// TutorialHand: one pointing hand of the tutorial - a hand picture that nudges towards what
// the player should press, and the caption saying what to do, which fades in each time the
// hand is shown. The hand's fingertip stands on top of a screen element it points at, or where
// the strategy camera shows a point of the battlefield (the deployment grid). The hand moves in real time, so it keeps
// pointing while an information box or the pause stops the game.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace vx {
class Camera;
class RectTransform;
}  // namespace vx
class CanvasGroupManager;

class TutorialHand : public vx::Behaviour {
public:
    vx::Ref<vx::RectTransform> _Pointer;     // the hand picture
    vx::Ref<CanvasGroupManager> _Caption;    // what to do
    vx::Vec2 _Nudge{0.0f, -30.0f};           // the hand's swing towards its target, canvas units
    float _NudgesPerSecond = 1.2f;
    vx::Ref<vx::RectTransform> _UiTarget;    // pointed at (its top edge) when set
    vx::ObjectRef _WorldTarget;              // followed on screen when set
    vx::Ref<vx::Camera> _Camera;             // the camera that shows _WorldTarget

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool captionShown_ = false;
    vx::Vec2 rest_{0.0f};     // the pointer's place without the nudge
    bool restTaken_ = false;
};
