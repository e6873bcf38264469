#pragma once
// CameraController: the terrain editor's view, moved with keyboard and mouse. It slides a rig
// (camHolder) over the ground, turns and tilts it, and zooms the camera along the slanted line
// (0, 1, -1) of the rig. Input changes targets; every frame the rig and the camera ease toward
// them. ListenInputs runs once per frame, after every other per-frame update.
//
//   W A S D / arrows   move (per frame: normalMoveSpeed, fastMoveSpeed with left Shift)
//   right button drag  drag the ground like a sheet
//   middle button      turn (with left Ctrl: tilt)       Q / E   turn by one degree a frame
//   wheel              zoom, factor kept in zoomMin..zoomMax

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace vx {
class Camera;
class Transform;
}  // namespace vx

namespace Groundwright {

class CameraController : public vx::Behaviour {
public:
    static constexpr const char* MOUSE_AXIS_X = "Mouse X";
    static constexpr const char* MOUSE_AXIS_Y = "Mouse Y";

    vx::ObjectRef camHolder;  // the rig that carries the camera
    float zoomMin = 5.0f, zoomMax = 100.0f;
    float yawSpeed = 4.0f;
    float normalMoveSpeed = 0.3f;
    float fastMoveSpeed = 2.0f;

    void Init(vx::Camera* cam);
    void ListenInputs();

    vx::Vec3 TargetPosition() const { return _newPos; }
    vx::Vec3 TargetZoom() const { return _newZoom; }
    vx::Quat TargetRotation() const { return _newRot; }
    float ZoomFactor() const { return _newZoomFactor; }

private:
    vx::Ref<vx::Camera> _cam;
    vx::Vec3 _newPos{0.0f};
    vx::Vec3 _newZoom{0.0f};
    vx::Quat _newRot{1.0f, 0.0f, 0.0f, 0.0f};
    vx::Transform* _rig = nullptr;
    vx::Transform* _camTransform = nullptr;
    static inline vx::Vec3 _zoomVector{0.0f, 1.0f, -1.0f};
    static inline float _zoomMin = 5.0f, _zoomMax = 100.0f;
    float _newZoomFactor = 0.0f;
};

}  // namespace Groundwright
