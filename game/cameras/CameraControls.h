#pragma once
// CameraControls: the strategy camera of deployment, sandbox and battle.
//
// - One finger (or the mouse, which acts as one touch) pans the camera; the world follows the
//   finger, and after release the camera glides on with a run-out speed that halves roughly
//   every 0.35 s.
// - Two fingers pinch, and the keys Q and E (or the mouse wheel) step, the field of view
//   within [8, 30] degrees.
// - In a campaign level the camera drifts back to its recorded height, depth and tilt, so a
//   pan there is essentially sideways; in a sandbox it keeps a fixed height above the terrain
//   and pans over the ground in X and Z.
// - SetSoldierTarget flies the camera towards a soldier for 1.2 s.
// - It counts how long fingers are held (the hub's _BuildPressTimer, read by the deployment
//   grid's paint gesture) and gives the hub's _CameraControll back after a long press.
// Nothing moves and no press is counted until LateStart, 0.2 s after the camera starts.
//
// Units: world units with Y up, degrees, screen pixels, dt = the scaled frame time.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace vx {
class Camera;
class Transform;
}  // namespace vx

class GameController;

class CameraControls : public vx::Behaviour {
    VX_OPERATIONS(CameraControls, vx::Behaviour, VX_OP(LateStart), VX_OP(SandboxCorrectHeight),
                  VX_OP(ExitTarget))
public:
    // ---- home view ------------------------------------------------------------------------
    vx::Vec3 _StartPosition{0.0f};     // recorded at LateStart: home height and depth
    vx::Vec3 _StartRotation{0.0f};     // recorded at LateStart: home tilt (Euler degrees)
    vx::Ref<vx::Camera> _Camera;       // whose field of view is zoomed (authored)

    // ---- panning --------------------------------------------------------------------------
    vx::Vec3 _mPosDelta{0.0f};         // this frame's finger movement, inverted; z = clamped x
    vx::Vec3 _TouchStart{0.0f};        // pointer position at the previous drag step, pixels
    vx::Vec3 _CheckDelta{0.0f};        // last movement sample (every 0.05 s) feeding the run-out
    float _DeltaTimer = 0.0f;          // seconds since that sample
    bool _TouchWork = false;           // one-finger panning is armed
    float _TouchTimer = 0.0f;          // seconds with fewer than two fingers (re-arming)
    float _Multiplier = 0.0f;          // run-out speed along the camera's right axis
    float _MultiplierZ = 0.0f;         // run-out speed along world Z (sandbox)

    // ---- flight to a soldier --------------------------------------------------------------
    vx::ObjectRef _TargetTransform;    // the soldier being flown to
    bool _HasTarget = false;           // flying to _TargetTransform
    bool _IsZooming = false;           // zoomed in: no return to the home view

    bool _Control = true;              // one-finger panning allowed (cleared while a finger
                                       // drags a group or a sandbox object)

    // ---- limits (authored) ----------------------------------------------------------------
    float _LeftStop = 100.0f;          // minimum X
    float _RightStop = 300.0f;         // maximum X
    float _FrontStop = -20.0f;         // minimum Z (sandbox)
    float _BackStop = 60.0f;           // maximum Z (sandbox)

    // ---- state ----------------------------------------------------------------------------
    bool _SetUp = false;               // set at LateStart; nothing moves before
    float _CorrectHeightTimer = 0.0f;  // seconds since the last terrain probe (sandbox)
    uint32_t _TerrainLayerMask = 0;    // the layer "Terrain" in a sandbox; empty in campaigns
    float _ActualDesiredY = 0.0f;      // height kept in the sandbox
    bool _LeftFps = false;             // re-enabled in a sandbox and pulling back

    // ---- tuning (the game's fixed numbers, named) -----------------------------------------
    static constexpr float kMinFov = 8.0f, kMaxFov = 30.0f;     // zoom bounds, degrees
    static constexpr float kHomeFov = 30.0f;                    // FOV of the home view
    static constexpr float kZoomingFov = 29.0f;                 // above it: not zooming
    static constexpr float kFlightFov = 60.0f;                  // FOV while flying to a soldier
    static constexpr float kKeyZoomStep = 2.0f;                 // Q / E, degrees per press
    static constexpr float kPinchFactor = 0.08f;                // degrees per pixel of pinch
    static constexpr float kPanFactorSide = 0.00066666666f;     // along the right axis, per FOV-pixel
    static constexpr float kPanFactorGround = 0.00073333335f;   // world X/Z, per FOV-pixel
    static constexpr float kPanClamp = 250.0f;                  // pixels per frame
    static constexpr float kSampleInterval = 0.05f;             // run-out sample period, s
    static constexpr float kRunOutGain = 1.3f;                  // sample -> run-out speed
    static constexpr float kRunOutFactor = 0.45f;               // run-out speed -> units/s
    static constexpr float kRunOutDecay = 2.0f;                 // per second
    static constexpr float kRunOutStop = 0.3f;                  // below it the glide ends
    static constexpr float kRearmDelay = 0.1f;                  // s after a pinch
    static constexpr float kLongPress = 0.55f;                  // s: paint gesture threshold
    static constexpr float kSetUpDelay = 0.2f;                  // s after start
    static constexpr float kFlightTime = 1.2f;                  // s of a flight to a soldier
    static constexpr float kHeightProbePeriod = 0.4f;           // s (sandbox)
    static constexpr float kProbeRise = 550.0f, kProbeLength = 1400.0f;
    static constexpr float kHeightAboveTerrain = 65.0f;         // sandbox camera height
    static constexpr float kPullBackDepth = 42.0f;              // sandbox pull-back in Z

    // ---- operations -----------------------------------------------------------------------
    // Records the home view and lets the camera move (0.2 s after start).
    void LateStart();
    // Sandbox: probes the terrain straight below and keeps 65 units above it.
    void SandboxCorrectHeight();
    // Sets the X range the camera may pan in (level set-up; campaign levels).
    void SetStop(float pLeftStop, float pRightStop);
    // Flies the camera towards a soldier for 1.2 s (a double press in strategy mode).
    void SetSoldierTarget(const vx::Transform* pTransform);
    void SetSoldierTarget(const vx::Transform& pTransform) { SetSoldierTarget(&pTransform); }
    // Ends the flight.
    void ExitTarget();

    // The zoomed camera's field of view; 30 without a camera.
    float GetFieldOfView() const;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void SetFieldOfView(float fov);
    // True in a sandbox scene (a sandbox controller or the mode manager's sandbox flag).
    bool IsSandbox() const;
    uint32_t SandboxTerrainMask() const;
    void UpdatePressTimer(GameController* hub, int fingers, float dt);
    void UpdateFlight(float dt);
    void UpdateHomeView(float dt);
    void UpdatePinch(int fingers);
    // One-finger pan while armed, else re-arming after a pinch.
    void UpdatePan(GameController* hub, int fingers, float dt);
    void UpdateRunOut(float dt);

    float localPressTimer_ = 0.0f;  // used when the scene has no hub
};
