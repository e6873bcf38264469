#pragma once
// CutsceneFlight: a level's opening flight, the animation of a cutscene. Its object is the
// cutscene camera; it glides through the waypoints while looking along the look targets, fades
// the title in and out, and on its last frame ends the cutscene (TriggerPhase of _Cutscener).
// While it flies, the battle's own camera and screens stand aside (the strategy camera draws
// nothing and cannot be moved, the listed canvases are hidden); they come back when the flight
// object is deactivated - at its end or when the player skips it.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <vector>

namespace vx {
class Camera;
class Canvas;
class CanvasGroup;
}  // namespace vx
class Cutscener;

class CutsceneFlight : public vx::Behaviour {
public:
    std::vector<vx::Vec3> _Waypoints;    // camera positions, evenly spaced in time (at least 2)
    std::vector<vx::Vec3> _LookTargets;  // where the camera looks at each waypoint
    float _Duration = 9.0f;              // seconds of game time from first to last waypoint
    vx::Ref<Cutscener> _Cutscener;       // ended on the last frame
    vx::Ref<vx::CanvasGroup> _TitleGroup;  // the title; faded in, held and out
    float _TitleIn = 0.8f, _TitleOut = 7.5f;  // seconds: the title is full between these
    vx::Ref<vx::Camera> _StrategyCamera;   // stands aside while flying
    std::vector<vx::Ref<vx::Canvas>> _HiddenCanvases;

    static constexpr float kTitleFade = 0.6f;  // seconds of each title fade

    // Seconds flown so far.
    float GetTime() const { return time_; }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void Pose(float t);
    float time_ = 0.0f;
    bool ended_ = false;
    bool standingAside_ = false;
};
