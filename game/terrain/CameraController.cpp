/*
 * Moves the editor's view by keeping target values for position, rotation and zoom and easing the
 * transforms toward them. Init has to run first: it takes the targets from the present pose, so
 * the view does not jump at the start. ListenInputs then changes the targets from input and
 * applies one easing step per call.
 */
#include "game/terrain/CameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace Groundwright {

void CameraController::Init(vx::Camera* cam) {
    _cam = cam;
    _camTransform = cam ? &cam->GetTransform() : nullptr;
    vx::GameObject* rig = camHolder.Get();
    _rig = rig ? &rig->GetTransform() : nullptr;
    if (_camTransform) _newZoom = _camTransform->GetLocalPosition();
    if (_rig) {
        _newPos = _rig->GetPosition();
        _newRot = _rig->GetRotation();
    }
    _zoomVector = {0.0f, 1.0f, -1.0f};
    // The limits are copied into statics shared by all controllers. A later change of zoomMin or
    // zoomMax has no effect until Init runs again.
    _zoomMin = zoomMin;
    _zoomMax = zoomMax;
    // _zoomVector has a height of 1, so the camera's local height is the factor itself: a height
    // of 20 gives 20.
    _newZoomFactor = _camTransform ? _camTransform->GetLocalPosition().y / 1.0f : 0.0f;
}

void CameraController::ListenInputs() {
    using vx::Input;
    using vx::Key;
    // The raw transform pointers are used only while the rig and camera references still resolve.
    if (!_rig || !_camTransform || !camHolder.Get() || !_cam.Get()) return;
    const float dt = vx::Time::DeltaTime();

    // 1. - 3. The step is per frame, not scaled by the frame time.
    const float v = Input::GetKey(Key::LeftShift) ? fastMoveSpeed : normalMoveSpeed;
    const vx::Vec3 right = _rig->GetRight(), forward = _rig->GetForward();
    if (Input::GetKey(Key::LeftArrow) || Input::GetKey(Key::A)) _newPos -= right * v;
    if (Input::GetKey(Key::RightArrow) || Input::GetKey(Key::D)) _newPos += right * v;
    if (Input::GetKey(Key::DownArrow) || Input::GetKey(Key::S)) _newPos -= forward * v;
    if (Input::GetKey(Key::UpArrow) || Input::GetKey(Key::W)) _newPos += forward * v;
    if (Input::GetMouseButton(1)) {
        // Subtracted so that the ground follows the pointer. With the default speeds an axis value
        // of 0.5 moves the target by 0.3 * 0.5 * 4 = 0.6.
        _newPos -= right * (v * Input::GetAxis(MOUSE_AXIS_X) * yawSpeed);
        _newPos -= forward * (v * Input::GetAxis(MOUSE_AXIS_Y) * yawSpeed);
    }

    // 4. Turn or tilt: the changed angle of the target, the other two from the controller's own.
    const vx::Vec3 own = GetTransform().GetEulerAngles();
    const vx::Vec3 target = vx::ToEuler(_newRot);
    bool turned = true;
    vx::Vec3 e = target;
    // Must come before the plain middle button test, which would otherwise take the press and turn
    // the view.
    if (Input::GetKey(Key::LeftControl) && Input::GetMouseButton(2)) {
        e = {target.x + 5.0f * Input::GetAxis(MOUSE_AXIS_Y), target.y + own.y, target.z + own.z};
    } else if (Input::GetMouseButton(2)) {
        e = {target.x + own.x, target.y + 5.0f * Input::GetAxis(MOUSE_AXIS_X), target.z + own.z};
    } else if (Input::GetKey(Key::Q)) {
        e = {target.x + own.x, target.y - 1.0f, target.z + own.z};
    } else if (Input::GetKey(Key::E)) {
        e = {target.x + own.x, target.y + 1.0f, target.z + own.z};
    } else {
        turned = false;
    }
    if (turned) _newRot = vx::Euler(e);

    // 5. Zoom: scrolling up brings the camera closer.
    const vx::Vec2 wheel = Input::mouseScrollDelta();
    if (wheel.y != 0.0f || wheel.x != 0.0f) {
        const float d = wheel.y != 0.0f ? wheel.y : wheel.x;
        // With factor 20, normal speed 0.3 and one step up, the result is 20 - 0.3 / 1.4, about
        // 19.79; left Shift makes it about 18.57.
        _newZoomFactor = std::clamp(_newZoomFactor + v * d / -1.4f, _zoomMin, _zoomMax);
        _newZoom = _zoomVector * _newZoomFactor;
    }

    // 6. - 8. Ease toward the targets; the rig stays at height 0.
    _rig->SetRotation(vx::Nlerp(_rig->GetRotation(), _newRot, std::min(1.0f, 12.0f * dt)));
    // A tilted rig's forward has a height part, which is dropped here before the position is
    // eased.
    _newPos.y = 0.0f;
    _rig->SetPosition(vx::Lerp(_rig->GetPosition(), _newPos, vx::Clamp01(5.0f * dt)));
    _camTransform->SetLocalPosition(vx::Lerp(_camTransform->GetLocalPosition(), _newZoom, vx::Clamp01(5.0f * dt)));
}

}  // namespace Groundwright
