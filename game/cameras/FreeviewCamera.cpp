/*
 * Turns touch and mouse input into camera motion, frame by frame. Update runs either the flight to
 * a soldier or, in order, the drift home, the pinch, the pan and the run-out; LateUpdate then
 * limits X whatever moved the camera. A drag leaves its last movement sample in _Multiplier, which
 * the run-out spends as a glide after release. A pinch sets _IsZooming, which holds the field of
 * view until ExitTarget clears it.
 */
#include "game/cameras/FreeviewCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"

namespace {

// A finger lifted this frame may still be listed, so ended and canceled touches must not count as
// held.
bool Touching(const vx::Touch& t) { return t.phase != vx::TouchPhase::Ended && t.phase != vx::TouchPhase::Canceled; }

int FingerCount() {
    int n = 0;
    for (const vx::Touch& t : vx::Input::State().touches()) n += Touching(t) ? 1 : 0;
    return n;
}

}  // namespace

// ---- set-up and the flight --------------------------------------------------------------------

void FreeviewCamera::Start() {
    vx::Input::SetMultiTouchEnabled(true);
    vx::Input::SetMouseSimulatesTouch(true);  // a mouse is one finger, as for the strategy camera
    if (_Camera.GetId().IsNull())
        if (vx::Camera* c = GetComponent<vx::Camera>()) _Camera = c;
    _StartPosition = GetTransform().GetPosition();
    _StartRotation = GetTransform().GetEulerAngles();
}

void FreeviewCamera::SetSoldierTarget(const vx::Transform* pTransform) {
    _TargetTransform = pTransform ? pTransform->GetGameObject().GetRef() : vx::ObjectRef();
    // Set even for a null transform: the next flight step then finds no target and clears the flag
    // again.
    _HasTarget = true;
    Invoke("ExitTarget", kFlightTime);
}

void FreeviewCamera::ExitTarget() {
    vx::Log::Info("Exit target called");
    _TargetTransform = vx::ObjectRef();
    _HasTarget = false;
    _IsZooming = false;
}

float FreeviewCamera::FieldOfView() const {
    const vx::Camera* c = _Camera.Get();
    return c ? c->fieldOfView : kHomeFov;
}

void FreeviewCamera::SetFieldOfView(float fov) {
    if (vx::Camera* c = _Camera.Get()) c->fieldOfView = fov;
}

// ---- per frame --------------------------------------------------------------------------------

void FreeviewCamera::Update() {
    const float dt = vx::Time::DeltaTime();
    // Counted ahead of the pause check, so lifting the fingers while paused still resets the press
    // timer.
    const int fingers = FingerCount();
    // 1. The long-press timer the deployment shares (never given back to the camera here).
    if (GameController* hub = GameController::_I.Get()) hub->_BuildPressTimer = fingers > 0 ? hub->_BuildPressTimer + dt : 0.0f;
    // 2. Paused.
    if (vx::Time::TimeScale() == 0.0f) return;
    // 3. Flying to a soldier.
    if (_HasTarget) {
        UpdateFlight(dt);
        return;
    }
    // 4. - 8.
    UpdateHome(dt);
    UpdatePinch(fingers);
    UpdatePan(fingers, dt);
    UpdateRunOut(dt);
}

void FreeviewCamera::UpdateFlight(float dt) {
    const vx::GameObject* target = _TargetTransform.Get();
    if (!target) {
        _HasTarget = false;
        return;
    }
    vx::Transform& me = GetTransform();
    const vx::Vec3 t = target->GetTransform().GetPosition();
    const vx::Vec3 p = me.GetPosition();
    // The share blended is rate times dt: from 30 degrees at dt 0.02 it covers 0.04 of the
    // 30-degree gap, giving 31.2.
    SetFieldOfView(vx::Lerp(FieldOfView(), kFlightFov, 2.0f * dt));
    // A zero-length direction has no look rotation, so turning is skipped within 0.0001 units of
    // the target.
    if (vx::LengthSq(t - p) > 1e-8f) me.SetRotation(vx::Nlerp(me.GetRotation(), vx::LookRotation(t - p), 0.4f * dt));
    // Aims 4 units above the soldier; the clamp stops a frame longer than a third of a second from
    // overshooting.
    me.SetPosition(p + vx::Clamp01(3.0f * dt) * (vx::Vec3(t.x, t.y + 4.0f, t.z) - p));
}

void FreeviewCamera::UpdateHome(float dt) {
    vx::Transform& me = GetTransform();
    if (!_IsZooming) SetFieldOfView(vx::Lerp(FieldOfView(), kHomeFov, dt));
    me.SetRotation(vx::Nlerp(me.GetRotation(), vx::Euler(_StartRotation), 2.0f * dt));
    const vx::Vec3 p = me.GetPosition();
    // The goal reuses the current X, so a sideways pan is kept while height and depth drift back.
    me.SetPosition(vx::Lerp(p, vx::Vec3(p.x, _StartPosition.y, _StartPosition.z), 2.0f * dt));
}

void FreeviewCamera::UpdatePinch(int fingers) {
    if (fingers != 2) return;
    const vx::Touch* a = nullptr;
    const vx::Touch* b = nullptr;
    for (const vx::Touch& t : vx::Input::State().touches()) {
        if (!Touching(t)) continue;
        (a ? b : a) = &t;
    }
    if (!a || !b) return;
    // Subtracting each finger's delta rebuilds last frame's spacing. Going from 200 to 230 pixels
    // moves the camera 3 units forward; closing the fingers gives a negative step, so it backs
    // away.
    const float d0 = vx::Distance(a->position - a->deltaPosition, b->position - b->deltaPosition);
    const float d1 = vx::Distance(a->position, b->position);
    // Spreading the fingers moves the camera along its view towards what it looks at.
    vx::Transform& me = GetTransform();
    me.SetPosition(me.GetPosition() + me.GetForward() * ((d1 - d0) * kPinchFactor));
    _IsZooming = true;
}

void FreeviewCamera::UpdatePan(int fingers, float dt) {
    _DeltaTimer += dt;
    if (_TouchWork) {
        const vx::Vec3 pointer = vx::Input::mousePosition();
        if (vx::Input::GetMouseButtonDown(0)) {
            // Starting from the press point makes the first delta zero; otherwise the camera would
            // jump by the distance from the previous drag.
            _TouchStart = pointer;
            _Multiplier = 0.0f;
        }
        if (vx::Input::GetMouseButton(0)) {
            _Multiplier = 0.0f;
            _mPosDelta = -(pointer - _TouchStart);
            if (_DeltaTimer > kSampleInterval) {
                _CheckDelta = _mPosDelta;
                _DeltaTimer = 0.0f;
                _Multiplier = _mPosDelta.x;
            } else {
                // Between samples the last one is reused, so the glide speed at release does not
                // hang on one frame's tiny movement.
                _Multiplier = _CheckDelta.x;
            }
            _mPosDelta.z = vx::Clamp(_mPosDelta.x, -kPanClamp, kPanClamp);
            vx::Transform& me = GetTransform();
            // Scaling by the field of view makes pans finer when zoomed in. At 30 degrees, a
            // 10-pixel drag to the right moves the camera 0.12 units left.
            me.Translate(me.GetRight() * (FieldOfView() * kPanFactor * _mPosDelta.z), true);
            _TouchStart = pointer;
            _mPosDelta = vx::Vec3(0.0f);
        }
        // A second finger disarms panning and falls through to the re-arming code, so a pinch does
        // not also pan.
        if (fingers > 1) _TouchWork = false;
        else return;  // armed: straight to the run-out
    }
    // Re-arming after a pinch.
    if (fingers == 0) {
        _TouchWork = true;
        _TouchTimer = 0.0f;
    } else if (fingers < 2) {
        _TouchTimer += dt;
        if (_TouchTimer > kRearmDelay) {
            // The finger left after a pinch becomes the new drag origin, so panning resumes
            // without a jump.
            _TouchStart = vx::Input::mousePosition();
            _mPosDelta.z = 0.0f;
            _TouchTimer = 0.0f;
            _Multiplier = 0.0f;
            _TouchWork = true;
        }
    } else {
        _TouchTimer = 0.0f;
    }
}

void FreeviewCamera::UpdateRunOut(float dt) {
    // Runs during a drag too, since UpdatePan refills _Multiplier on each held frame.
    _Multiplier = vx::Clamp(_Multiplier, -kPanClamp, kPanClamp);
    if (_Multiplier == 0.0f) return;
    vx::Transform& me = GetTransform();
    me.Translate(me.GetRight() * (_Multiplier * kRunOutFactor * dt), true);
    // At dt 0.02 a speed of 100 drops to 96. Decay alone only approaches zero, hence the cut-off
    // below.
    _Multiplier += _Multiplier * -kRunOutDecay * dt;
    if (_Multiplier > -kRunOutStop && _Multiplier < kRunOutStop) _Multiplier = 0.0f;
}

void FreeviewCamera::LateUpdate() {
    vx::Transform& me = GetTransform();
    vx::Vec3 p = me.GetPosition();
    const float x = vx::Clamp(p.x, kLeftStop, kRightStop);
    if (x != p.x) {
        p.x = x;
        me.SetPosition(p);
    }
}
