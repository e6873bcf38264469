/*
 * Converts between world space, a camera's view and screen pixels, and works out where a camera
 * must stand to see a set of points. Cameras share one screen size, which GetPixelRect combines
 * with each camera's own rect; the aspect and the pixel conversions build on that result. Enabled
 * cameras register with the scene's Renderer, and Main searches that list.
 */
#include "engine/render/Camera.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

namespace {
int gScreenWidth = 1280;
int gScreenHeight = 720;
}  // namespace

void Camera::SetScreenSize(int width, int height) {
    gScreenWidth = std::max(width, 1);
    gScreenHeight = std::max(height, 1);
}
int Camera::ScreenWidth() { return gScreenWidth; }
int Camera::ScreenHeight() { return gScreenHeight; }

// The first active camera tagged MainCamera wins; failing that, the first active one in the
// renderer's order. Null when there is no scene, renderer or active camera.
Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    Renderer* renderer = scene->GetSystem<Renderer>();
    if (!renderer) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : renderer->GetCameras()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Rect Camera::GetPixelRect() const {
    const float w = float(gScreenWidth), h = float(gScreenHeight);
    const float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
    // Edges are clamped, not the size, so a rect partly off screen loses the part outside: x -0.25
    // with width 1 covers 0 to 0.75, or 960 of 1280 pixels.
    const float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
    return Rect{x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::GetAspect() const {
    const Rect r = GetPixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Mat4 Camera::GetViewMatrix() const {
    const Transform& t = GetTransform();
    return glm::inverse(TRS(t.GetPosition(), t.GetRotation(), Vec3(1.0f)));
}

Mat4 Camera::GetProjectionMatrix() const { return GetProjectionMatrix(GetAspect()); }

Mat4 Camera::GetProjectionMatrix(float aspect) const {
    const float fov = Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspectiveLH_NO(fov, aspect > 0.0f ? aspect : 1.0f, n, f);
}

Ray Camera::ScreenPointToRay(Vec2 pixels) const {
    const Rect r = GetPixelRect();
    const float nx = r.width > 0.0f ? 2.0f * (pixels.x - r.x) / r.width - 1.0f : 0.0f;
    const float ny = r.height > 0.0f ? 2.0f * (pixels.y - r.y) / r.height - 1.0f : 0.0f;
    const Mat4 inv = glm::inverse(GetProjectionMatrix() * GetViewMatrix());
    // Near and far planes lie at depth -1 and 1 in this projection. Dividing by w undoes the
    // perspective; the ray starts on the near plane, not at the camera.
    Vec4 nearP = inv * Vec4(nx, ny, -1.0f, 1.0f);
    Vec4 farP = inv * Vec4(nx, ny, 1.0f, 1.0f);
    nearP /= nearP.w;
    farP /= farP.w;
    Ray ray;
    ray.origin = Vec3(nearP);
    ray.direction = Normalize(Vec3(farP) - Vec3(nearP));
    return ray;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec4 view = GetViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = GetProjectionMatrix() * view;
    // clip.w equals view.z here: zero for a point level with the camera, negative behind it.
    // Callers must check that the returned z is positive before using x and y.
    const float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return Vec3((clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const Rect r = GetPixelRect();
    return Vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Rect r = GetPixelRect();
    const float nx = r.width > 0.0f ? 2.0f * (screen.x - r.x) / r.width - 1.0f : 0.0f;
    const float ny = r.height > 0.0f ? 2.0f * (screen.y - r.y) / r.height - 1.0f : 0.0f;
    const float tanHalf = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    // screen.z is depth along the camera's forward, and half the view's height there is screen.z *
    // tanHalf: at 90 degrees, depth 10 and ny 0.5 the point lies 5 units up.
    const Vec3 view(nx * screen.z * tanHalf * GetAspect(), ny * screen.z * tanHalf, screen.z);
    const Transform& t = GetTransform();
    return t.GetPosition() + t.GetRotation() * view;
}

Vec3 FramePointsInView(Quat rotation, float fieldOfView, float aspect, Rect band, std::span<const Vec3> points,
                       Vec3 preferred) {
    if (points.empty() || !(band.width > 0.0f) || !(band.height > 0.0f)) return preferred;
    const Vec3 right = rotation * Vec3s::Right, up = rotation * Vec3s::Up, forward = rotation * Vec3s::Forward;
    const float tanV = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    const float tanH = tanV * std::max(aspect, 1e-4f);
    // The band's edges in normalised device coordinates (-1..1).
    const float left = 2.0f * band.x - 1.0f, rightEdge = 2.0f * (band.x + band.width) - 1.0f;
    const float bottom = 2.0f * band.y - 1.0f, top = 2.0f * (band.y + band.height) - 1.0f;
    // Inward normals of the four planes through the camera that bound the band.
    const Vec3 nBottom = up - forward * (bottom * tanV), nTop = forward * (top * tanV) - up;
    const Vec3 nLeft = right - forward * (left * tanH), nRight = forward * (rightEdge * tanH) - right;
    // Each plane's slack at `preferred`: the least distance of a point inside it.
    float eBottom = std::numeric_limits<float>::max(), eTop = eBottom, eLeft = eBottom, eRight = eBottom;
    for (const Vec3& w : points) {
        const Vec3 d = w - preferred;
        eBottom = std::min(eBottom, Dot(nBottom, d));
        eTop = std::min(eTop, Dot(nTop, d));
        eLeft = std::min(eLeft, Dot(nLeft, d));
        eRight = std::min(eRight, Dot(nRight, d));
    }
    // Standing at preferred + b * up + g * forward the slacks become
    //   bottom: eBottom - b + bottom*tanV*g    top: eTop + b - top*tanV*g
    //   left:   eLeft + left*tanH*g            right: eRight - rightEdge*tanH*g
    // and all must stay >= 0. The view forward g is as large as they allow, at most 0 ...
    float g = 0.0f;
    // Adding the bottom and top slacks cancels b and leaves a limit on g alone. With tanV 1, the
    // full band and points 3 above and 3 below at depth 1, both slacks are -2, so g is -4 / 2 = -2
    // and the points end at depth 3, on the edges.
    g = std::min(g, (eBottom + eTop) / ((top - bottom) * tanV));
    // Backing away gains slack on a side only while its edge is on its own half of the view; the
    // tests also keep the divisors positive.
    if (left < 0.0f) g = std::min(g, eLeft / (-left * tanH));
    if (rightEdge > 0.0f) g = std::min(g, eRight / (rightEdge * tanH));
    // ... and the step along up the smallest that fits the band at that distance.
    const float bMax = eBottom + bottom * tanV * g, bMin = top * tanV * g - eTop;
    // Rounding can leave bMax just below bMin, so the upper limit is raised to keep the range
    // valid.
    const float b = Clamp(0.0f, bMin, std::max(bMin, bMax));
    return preferred + up * b + forward * g;
}

void Camera::OnEnable() { GetScene().GetOrCreateSystem<Renderer>().Register(this); }
void Camera::OnDisable() {
    // GetSystem is used rather than GetOrCreateSystem, so disabling does not create a renderer
    // merely to unregister from it.
    if (Renderer* r = GetScene().GetSystem<Renderer>()) r->Unregister(this);
}

}  // namespace vx
