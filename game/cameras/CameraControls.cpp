/*
 * Moves the battle camera by touch, mouse and keys, zooming through the field of view rather than
 * by distance. Start schedules LateStart, which records the home pose; until that has run, Update
 * and LateUpdate do nothing. Update then either flies to a chosen soldier or eases towards home,
 * reads pinch and pan, and lets a finished pan run out, while LateUpdate holds the result between
 * the stops. The steps share a few flags: _HasTarget gives the frame to the flight, _IsZooming
 * holds back the pull towards home, and _TouchWork says whether a finger may pan. The hub's
 * _CameraControll switches flight, home view and gestures off together.
 */
#include "game/cameras/CameraControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/frontend/TutorialController.h"

#include <algorithm>

namespace {

// May be null; the callers here test it, and without a hub the camera still works with campaign
// behaviour.
GameController* Hub() { return GameController::_I.Get(); }

// Fingers on the screen this frame (a finger lifted this frame no longer counts). The mouse's
// primary button counts as one finger (the camera turns that on at start).
bool Touching(const vx::Touch& t) { return t.phase != vx::TouchPhase::Ended && t.phase != vx::TouchPhase::Canceled; }

int FingerCount() {
    int n = 0;
    for (const vx::Touch& t : vx::Input::State().touches()) n += Touching(t) ? 1 : 0;
    return n;
}

// The first two fingers on the screen; call with exactly two down.
void TwoFingers(const vx::Touch*& a, const vx::Touch*& b) {
    // The first touch found fills a, the second fills b. With fewer than two, b stays null, which
    // UpdatePinch tests. Both point into the touch list, so they must not be kept beyond the
    // frame.
    a = b = nullptr;
    for (const vx::Touch& t : vx::Input::State().touches()) {
        if (!Touching(t)) continue;
        (a ? b : a) = &t;
        if (b) return;
    }
}

vx::Vec3 PointerPosition() { return vx::Input::mousePosition(); }

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void CameraControls::Start() {
    vx::Input::SetMultiTouchEnabled(true);
    vx::Input::SetMouseSimulatesTouch(true);
    // A camera already assigned is kept; otherwise the one on this object is used.
    if (_Camera.GetId().IsNull())
        if (vx::Camera* c = GetComponent<vx::Camera>()) _Camera = c;
    // Worked out again in LateStart and OnEnable, because IsSandbox depends on the hub and the
    // mode manager and its answer can change.
    if (IsSandbox()) _TerrainLayerMask = SandboxTerrainMask();
    Invoke("LateStart", kSetUpDelay);
}

void CameraControls::LateStart() {
    vx::Transform& t = GetTransform();
    // Whatever pose the camera has at this moment becomes home: UpdateHomeView eases back to this
    // rotation and, in the campaign, to this height and depth.
    _StartPosition = t.GetPosition();
    _StartRotation = t.GetEulerAngles();
    _SetUp = true;
    _ActualDesiredY = _StartPosition.y;
    if (IsSandbox()) _TerrainLayerMask = SandboxTerrainMask();
}

void CameraControls::OnEnable() {
    // The current height is the fallback target, so the camera stays level if the probe below hits
    // nothing.
    _ActualDesiredY = GetTransform().GetPosition().y;
    SavedValues::_IsProEditing = false;
    if (IsSandbox()) {
        // Starts the pull-back in UpdateHomeView and suspends the stops in LateUpdate until the
        // camera has regained its height.
        _LeftFps = true;
        _TerrainLayerMask = SandboxTerrainMask();
        SandboxCorrectHeight();
    }
}

// Casts straight down from a point above the camera, so ground slightly higher than the camera is
// still found. This sets just the target height; Update eases the camera towards it. A miss keeps
// the previous target.
void CameraControls::SandboxCorrectHeight() {
    if (_TerrainLayerMask == 0) return;
    const vx::Vec3 origin = GetTransform().GetPosition() + vx::Vec3(0.0f, kProbeRise, 0.0f);
    vx::RaycastHit hit;
    if (vx::Physics::Raycast(origin, vx::Vec3s::Down, kProbeLength, _TerrainLayerMask, &hit))
        _ActualDesiredY = hit.point.y + kHeightAboveTerrain;
}

// Sets the X range alone; the front and back stops are separate.
void CameraControls::SetStop(float pLeftStop, float pRightStop) {
    _LeftStop = pLeftStop;
    _RightStop = pRightStop;
}

// Starts a flight that ExitTarget ends after kFlightTime. A null transform stores an empty
// reference, and the next UpdateFlight then drops the target.
void CameraControls::SetSoldierTarget(const vx::Transform* pTransform) {
    _TargetTransform = pTransform ? pTransform->GetGameObject().GetRef() : vx::ObjectRef();
    _HasTarget = true;
    Invoke("ExitTarget", kFlightTime);
}

void CameraControls::ExitTarget() {
    _TargetTransform = vx::ObjectRef();
    _HasTarget = false;
    // With the flag clear, UpdateHomeView widens the view back to kHomeFov after the flight.
    _IsZooming = false;
}

// ---- helpers ----------------------------------------------------------------------------------

float CameraControls::GetFieldOfView() const {
    const vx::Camera* c = _Camera.Get();
    // Without a camera the home value keeps the zoom arithmetic valid, and SetFieldOfView does
    // nothing.
    return c ? c->fieldOfView : kHomeFov;
}

void CameraControls::SetFieldOfView(float fov) {
    if (vx::Camera* c = _Camera.Get()) c->fieldOfView = fov;
}

// Same rule as WinLossChecker::IsSandbox: the scene or the mode manager's flag decides.
bool CameraControls::IsSandbox() const {
    GameController* hub = Hub();
    if (!hub) return false;
    if (hub->IsSandboxScene()) return true;
    const ModeManager* modes = hub->_ModeManager.Get();
    return modes && modes->_Sandbox;
}

uint32_t CameraControls::SandboxTerrainMask() const { return vx::Layers::GetMask({"Terrain"}); }

// ---- per frame --------------------------------------------------------------------------------

void CameraControls::Update() {
    if (!_SetUp) return;
    const float dt = vx::Time::DeltaTime();
    GameController* hub = Hub();
    const int fingers = FingerCount();
    vx::Transform& t = GetTransform();

    // 1. Sandbox height: probe the terrain now and then and keep the camera above it.
    if (IsSandbox()) {
        // The raycast runs once per kHeightProbePeriod, while the easing below runs each frame
        // towards the last height found.
        _CorrectHeightTimer += dt;
        if (_CorrectHeightTimer > kHeightProbePeriod) {
            SandboxCorrectHeight();
            _CorrectHeightTimer = 0.0f;
        }
        // A flight sets its own height, so this easing would pull against it. At dt 0.02 the
        // factor is 0.04, which closes 4% of the gap per frame.
        if (!_HasTarget) {
            const vx::Vec3 p = t.GetPosition();
            t.SetPosition(vx::Lerp(p, vx::Vec3(p.x, _ActualDesiredY, p.z), 2.0f * dt));
        }
    }

    // 2. Long-press timer of the deployment paint gesture.
    UpdatePressTimer(hub, fingers, dt);

    // 3. Keyboard zoom; on desktops a notch of the mouse wheel acts as a key press.
    const float wheel = vx::Input::mouseScrollDelta().y;
    const bool zoomIn = vx::Input::GetKeyDown(vx::Key::Q) || wheel > 0.0f;
    const bool zoomOut = vx::Input::GetKeyDown(vx::Key::E) || wheel < 0.0f;
    // Both directions in one frame cancel out, as one step is subtracted and one added.
    if (zoomIn || zoomOut) {
        float fov = GetFieldOfView();
        if (zoomIn) fov -= kKeyZoomStep;
        if (zoomOut) fov += kKeyZoomStep;
        SetFieldOfView(vx::Clamp(fov, kMinFov, kMaxFov));
        // Cleared again just below if the view is still wider than kZoomingFov, so a small zoom
        // step drifts back home.
        _IsZooming = true;
    }

    // 4. Zoomed out far enough: the home view takes over again.
    if (GetFieldOfView() > kZoomingFov) _IsZooming = false;
    if (hub && GetFieldOfView() < kZoomingFov) TutorialController::Report(2);

    // 5. Paused, or another screen has the finger.
    if (vx::Time::TimeScale() == 0.0f) return;
    // Without a hub there is no switch and the camera stays movable.
    if (hub && !hub->_CameraControll) return;

    // 6. Flying to a soldier.
    if (_HasTarget) {
        // The flight takes the whole frame, so home view, pinch, pan and run-out do not compete
        // with it.
        UpdateFlight(dt);
        return;
    }

    // 7. - 11.
    UpdateHomeView(dt);
    UpdatePinch(fingers);
    UpdatePan(hub, fingers, dt);
    UpdateRunOut(dt);
}

// Runs before the _CameraControll test in Update, since it can give that control back; behind the
// test it would not be reached while control is off. The time is kept in the hub when there is
// one, otherwise locally.
void CameraControls::UpdatePressTimer(GameController* hub, int fingers, float dt) {
    float& timer = hub ? hub->_BuildPressTimer : localPressTimer_;
    if (fingers > 0) {
        timer += dt;
        return;
    }
    // The finger is lifted: a long press ends the deployment paint gesture.
    if (hub && timer >= kLongPress && !hub->_CameraControll && !IsSandbox()) hub->_CameraControll = true;
    // Reset after the long-press test, which needs the full time the finger was down.
    timer = 0.0f;
}

void CameraControls::UpdateFlight(float dt) {
    const vx::GameObject* target = _TargetTransform.Get();
    // A target that no longer exists ends the flight at once, without waiting for ExitTarget.
    if (!target) {
        _HasTarget = false;
        return;
    }
    vx::Transform& me = GetTransform();
    const vx::Vec3 goal = target->GetTransform().GetPosition();
    const vx::Vec3 p = me.GetPosition();
    const float fov = GetFieldOfView();
    SetFieldOfView(fov + (kFlightFov - fov) * vx::Clamp01(2.0f * dt));
    const vx::Vec3 look = goal - p;
    // Skipped when the camera is practically on the target, because a zero-length vector gives no
    // direction to look in.
    if (vx::LengthSq(look) > 1e-8f) me.SetRotation(vx::Nlerp(me.GetRotation(), vx::LookRotation(look), 0.4f * dt));
    // Heads for a point 4 units above the target while looking at the target itself. At dt 0.02 it
    // covers 6% of the way; the clamp prevents overshoot once dt exceeds a third of a second.
    me.SetPosition(p + vx::Clamp01(3.0f * dt) * (vx::Vec3(goal.x, goal.y + 4.0f, goal.z) - p));
}

void CameraControls::UpdateHomeView(float dt) {
    vx::Transform& me = GetTransform();
    const vx::Quat home = vx::Euler(_StartRotation.x, _StartRotation.y, _StartRotation.z);
    // While zoomed in, the rotation alone returns home; field of view and position stay where the
    // player put them.
    if (_IsZooming) {
        me.SetRotation(vx::Nlerp(me.GetRotation(), home, 2.0f * dt));
        return;
    }
    const float fov = GetFieldOfView();
    SetFieldOfView(fov + (kHomeFov - fov) * vx::Clamp01(dt));
    me.SetRotation(vx::Nlerp(me.GetRotation(), home, 2.0f * dt));
    const vx::Vec3 p = me.GetPosition();
    if (!IsSandbox()) {
        // Campaign: only X stays where the player panned it.
        me.SetPosition(vx::Lerp(p, vx::Vec3(p.x, _StartPosition.y, _StartPosition.z), 2.0f * dt));
    } else if (_LeftFps) {
        // The goal is set from the current position each frame, so this moves back along Z at a
        // steady rate instead of slowing down. The height comes from the easing in Update.
        me.SetPosition(vx::Lerp(p, vx::Vec3(p.x, p.y, p.z - kPullBackDepth), 2.0f * dt));
        // With a desired height of 30, the pull-back ends once the camera is above 23.
        if (me.GetPosition().y > _ActualDesiredY - 7.0f) _LeftFps = false;
    }
}

void CameraControls::UpdatePinch(int fingers) {
    if (fingers != 2) return;
    // Cancels the run-out of an earlier pan, which would otherwise slide the view during the
    // pinch.
    _Multiplier = 0.0f;
    _MultiplierZ = 0.0f;
    _mPosDelta.z = 0.0f;
    const vx::Touch *a = nullptr, *b = nullptr;
    TwoFingers(a, b);
    if (!a || !b) return;
    // Last frame's finger distance is rebuilt from the deltas. Fingers spreading from 200 to 260
    // give d0 - d1 = -60, which narrows the view for a positive kPinchFactor.
    const float d0 = vx::Distance(a->position - a->deltaPosition, b->position - b->deltaPosition);
    const float d1 = vx::Distance(a->position, b->position);
    SetFieldOfView(vx::Clamp(GetFieldOfView() + (d0 - d1) * kPinchFactor, kMinFov, kMaxFov));
    _IsZooming = true;
}

// Panning is armed while _TouchWork is set. A second finger disarms it; it is armed again once no
// finger is down, or when a single finger has stayed for longer than kRearmDelay. This keeps the
// finger left over from a pinch from dragging the camera straight away.
void CameraControls::UpdatePan(GameController* hub, int fingers, float dt) {
    _DeltaTimer += dt;
    if (_TouchWork) {
        if (!_Control) return;  // a group or an object is being dragged: run-out only
        if (fingers == 1) {
            const vx::Vec3 pointer = PointerPosition();
            if (vx::Input::GetMouseButtonDown(0)) {
                // Starting at the pointer makes the first delta zero, so a new touch does not
                // jump.
                _TouchStart = pointer;
                _Multiplier = 0.0f;
                _MultiplierZ = 0.0f;
            }
            if (vx::Input::GetMouseButton(0)) {
                _Multiplier = 0.0f;
                _MultiplierZ = 0.0f;
                // Negated so that the camera moves against the finger: 12 to the right gives -12.
                _mPosDelta = -(pointer - _TouchStart);
                // The run-out speed uses the last sample, not each frame's delta, so it does not
                // drop to zero the moment the finger rests.
                if (_DeltaTimer > kSampleInterval) {
                    _CheckDelta = _mPosDelta;
                    _DeltaTimer = 0.0f;
                }
                _Multiplier = kRunOutGain * _CheckDelta.x;
                _MultiplierZ = kRunOutGain * _CheckDelta.y;
                // The z slot holds the clamped sideways movement; x keeps the raw value for the
                // test below. The y value is clamped in place and drives world Z.
                _mPosDelta.z = vx::Clamp(_mPosDelta.x, -kPanClamp, kPanClamp);
                _mPosDelta.y = vx::Clamp(_mPosDelta.y, -kPanClamp, kPanClamp);
                if (hub && (_mPosDelta.x != 0.0f || _mPosDelta.y != 0.0f)) TutorialController::Report(1);

                vx::Transform& me = GetTransform();
                const float fov = GetFieldOfView();
                // Zoomed in or in the sandbox, the pan covers X and Z; otherwise it goes sideways
                // only. Scaling by the field of view halves the movement for the same drag at 30
                // compared with 60.
                if (fov < 20.0f || IsSandbox()) {
                    const float k = fov * kPanFactorGround;
                    me.Translate(vx::Vec3(k * _mPosDelta.z, 0.0f, k * _mPosDelta.y), true);
                } else {
                    me.Translate(me.GetRight() * (fov * kPanFactorSide * _mPosDelta.z), true);
                }
            }
            // Moving the start along makes the next delta cover one frame instead of the whole
            // drag.
            _TouchStart = pointer;
            _mPosDelta = vx::Vec3(0.0f);
        }
        if (fingers >= 2) {
            _TouchWork = false;
        } else {
            return;  // armed: straight to the run-out
        }
    }

    // Re-arming after a pinch.
    if (fingers == 0) {
        _TouchWork = true;
        _TouchTimer = 0.0f;
    } else if (fingers < 2) {
        _TouchTimer += dt;
        if (_TouchTimer > kRearmDelay) {
            // Restarts from the present pointer position, so movement made during the wait does
            // not arrive as one jump.
            _TouchStart = PointerPosition();
            _Multiplier = 0.0f;
            _MultiplierZ = 0.0f;
            _mPosDelta.z = 0.0f;
            _TouchTimer = 0.0f;
            _TouchWork = true;
        }
    } else {
        // A second finger restarts the wait from zero.
        _TouchTimer = 0.0f;
    }
}

void CameraControls::UpdateRunOut(float dt) {
    // Limits the speed before use, so a fast flick cannot throw the camera further than kPanClamp
    // allows.
    _Multiplier = vx::Clamp(_Multiplier, -kPanClamp, kPanClamp);
    _MultiplierZ = vx::Clamp(_MultiplierZ, -kPanClamp, kPanClamp);
    vx::Transform& me = GetTransform();
    if (_Multiplier != 0.0f) {
        me.Translate(me.GetRight() * (_Multiplier * kRunOutFactor * dt), true);
        // The decay is proportional to the remaining speed and would fade out very slowly, so the
        // next line cuts it to zero inside kRunOutStop.
        _Multiplier += _Multiplier * -kRunOutDecay * dt;
        if (_Multiplier > -kRunOutStop && _Multiplier < kRunOutStop) _Multiplier = 0.0f;
    }
    // Depth runs out in the sandbox alone; the campaign carries on sideways.
    if (IsSandbox() && _MultiplierZ != 0.0f) {
        me.Translate(vx::Vec3(0.0f, 0.0f, _MultiplierZ * kRunOutFactor * dt), true);
        _MultiplierZ += _MultiplierZ * -kRunOutDecay * dt;
        if (_MultiplierZ > -kRunOutStop && _MultiplierZ < kRunOutStop) _MultiplierZ = 0.0f;
    }
}

// ---- limits -----------------------------------------------------------------------------------

void CameraControls::LateUpdate() {
    if (!_SetUp) return;
    vx::Transform& me = GetTransform();
    vx::Vec3 p = me.GetPosition();
    // Stops given the wrong way round still mean the range between them.
    const float left = std::min(_LeftStop, _RightStop), right = std::max(_LeftStop, _RightStop);
    if (!IsSandbox()) {
        // Depth and height need no stops here, because UpdateHomeView eases them back once the
        // zoom ends.
        p.x = vx::Clamp(p.x, left, right);
    } else if (!_HasTarget && !_LeftFps) {
        // Stops of 40 and -10 hold X between -10 and 40. Depth is limited as well, since no home
        // depth pulls the sandbox camera back.
        p.x = vx::Clamp(p.x, left, right);
        p.z = vx::Clamp(p.z, std::min(_FrontStop, _BackStop), std::max(_FrontStop, _BackStop));
    } else {
        // During a flight or the pull-back the camera may be outside the stops; clamping would
        // interrupt the movement.
        return;
    }
    // Writes the transform only when a stop has changed the position.
    if (p != me.GetPosition()) me.SetPosition(p);
}
