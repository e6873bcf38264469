#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

class CameraRays : public ::testing::Test {
protected:
    void SetUp() override {
        Camera::SetScreenSize(200, 100);
        GameObject* o = scene.CreateObject("Cam");
        cam = o->AddComponent<Camera>();
        cam->fieldOfView = 90.0f;
        cam->nearClipPlane = 0.5f;
    }
    void TearDown() override { Camera::SetScreenSize(1280, 720); }
    Scene scene{"Cameras"};
    Camera* cam = nullptr;
};

void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraRays, ScreenPointRaysOfAKnownCamera) {
    struct Case {
        Vec2 pixel;
        Vec3 direction;
    };
    // Vertical fov 90 -> tan 45 = 1; aspect 2, so the right edge is at x = 2 on the z = 1 plane.
    const Case cases[] = {
        {{100, 50}, {0, 0, 1}},
        {{200, 50}, Normalize(Vec3(2, 0, 1))},
        {{0, 50}, Normalize(Vec3(-2, 0, 1))},
        {{100, 100}, Normalize(Vec3(0, 1, 1))},  // top edge: origin bottom-left, +Y up
        {{100, 0}, Normalize(Vec3(0, -1, 1))},
        {{150, 75}, Normalize(Vec3(1, 0.5f, 1))},
    };
    for (const Case& c : cases) {
        const Ray r = cam->ScreenPointToRay(c.pixel);
        ExpectVec(r.direction, c.direction);
        EXPECT_NEAR(Length(r.direction), 1.0f, 1e-5f);
        EXPECT_NEAR(r.origin.z, 0.5f, 1e-3f);  // starts on the near plane
    }
}

TEST_F(CameraRays, RaysFollowTheCameraPose) {
    cam->GetTransform().SetPositionAndRotation({10, 5, -3}, Euler(0, 90, 0));  // facing +X
    Ray r = cam->ScreenPointToRay({100, 50});
    ExpectVec(r.direction, {1, 0, 0});
    ExpectVec(r.origin, {10.5f, 5, -3}, 1e-3f);
    // Right of the screen is the camera's right: -Z after a yaw of 90.
    r = cam->ScreenPointToRay({200, 50});
    ExpectVec(r.direction, Normalize(Vec3(1, 0, -2)));
    // A pitch of 90 looks down.
    cam->GetTransform().SetRotation(Euler(90, 0, 0));
    ExpectVec(cam->ScreenPointToRay({100, 50}).direction, {0, -1, 0});
}

TEST_F(CameraRays, WorldAndScreenPointsRoundTrip) {
    cam->GetTransform().SetPositionAndRotation({1, 2, 3}, Euler(20, -35, 0));
    const Vec3 world(4, -1, 12);
    const Vec3 s = cam->WorldToScreenPoint(world);
    ExpectVec(cam->ScreenToWorldPoint(s), world, 1e-3f);
    // The ray through the point's pixel passes through the point.
    const Ray r = cam->ScreenPointToRay({s.x, s.y});
    const Vec3 onRay = r.origin + r.direction * Dot(world - r.origin, r.direction);
    ExpectVec(onRay, world, 1e-3f);
    // z is the depth along the view axis.
    const Vec3 ahead = cam->GetTransform().GetPosition() + cam->GetTransform().GetForward() * 7.0f;
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead).z, 7.0f, 1e-4f);
    ExpectVec(cam->WorldToScreenPoint(ahead), {100, 50, 7}, 1e-3f);
}

TEST_F(CameraRays, ViewportRectLimitsThePixelArea) {
    cam->rect = Rect{0.5f, 0.0f, 0.5f, 1.0f};  // right half: 100 x 100
    EXPECT_FLOAT_EQ(cam->GetAspect(), 1.0f);
    ExpectVec(cam->ScreenPointToRay({150, 50}).direction, {0, 0, 1});
    ExpectVec(cam->ScreenPointToRay({200, 50}).direction, Normalize(Vec3(1, 0, 1)));
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 5}).x, 150.0f, 1e-3f);
}

// Framing points from a fixed orientation: the camera moves back and up or down as little as
// it takes for every point to fall inside the band, and not at all when they are inside.
TEST_F(CameraRays, FramePointsInViewMovesTheCameraJustEnough) {
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 preferred;
        Rect band;
        std::vector<Vec3> points;
    };
    // A ground patch that runs off the bottom-left of a tilted view, seen from either side,
    // and a small one already in view.
    const std::vector<Vec3> patch = {{-40, 0, -20}, {-22, 0, -20}, {-40, 0, 20}, {-22, 0, 20},
                                     {-40, 2, 20},  {-22, 2, 20},  {-31, 0, 0}};
    const Case cases[] = {
        {"tilted, patch runs off", {28, 0, 0}, {-6, 41, -70}, {0.02f, 0.26f, 0.96f, 0.7f}, patch},
        {"from the other side", {28, 180, 0}, {-6, 41, 70}, {0.02f, 0.26f, 0.96f, 0.7f}, patch},
        {"steep and turned", {60, 35, 0}, {-30, 25, -25}, {0.1f, 0.1f, 0.8f, 0.8f}, patch},
        {"already framed", {28, 0, 0}, {-6, 41, -70}, {0.0f, 0.0f, 1.0f, 1.0f}, {{-10, 0, 0}, {0, 0, 5}}},
    };
    cam->fieldOfView = 30.0f;
    const float aspect = cam->GetAspect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quat rotation = Euler(c.euler.x, c.euler.y, c.euler.z);
        const Vec3 p = FramePointsInView(rotation, 30.0f, aspect, c.band, c.points, c.preferred);
        cam->GetTransform().SetPositionAndRotation(p, rotation);
        const Vec3 forward = rotation * Vec3s::Forward, right = rotation * Vec3s::Right;
        EXPECT_NEAR(Dot(p - c.preferred, right), 0.0f, 1e-3f) << "moved sideways";
        EXPECT_LE(Dot(p - c.preferred, forward), 1e-4f) << "moved closer";
        // Every point in the band; the nearest to an edge on it (no closer view would do).
        float leastMargin = 1e9f;
        for (const Vec3& w : c.points) {
            const Vec3 v = cam->WorldToViewportPoint(w);
            ASSERT_GT(v.z, 0.0f);
            const float margin = std::min({v.x - c.band.x, c.band.x + c.band.width - v.x, v.y - c.band.y,
                                           c.band.y + c.band.height - v.y});
            EXPECT_GE(margin, -1e-4f) << w.x << " " << w.y << " " << w.z;
            leastMargin = std::min(leastMargin, margin);
        }
        if (Distance(p, c.preferred) < 1e-4f) {
            EXPECT_STREQ(c.what, "already framed");
            EXPECT_GT(leastMargin, 0.0f);
        } else {
            EXPECT_NEAR(leastMargin, 0.0f, 1e-3f) << "farther back than needed";
        }
    }
    // Nothing to frame, or no band: the preferred place.
    ExpectVec(FramePointsInView(Euler(28, 0, 0), 30.0f, 2.0f, {0, 0, 1, 1}, {}, {1, 2, 3}), {1, 2, 3});
    ExpectVec(FramePointsInView(Euler(28, 0, 0), 30.0f, 2.0f, {0, 0.5f, 1, 0}, patch, {1, 2, 3}), {1, 2, 3});
}

TEST(CameraMain, PrefersTheEnabledMainCameraTag) {
    Scene scene("MainCamera");
    scene.MakeCurrent();
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = scene.CreateObject("A")->AddComponent<Camera>();
    GameObject* mainObj = scene.CreateObject("B");
    mainObj->SetTag("MainCamera");
    Camera* tagged = mainObj->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    tagged->SetEnabled(true);
    mainObj->SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    first->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace vx
