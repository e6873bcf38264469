#pragma once
// FreeviewCamera: a lighter sibling of the strategy camera, for views that are watched rather
// than commanded (a battle behind the menu, a spectator's view). One finger pans it sideways
// with a gliding run-out; it keeps to a fixed X range of 100 to 300 and drifts back to its start
// height, depth and tilt; a pinch moves it along its view; it can fly briefly towards a soldier.
//
// Units: world units with Y up, degrees, screen pixels, dt = the scaled frame time.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace vx {
class Camera;
class Transform;
}  // namespace vx

class FreeviewCamera : public vx::Behaviour {
    VX_OPERATIONS(FreeviewCamera, vx::Behaviour, VX_OP(ExitTarget))
public:
    vx::Vec3 _StartPosition{0.0f};   // recorded when it starts: home height and depth
    vx::Vec3 _StartRotation{0.0f};   // recorded when it starts: home tilt (Euler degrees)
    vx::Ref<vx::Camera> _Camera;     // whose field of view changes (authored; else its own)
    vx::Vec3 _mPosDelta{0.0f};       // this frame's finger movement, inverted; z = clamped x
    vx::Vec3 _TouchStart{0.0f};      // pointer position at the previous drag step, pixels
    vx::Vec3 _CheckDelta{0.0f};      // last movement sample (every 0.1 s) feeding the run-out
    float _DeltaTimer = 0.0f;        // seconds since that sample
    bool _TouchWork = false;         // one-finger panning is armed
    float _TouchTimer = 0.0f;        // seconds with fewer than two fingers (re-arming)
    float _Multiplier = 0.0f;        // run-out speed along the camera's right axis
    vx::ObjectRef _TargetTransform;  // the soldier flown to
    bool _HasTarget = false;
    bool _IsZooming = false;         // zoomed by a pinch: the field of view is left alone

    // ---- tuning (the game's fixed numbers, named) -----------------------------------------
    static constexpr float kLeftStop = 100.0f, kRightStop = 300.0f;  // the X range
    static constexpr float kHomeFov = 30.0f, kFlightFov = 60.0f;
    static constexpr float kPanFactor = 0.0004f;      // along the right axis, per FOV-pixel
    static constexpr float kPanClamp = 250.0f;        // pixels per frame
    static constexpr float kSampleInterval = 0.1f;    // run-out sample period, s
    static constexpr float kRunOutFactor = 0.25f;     // run-out speed -> units/s
    static constexpr float kRunOutDecay = 2.0f;       // per second
    static constexpr float kRunOutStop = 0.3f;
    static constexpr float kRearmDelay = 0.08f;       // s after a pinch
    static constexpr float kFlightTime = 1.2f;        // s of a flight to a soldier
    static constexpr float kPinchFactor = 0.1f;       // units along the view per pixel of pinch

    // Flies towards the soldier for 1.2 s.
    void SetSoldierTarget(const vx::Transform* pTransform);
    void SetSoldierTarget(const vx::Transform& pTransform) { SetSoldierTarget(&pTransform); }
    // Ends the flight.
    void ExitTarget();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    float FieldOfView() const;
    void SetFieldOfView(float fov);
    void UpdateFlight(float dt);
    void UpdateHome(float dt);
    void UpdatePinch(int fingers);
    // One-finger pan while armed (true: straight to the run-out), else re-arming.
    void UpdatePan(int fingers, float dt);
    void UpdateRunOut(float dt);
};
