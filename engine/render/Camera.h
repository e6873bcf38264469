#pragma once
// Camera: a perspective view of the scene from its object's transform (looking along +Z,
// +Y up, +X right; left-handed projection). Screen functions work headless: they use the
// process-wide screen size, set by the window, an offscreen target or a test.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <span>

namespace vx {

enum class CameraClear : uint8_t {
    Skybox,      // the scene's sky gradient
    SolidColor,  // backgroundColor
    DepthOnly,   // keeps the colour of cameras drawn before
    Nothing,
};

// Bloom on a camera's image. Runs only when enabled and the quality level allows it.
struct PostProcessSettings {
    bool enabled = false;
    Color bloomColor{1.0f, 1.0f, 1.0f, 1.0f};  // tint of the glow
    float bloomThreshold = 0.75f;              // brightness (0..1) above which pixels glow
    float bloomIntensity = 0.8f;               // strength of the added glow
};

class Camera : public Behaviour {
public:
    // --- projection ---
    float fieldOfView = 60.0f;     // vertical, degrees, clamped to 1..179 when used
    float nearClipPlane = 0.3f;    // world units, > 0
    float farClipPlane = 1000.0f;  // world units, > near

    // --- drawing ---
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;           // cameras draw in ascending depth
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport in 0..1 of the screen, origin bottom-left
    uint32_t cullingMask = 0xffffffffu;  // object layers drawn
    PostProcessSettings postProcessing;

    // The enabled camera tagged "MainCamera" of the current scene, else its first enabled
    // camera; nullptr when there is none.
    static Camera* Main();

    // Process-wide screen size in pixels (default 1280 x 720; values below 1 become 1).
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    // Viewport in screen pixels (rect times the screen size).
    Rect GetPixelRect() const;
    float GetAspect() const;
    Mat4 GetViewMatrix() const;        // world -> camera, no scale
    Mat4 GetProjectionMatrix() const;  // camera -> clip, for the pixel rect's aspect
    Mat4 GetProjectionMatrix(float aspect) const;

    // Ray from the camera through a screen point (pixels, origin bottom-left) with a unit
    // direction; the origin lies on the near plane.
    Ray ScreenPointToRay(Vec2 pixels) const;
    // Screen pixels (origin bottom-left) of a world point; z is its distance in front of the
    // camera along the view axis (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at screen pixels (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Like WorldToScreenPoint, but x and y in 0..1 of the viewport.
    Vec3 WorldToViewportPoint(Vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;
};

// Where a camera of a fixed orientation must stand to frame points: the position nearest
// `preferred` from which every one of `points` (in front of the camera) projects inside
// `band` (0..1 of the viewport, origin bottom-left) at `fieldOfView` (vertical, degrees) and
// `aspect`. The camera moves only along its own up and forward axes, never closer than
// `preferred` along its view; its sideways place is kept, so the band must hold the view's
// centre line horizontally. `preferred` itself when it frames them already, there are no
// points or the band is empty. Cost O(points).
Vec3 FramePointsInView(Quat rotation, float fieldOfView, float aspect, Rect band, std::span<const Vec3> points,
                       Vec3 preferred);

}  // namespace vx
