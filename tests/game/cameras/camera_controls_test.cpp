#include "CameraFixture.h"

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

using camtest::kDt;
using vx::InputEvent;

namespace {

class CameraControlsTest : public camtest::CameraScene {
protected:
    // A one-finger drag (the mouse acting as a touch) from `from` by `delta` pixels in one
    // frame after the press frame. The run-out sample is held back so only the direct
    // movement shows.
    void DragOnce(vx::Vec2 from, vx::Vec2 delta) {
        Frame({InputEvent::PointerDown(from)});
        controls->_DeltaTimer = 0.0f;
        Frame({InputEvent::PointerMove(from + delta)});
    }
    void Release(vx::Vec2 at) { Frame({InputEvent::PointerUp(at)}); }
};

// Before the set-up delay nothing moves and no press is counted; then the home view is the
// place the level left the camera in.
TEST_F(CameraControlsTest, WaitsForTheSetUpThenRecordsTheHomeView) {
    Build({150.0f, 40.0f, -60.0f});
    controls->SetStop(-1000.0f, 1000.0f);
    const vx::Vec3 start = CameraPosition();
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 1; i <= 8; ++i) Frame({InputEvent::PointerMove({600.0f + 30.0f * i, 300.0f})});
    EXPECT_FALSE(controls->_SetUp);
    EXPECT_EQ(CameraPosition(), start);
    EXPECT_EQ(hub->_BuildPressTimer, 0.0f);
    Release({900, 300});

    Run(0.1f);  // 0.2 s have passed now
    ASSERT_TRUE(controls->_SetUp);
    EXPECT_NEAR(controls->_StartPosition.x, 150.0f, 1e-4f);
    EXPECT_NEAR(controls->_StartPosition.y, 40.0f, 1e-4f);
    EXPECT_NEAR(controls->_StartRotation.x, 35.0f, 1e-3f);
    EXPECT_NEAR(controls->_ActualDesiredY, 40.0f, 1e-4f);
}

// The pan is inverted and scales with the field of view: sideways along the camera's right
// axis at the home zoom, over the ground in X and Z once zoomed in below 20 degrees.
TEST_F(CameraControlsTest, PanFollowsTheFingerByFieldOfView) {
    struct Case {
        float fov;
        vx::Vec2 drag;
        vx::Vec3 expected;  // direct movement of the camera
    };
    const Case cases[] = {
        {30.0f, {10.0f, 0.0f}, {-0.2f, 0.0f, 0.0f}},
        {30.0f, {-25.0f, 0.0f}, {0.5f, 0.0f, 0.0f}},
        {30.0f, {0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}},   // vertical drags do nothing at home zoom
        {15.0f, {10.0f, 0.0f}, {-0.11f, 0.0f, 0.0f}},
        {15.0f, {0.0f, 10.0f}, {0.0f, 0.0f, -0.11f}},
        {15.0f, {400.0f, 0.0f}, {-2.75f, 0.0f, 0.0f}}, // 250 pixels at most per frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << " drag " << c.drag.x << "," << c.drag.y);
        Build({150.0f, 40.0f, -60.0f});
        RunPastSetUp();
        camera->fieldOfView = c.fov;
        controls->_IsZooming = c.fov < 29.0f;
        const vx::Vec3 before = CameraPosition();
        DragOnce({600, 300}, c.drag);
        const vx::Vec3 moved = CameraPosition() - before;
        EXPECT_NEAR(moved.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(moved.z, c.expected.z, 1e-4f);
        EXPECT_EQ(controls->_Multiplier, 0.0f);  // no sample taken, so no drift
    }
}

// A vertical pan while zoomed in is only kept until the player zooms out again.
TEST_F(CameraControlsTest, DepthPannedWhileZoomedDriftsBackAfterZoomingOut) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    for (int i = 0; i < 8; ++i) Frame({InputEvent::KeyDown(vx::Key::Q)}), Frame({InputEvent::KeyUp(vx::Key::Q)});
    ASSERT_EQ(camera->fieldOfView, 14.0f);
    ASSERT_TRUE(controls->_IsZooming);
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 1; i <= 20; ++i) Frame({InputEvent::PointerMove({600.0f, 300.0f + 10.0f * i})});
    Release({600, 500});
    const float pannedZ = CameraPosition().z;
    EXPECT_LT(pannedZ, -61.0f);
    Run(1.0f);
    EXPECT_NEAR(CameraPosition().z, pannedZ, 1e-3f);  // held while zoomed

    for (int i = 0; i < 10; ++i) Frame({InputEvent::KeyDown(vx::Key::E)}), Frame({InputEvent::KeyUp(vx::Key::E)});
    EXPECT_EQ(camera->fieldOfView, 30.0f);
    EXPECT_FALSE(controls->_IsZooming);
    Run(3.0f);
    EXPECT_NEAR(CameraPosition().z, -60.0f, 0.05f);
}

// Pinching and the Q/E keys zoom, and the field of view never leaves [8, 30].
TEST_F(CameraControlsTest, ZoomStaysWithinBounds) {
    Build();
    RunPastSetUp();
    // Two fingers 200 pixels apart, then 300 in one frame: 8 degrees closer.
    Frame({InputEvent::TouchDown(1, {540, 360}), InputEvent::TouchDown(2, {740, 360})});
    Frame({InputEvent::TouchMove(1, {490, 360}), InputEvent::TouchMove(2, {790, 360})});
    EXPECT_NEAR(camera->fieldOfView, 22.0f, 1e-4f);
    EXPECT_TRUE(controls->_IsZooming);
    // Spreading much further stops at 8.
    Frame({InputEvent::TouchMove(1, {0, 360}), InputEvent::TouchMove(2, {1280, 360})});
    EXPECT_EQ(camera->fieldOfView, 8.0f);
    // Closing them stops at 30.
    Frame({InputEvent::TouchMove(1, {630, 360}), InputEvent::TouchMove(2, {650, 360})});
    EXPECT_EQ(camera->fieldOfView, 30.0f);
    Frame({InputEvent::TouchUp(1, {630, 360}), InputEvent::TouchUp(2, {650, 360})});

    for (int i = 0; i < 20; ++i) {
        Frame({InputEvent::KeyDown(vx::Key::Q)});
        Frame({InputEvent::KeyUp(vx::Key::Q)});
        EXPECT_GE(camera->fieldOfView, 8.0f);
    }
    EXPECT_EQ(camera->fieldOfView, 8.0f);
    for (int i = 0; i < 20; ++i) {
        Frame({InputEvent::KeyDown(vx::Key::E)});
        Frame({InputEvent::KeyUp(vx::Key::E)});
        EXPECT_LE(camera->fieldOfView, 30.0f);
    }
    EXPECT_EQ(camera->fieldOfView, 30.0f);

    // The mouse wheel steps like the keys.
    Frame({InputEvent::Wheel({0.0f, 1.0f})});
    EXPECT_EQ(camera->fieldOfView, 28.0f);
    Frame({InputEvent::Wheel({0.0f, -1.0f})});
    EXPECT_EQ(camera->fieldOfView, 30.0f);
}

// A pinch disarms one-finger panning; the finger left on the screen pans again only after
// 0.1 s, from where it then is (no jump).
TEST_F(CameraControlsTest, PanRearmsAfterAPinch) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    Frame({InputEvent::TouchDown(1, {500, 360}), InputEvent::TouchDown(2, {700, 360})});
    Frame({InputEvent::TouchMove(2, {720, 360})});
    EXPECT_FALSE(controls->_TouchWork);
    Frame({InputEvent::TouchUp(2, {720, 360})});
    const float x = CameraPosition().x;
    Frame({InputEvent::TouchMove(1, {560, 360})});
    Frame({InputEvent::TouchMove(1, {620, 360})});
    EXPECT_FALSE(controls->_TouchWork);
    EXPECT_NEAR(CameraPosition().x, x, 1e-3f);
    Run(0.12f);
    EXPECT_TRUE(controls->_TouchWork);
    Frame({InputEvent::TouchMove(1, {640, 360})});  // 20 pixels right once re-armed
    EXPECT_LT(CameraPosition().x, x - 0.3f);
    EXPECT_GT(CameraPosition().x, x - 1.0f);  // from the finger's place, not from the pinch
}

// Releasing a fast drag makes the camera glide on, slowing down until it stops; a glide speed
// under 0.3 moves the camera once more and ends.
TEST_F(CameraControlsTest, ReleasedDragGlidesAndStops) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 1; i <= 10; ++i) Frame({InputEvent::PointerMove({600.0f - 40.0f * i, 300.0f})});
    Release({200, 300});
    EXPECT_GT(controls->_Multiplier, 0.0f);  // dragged left: the camera moves right
    const float atRelease = CameraPosition().x;
    Run(0.35f);
    const float half = controls->_Multiplier;
    EXPECT_GT(CameraPosition().x, atRelease + 0.5f);
    Run(0.35f);
    EXPECT_NEAR(controls->_Multiplier / half, 0.5f, 0.05f);
    Run(4.0f);
    EXPECT_EQ(controls->_Multiplier, 0.0f);
    const float stopped = CameraPosition().x;
    Run(0.5f);
    EXPECT_EQ(CameraPosition().x, stopped);

    controls->_Multiplier = 0.29f;
    Frame();
    EXPECT_NEAR(CameraPosition().x, stopped + 0.29f * 0.45f * kDt, 1e-5f);
    EXPECT_EQ(controls->_Multiplier, 0.0f);
}

// The home view: field of view back to 30, height, depth and tilt back to the recorded ones;
// X stays where the player panned it. While zoomed only the tilt returns.
TEST_F(CameraControlsTest, ReturnsToHomeHeightDepthAndTilt) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    vx::Transform& t = controls->GetTransform();
    t.SetPosition({170.0f, 55.0f, -40.0f});
    t.SetRotation(vx::Euler(60.0f, 20.0f, 0.0f));
    camera->fieldOfView = 29.5f;
    Run(4.0f);
    EXPECT_NEAR(CameraPosition().x, 170.0f, 1e-3f);
    EXPECT_NEAR(CameraPosition().y, 40.0f, 0.01f);
    EXPECT_NEAR(CameraPosition().z, -60.0f, 0.01f);
    EXPECT_LT(vx::Angle(t.GetForward(), vx::Euler(35.0f, 0.0f, 0.0f) * vx::Vec3s::Forward), 0.5f);
    EXPECT_NEAR(camera->fieldOfView, 30.0f, 0.05f);

    // Zoomed in: position held, tilt restored, zoom kept.
    camera->fieldOfView = 20.0f;
    controls->_IsZooming = true;
    t.SetPosition({170.0f, 55.0f, -40.0f});
    t.SetRotation(vx::Euler(60.0f, 20.0f, 0.0f));
    Run(4.0f);
    EXPECT_NEAR(CameraPosition().y, 55.0f, 1e-3f);
    EXPECT_NEAR(CameraPosition().z, -40.0f, 1e-3f);
    EXPECT_LT(vx::Angle(t.GetForward(), vx::Euler(35.0f, 0.0f, 0.0f) * vx::Vec3s::Forward), 0.5f);
    EXPECT_EQ(camera->fieldOfView, 20.0f);
}

// X stays within the stops; the level set-up may widen them.
TEST_F(CameraControlsTest, PanStopsAtTheLimits) {
    struct Case {
        bool setStops;
        float left, right;
    };
    // Stops given the wrong way round mean the same range.
    for (const Case c : {Case{false, 100.0f, 300.0f}, Case{true, -500.0f, 500.0f}, Case{true, 500.0f, -500.0f}}) {
        SCOPED_TRACE(testing::Message() << "stops " << c.left << ", " << c.right);
        Build({0.0f, 40.0f, -60.0f});
        if (c.setStops) controls->SetStop(c.left, c.right);
        RunPastSetUp();
        EXPECT_NEAR(CameraPosition().x, c.setStops ? 0.0f : 100.0f, 1e-4f);
        float lowest = CameraPosition().x, highest = lowest;
        // Long drags right (the camera goes left), then left (the camera goes right).
        for (float dir : {1.0f, -1.0f}) {
            for (int stroke = 0; stroke < 250; ++stroke) {
                Frame({InputEvent::PointerDown({640, 300})});
                Frame({InputEvent::PointerMove({640.0f + 250.0f * dir, 300})});
                Frame({InputEvent::PointerUp({640.0f + 250.0f * dir, 300})});
                lowest = std::min(lowest, CameraPosition().x);
                highest = std::max(highest, CameraPosition().x);
            }
            Run(4.0f);
            lowest = std::min(lowest, CameraPosition().x);
            highest = std::max(highest, CameraPosition().x);
        }
        EXPECT_NEAR(lowest, std::min(c.left, c.right), 1e-3f);
        EXPECT_NEAR(highest, std::max(c.left, c.right), 1e-3f);
    }
}

// Sandbox: pans over the ground in X and Z, and the Z stops apply as well.
TEST_F(CameraControlsTest, SandboxPansOverTheGroundWithinItsStops) {
    Build({150.0f, 40.0f, 0.0f}, /*sandbox=*/true);
    RunPastSetUp();
    EXPECT_FALSE(controls->_LeftFps);  // already at its height
    const vx::Vec3 before = CameraPosition();
    DragOnce({600, 300}, {0.0f, 10.0f});
    EXPECT_NEAR(CameraPosition().z - before.z, -0.22f, 1e-4f);  // 30 x 0.00073333335 x 10
    Release({600, 310});
    Frame({InputEvent::PointerDown({640, 100})});
    for (int i = 1; i <= 30; ++i) Frame({InputEvent::PointerMove({640.0f, 100.0f + 20.0f * i})});
    Release({640, 700});
    Run(3.0f);
    EXPECT_NEAR(CameraPosition().z, -20.0f, 1e-3f);
}

// A long press that another screen took (the deployment paint gesture) leaves the camera
// still during the drag and gives it back when the finger is lifted.
TEST_F(CameraControlsTest, LongPressGivesTheCameraBackOnRelease) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 0; i < 34; ++i) {
        Frame();
        if (hub->_BuildPressTimer >= 0.55f) hub->_CameraControll = false;  // as the grid does
    }
    EXPECT_GE(hub->_BuildPressTimer, 0.55f);
    ASSERT_FALSE(hub->_CameraControll);
    const vx::Vec3 held = CameraPosition();
    for (int i = 1; i <= 20; ++i) Frame({InputEvent::PointerMove({600.0f + 15.0f * i, 300.0f})});
    EXPECT_EQ(CameraPosition(), held);
    Release({900, 300});
    Frame();  // the lifted finger is gone from the next frame on
    EXPECT_TRUE(hub->_CameraControll);
    EXPECT_EQ(hub->_BuildPressTimer, 0.0f);

    DragOnce({600, 300}, {10.0f, 0.0f});
    EXPECT_NEAR(CameraPosition().x - held.x, -0.2f, 1e-4f);

    // A short press never gives the camera back on its own.
    Release({610, 300});
    hub->_CameraControll = false;
    Frame({InputEvent::PointerDown({600, 300})});
    Run(0.2f);
    Release({600, 300});
    Frame();
    EXPECT_FALSE(hub->_CameraControll);
}

// A drag on something else (a group, a sandbox object) clears _Control: the camera stays
// still but finishes its glide.
TEST_F(CameraControlsTest, ControlFlagStopsPanningButNotTheGlide) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    controls->_Multiplier = 20.0f;
    controls->_Control = false;
    const vx::Vec3 before = CameraPosition();
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 1; i <= 30; ++i) Frame({InputEvent::PointerMove({600.0f - 20.0f * i, 300.0f})});
    const float glide = CameraPosition().x - before.x;
    EXPECT_GT(glide, 0.5f);                   // the glide alone
    EXPECT_LT(glide, 20.0f * 0.45f * 0.5f);  // far less than a 600 pixel pan would give
}

// The flight to a soldier: field of view towards 60, turning towards it and ending 4 units
// above it; 1.2 s later the camera lets go. A soldier that disappears ends the flight.
TEST_F(CameraControlsTest, FlightToASoldierEndsAtIt) {
    Build({150.0f, 40.0f, -60.0f});
    controls->SetStop(-1000.0f, 1000.0f);
    vx::GameObject* soldier = scene->CreateObject("Soldier");
    soldier->GetTransform().SetPosition({170.0f, 2.0f, 10.0f});
    RunPastSetUp();
    controls->_IsZooming = true;
    const vx::Vec3 goal(170.0f, 6.0f, 10.0f);
    const float startDistance = vx::Distance(CameraPosition(), goal);
    const vx::Vec3 startForward = controls->GetTransform().GetForward();
    controls->SetSoldierTarget(soldier->GetTransform());
    Run(1.18f);
    EXPECT_TRUE(controls->_HasTarget);
    EXPECT_LT(vx::Distance(CameraPosition(), goal), 0.05f * startDistance);
    // Turned towards the soldier, who stood to the right of the view.
    EXPECT_GT(controls->GetTransform().GetForward().x, startForward.x + 0.02f);
    EXPECT_GT(camera->fieldOfView, 55.0f);
    Run(0.05f);
    EXPECT_FALSE(controls->_HasTarget);
    EXPECT_FALSE(controls->_IsZooming);
    EXPECT_FALSE(controls->_TargetTransform);

    // A second flight whose soldier is destroyed half way.
    controls->SetSoldierTarget(soldier->GetTransform());
    Run(0.3f);
    scene->Destroy(soldier);
    Frame();
    Frame();
    EXPECT_FALSE(controls->_HasTarget);
}

// Paused (time scale 0): no pan, no glide, no return to the home view.
TEST_F(CameraControlsTest, PausedCameraStandsStill) {
    Build({150.0f, 40.0f, -60.0f});
    RunPastSetUp();
    controls->_Multiplier = 100.0f;
    controls->GetTransform().SetPosition({160.0f, 50.0f, -60.0f});
    vx::Time::SetTimeScale(0.0f);
    const vx::Vec3 before = CameraPosition();
    Frame({InputEvent::PointerDown({600, 300})});
    for (int i = 1; i <= 10; ++i) Frame({InputEvent::PointerMove({600.0f + 20.0f * i, 300.0f})});
    EXPECT_EQ(CameraPosition(), before);
    vx::Time::SetTimeScale(1.0f);
}

// Enabling the camera again gives up the pro editing tools; in a sandbox it pulls back first.
TEST_F(CameraControlsTest, EnablingClearsProEditingAndPullsBackInSandbox) {
    Build({150.0f, 40.0f, 30.0f}, /*sandbox=*/true);
    RunPastSetUp();
    controls->SetEnabled(false);
    controls->GetTransform().SetPosition({150.0f, 10.0f, 30.0f});  // down at the first-person view
    SavedValues::_IsProEditing = true;
    controls->_ActualDesiredY = 40.0f;
    controls->SetEnabled(true);
    EXPECT_FALSE(SavedValues::_IsProEditing);
    EXPECT_TRUE(controls->_LeftFps);
    controls->_ActualDesiredY = 40.0f;  // no terrain in this scene: keep the earlier height
    Run(0.5f);
    EXPECT_LT(CameraPosition().z, 20.0f);  // pulled back beyond the Z stops while leaving
    Run(3.0f);
    EXPECT_FALSE(controls->_LeftFps);
    EXPECT_NEAR(CameraPosition().z, -20.0f, 1e-3f);  // then limited again
}

// Sandbox: the camera keeps 65 units above the terrain below it, probing every 0.4 s.
TEST_F(CameraControlsTest, SandboxKeepsItsHeightAboveTheTerrain) {
    const int terrainLayer = 20;
    vx::Layers::SetLayerName(terrainLayer, "Terrain");
    Build({150.0f, 40.0f, 0.0f}, /*sandbox=*/true);
    vx::GameObject* ground = scene->CreateObject("Ground");
    ground->SetLayer(terrainLayer);
    ground->GetTransform().SetPosition({150.0f, 6.0f, 0.0f});
    ground->AddComponent<vx::BoxCollider>()->SetSize({400.0f, 12.0f, 400.0f});  // top at 12
    vx::GameObject* roof = scene->CreateObject("Roof");  // not terrain: ignored by the probe
    roof->GetTransform().SetPosition({150.0f, 30.0f, 0.0f});
    roof->AddComponent<vx::BoxCollider>()->SetSize({50.0f, 1.0f, 50.0f});
    RunPastSetUp();
    EXPECT_EQ(controls->_TerrainLayerMask, 1u << terrainLayer);
    Run(0.5f);
    EXPECT_NEAR(controls->_ActualDesiredY, 12.0f + 65.0f, 0.01f);
    Run(4.0f);
    EXPECT_NEAR(CameraPosition().y, 77.0f, 0.05f);

    // The ground rises: the next probes follow it.
    ground->GetTransform().SetPosition({150.0f, 16.0f, 0.0f});
    Run(4.0f);
    EXPECT_NEAR(controls->_ActualDesiredY, 22.0f + 65.0f, 0.01f);
    EXPECT_NEAR(CameraPosition().y, 87.0f, 0.1f);
    vx::Layers::SetLayerName(terrainLayer, "");
}

}  // namespace
