// Frames drawn on a small offscreen target through a hidden window (needs a display: the test
// command runs under Xvfb, where Mesa gives a GL ES 3 context).
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/window/Window.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace vx {
namespace {

constexpr int kW = 64, kH = 48;

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

class RenderFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        WindowDef def;
        def.width = 160;
        def.height = 120;
        def.hidden = true;
        def.vsync = false;
        std::string error;
        window_ = Window::Open(def, &error).release();
        ASSERT_NE(window_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_NE(window_, nullptr);
        QualitySettings::SetQualityLevel(4);
        QualitySettings::SetRenderResolution(0, 0);
        QualitySettings::SetRenderScale(1.0f);
        scene_ = std::make_unique<Scene>("RenderTest");
        renderer_ = &scene_->GetOrCreateSystem<Renderer>();
        renderer_->AttachSurface(window_);
        renderer_->SetOffscreenTarget(kW, kH);
        GameObject* camObj = scene_->CreateObject("Camera");
        camObj->SetTag("MainCamera");
        camera_ = camObj->AddComponent<Camera>();
        camera_->clearFlags = CameraClear::SolidColor;
        camera_->backgroundColor = Color{0.0f, 0.0f, 1.0f, 1.0f};
        camera_->fieldOfView = 60.0f;
    }
    void TearDown() override {
        scene_.reset();
        QualitySettings::SetQualityLevel(4);
        QualitySettings::SetRenderResolution(0, 0);
    }

    Image Frame() {
        scene_->Step(1.0f / 60.0f);
        return renderer_->ReadLastFrame();
    }

    MeshRenderer* AddMesh(Mesh mesh, Vec3 pos, Color color, bool unlit = true, Quat rot = IdentityQuat()) {
        GameObject* o = scene_->CreateObject("Mesh");
        o->GetTransform().SetPositionAndRotation(pos, rot);
        MeshRenderer* r = o->AddComponent<MeshRenderer>(MakeMesh(std::move(mesh)), color);
        r->unlit = unlit;
        return r;
    }

    // Pixel at (x, y) with y counted from the bottom, as screen coordinates are.
    static Rgba8 At(const Image& img, int x, int yFromBottom) { return img.Get(x, img.Height() - 1 - yFromBottom); }

    static inline Window* window_ = nullptr;
    std::unique_ptr<Scene> scene_;
    Renderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
};

void ExpectColor(Rgba8 c, int r, int g, int b, int tol = 3) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
}

TEST_F(RenderFrame, ClearsToTheCameraColourAndReportsItsSize) {
    Image img = Frame();
    ASSERT_EQ(img.Width(), kW);
    ASSERT_EQ(img.Height(), kH);
    for (int y : {0, kH / 2, kH - 1})
        for (int x : {0, kW / 2, kW - 1}) ExpectColor(img.Get(x, y), 0, 0, 255, 1);
    EXPECT_EQ(renderer_->GetStats().cameras, 1);
}

TEST_F(RenderFrame, DrawsAnUnlitBoxInItsColourWhereTheCameraSeesIt) {
    AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, 5}, Color{1, 0, 0, 1});
    Image img = Frame();
    ExpectColor(At(img, kW / 2, kH / 2), 255, 0, 0);
    ExpectColor(At(img, 2, 2), 0, 0, 255);  // corners still show the clear colour
    // The box's screen position agrees with WorldToScreenPoint.
    const Vec3 s = camera_->WorldToScreenPoint({0.4f, 0.4f, 4.5f});
    ExpectColor(At(img, int(s.x) - 1, int(s.y) - 1), 255, 0, 0);
}

TEST_F(RenderFrame, SingleSidedPlaneIsSeenFromItsFrontOnly) {
    // A quad facing the camera is drawn; the same quad turned away is culled.
    MeshRenderer* q = AddMesh(MeshBuilder::Quad(2, 2), {0, 0, 4}, Color{0, 1, 0, 1});
    ExpectColor(At(Frame(), kW / 2, kH / 2), 0, 255, 0);
    q->GetTransform().SetRotation(Euler(0, 180, 0));
    ExpectColor(At(Frame(), kW / 2, kH / 2), 0, 0, 255);
}

TEST_F(RenderFrame, MirroredInstancesStayVisible) {
    MeshRenderer* q = AddMesh(MeshBuilder::Quad(2, 2), {0, 0, 4}, Color{0, 1, 0, 1});
    q->GetTransform().SetLocalScale({-1, 1, 1});
    ExpectColor(At(Frame(), kW / 2, kH / 2), 0, 255, 0);
}

TEST_F(RenderFrame, SunLightsFacesTowardItAndAmbientTheRest) {
    renderer_->Settings().ambientColor = Color{0.2f, 0.2f, 0.2f, 1};
    GameObject* sun = scene_->CreateObject("Sun");
    Light* light = sun->AddComponent<Light>();
    light->color = Color{1, 1, 1, 1};
    light->shadows = false;
    // The quad faces the camera (-Z). A sun shining from behind the camera (along +Z) lights
    // its face fully; ambient adds on top and saturates.
    sun->GetTransform().SetRotation(LookRotation({0, 0, 1}));
    AddMesh(MeshBuilder::Quad(3, 3), {0, 0, 4}, Color{1, 1, 1, 1}, false);
    ExpectColor(At(Frame(), kW / 2, kH / 2), 255, 255, 255, 3);
    // Shining from behind the quad (along -Z): the face gets ambient only, and a face turned
    // sideways catches 0.82 of it (the sky light falls from above).
    sun->GetTransform().SetRotation(LookRotation({0, 0, -1}));
    ExpectColor(At(Frame(), kW / 2, kH / 2), 42, 42, 42, 3);
    // At 60 degrees from the normal the sun gives half its light: 0.164 + 0.5.
    sun->GetTransform().SetRotation(LookRotation({std::sin(60 * kDeg2Rad), 0, std::cos(60 * kDeg2Rad)}));
    ExpectColor(At(Frame(), kW / 2, kH / 2), 169, 169, 169, 3);
}

TEST_F(RenderFrame, AmbientLightIsStrongestOnFacesTurnedUp) {
    renderer_->Settings().ambientColor = Color{0.5f, 0.5f, 0.5f, 1};
    GameObject* sun = scene_->CreateObject("Sun");
    sun->AddComponent<Light>()->intensity = 0.0f;
    // Looking straight down at a plane facing up, then straight up at one facing down.
    camera_->GetTransform().SetPositionAndRotation({0, 5, 0}, Euler(90, 0, 0));
    MeshRenderer* plane = AddMesh(MeshBuilder::Plane(20, 20), {0, 0, 0}, Color{1, 1, 1, 1}, false);
    const int up = At(Frame(), kW / 2, kH / 2).r;
    plane->GetTransform().SetPositionAndRotation({0, 10, 0}, Euler(180, 0, 0));
    camera_->GetTransform().SetRotation(Euler(-90, 0, 0));
    const int down = At(Frame(), kW / 2, kH / 2).r;
    EXPECT_NEAR(up, 0.5 * 1.1 * 255, 3);
    EXPECT_NEAR(down, 0.5 * 0.54 * 255, 3);
}

TEST_F(RenderFrame, SkyGradientShowsTopAndBottomColours) {
    camera_->clearFlags = CameraClear::Skybox;
    SkyMaterial& sky = renderer_->Settings().sky;
    sky.topColor = Color{1, 0, 0, 1};
    sky.horizonColor = Color{0, 1, 0, 1};
    sky.bottomColor = Color{0, 0, 1, 1};
    sky.sunSize = 0.0f;
    camera_->GetTransform().SetRotation(Euler(-90, 0, 0));  // look straight up
    ExpectColor(At(Frame(), kW / 2, kH / 2), 255, 0, 0, 4);
    camera_->GetTransform().SetRotation(Euler(90, 0, 0));  // straight down
    ExpectColor(At(Frame(), kW / 2, kH / 2), 0, 0, 255, 4);
    camera_->GetTransform().SetRotation(IdentityQuat());  // the horizon across the middle
    Rgba8 mid = At(Frame(), kW / 2, kH / 2);
    EXPECT_GT(mid.g, 200);
}

TEST_F(RenderFrame, CloudsCoverPartOfTheSkyAndDrift) {
    camera_->clearFlags = CameraClear::Skybox;
    SkyMaterial& sky = renderer_->Settings().sky;
    sky.topColor = sky.horizonColor = Color{0, 0, 1, 1};
    sky.sunSize = 0.0f;
    sky.cloudColor = Color{1, 1, 1, 1};
    camera_->GetTransform().SetRotation(Euler(-35, 0, 0));  // up the sky, over many clouds
    auto whiteShare = [&](const Image& img) {
        int white = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) white += img.Get(x, y).r > 128;
        return float(white) / float(kW * kH);
    };
    EXPECT_EQ(whiteShare(Frame()), 0.0f);  // no cover: clear blue
    sky.cloudCover = 0.5f;
    const Image first = Frame();
    const float some = whiteShare(first);
    EXPECT_GT(some, 0.05f);
    EXPECT_LT(some, 0.95f);
    sky.cloudCover = 1.0f;
    EXPECT_GT(whiteShare(Frame()), some);  // overcast covers more
    // They drift with time.
    sky.cloudCover = 0.5f;
    sky.cloudSpeed = 400.0f;
    for (int i = 0; i < 30; ++i) scene_->Step(1.0f / 60.0f);
    const Image later = Frame();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) changed += std::abs(int(later.Get(x, y).r) - int(first.Get(x, y).r)) > 40;
    EXPECT_GT(changed, kW * kH / 20);
}

TEST_F(RenderFrame, ExponentialSquaredFogHidesFarObjects) {
    RenderSettings& s = renderer_->Settings();
    s.fog = true;
    s.fogMode = FogMode::ExponentialSquared;
    s.fogColor = Color{0.8f, 0.8f, 0.8f, 1};
    s.fogDensity = 0.0055f;
    AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, 5}, Color{1, 0, 0, 1});
    Rgba8 nearBox = At(Frame(), kW / 2, kH / 2);
    EXPECT_GT(nearBox.r, 240);  // exp(-(0.0055*4.5)^2) ~ 0.9994
    scene_->Find("Mesh")->GetTransform().SetPosition({0, 0, 600});
    scene_->Find("Mesh")->GetTransform().SetLocalScale({120, 120, 1});
    camera_->farClipPlane = 2000;
    Rgba8 farBox = At(Frame(), kW / 2, kH / 2);  // exp(-(0.0055*600)^2) ~ 0.00002
    ExpectColor(farBox, 204, 204, 204, 3);
}

TEST_F(RenderFrame, SunShadowDarkensTheGroundUnderABoxFromQualityOne) {
    renderer_->Settings().ambientColor = Color{0.2f, 0.2f, 0.2f, 1};
    renderer_->Settings().shadowStrength = 1.0f;
    GameObject* sun = scene_->CreateObject("Sun");
    Light* light = sun->AddComponent<Light>();
    light->color = Color{1, 1, 1, 1};
    sun->GetTransform().SetRotation(LookRotation({0, -1, 0.001f}, {0, 0, 1}));
    // Camera above the ground looking down; a box floats between the sun and the ground.
    camera_->GetTransform().SetPositionAndRotation({0, 10, 0}, Euler(90, 0, 0));
    AddMesh(MeshBuilder::Plane(40, 40), {0, 0, 0}, Color{1, 1, 1, 1}, false);
    MeshRenderer* box = AddMesh(MeshBuilder::Box({2, 0.2f, 2}), {6, 4, 0}, Color{1, 1, 1, 1}, false);
    (void)box;
    const Vec3 shadowSpot = camera_->WorldToScreenPoint({6, 0, 0});
    const Vec3 litSpot = camera_->WorldToScreenPoint({-6, 0, 0});
    QualitySettings::SetQualityLevel(2);
    Image img = Frame();
    Rgba8 shaded = At(img, int(shadowSpot.x), int(shadowSpot.y));
    Rgba8 lit = At(img, int(litSpot.x), int(litSpot.y));
    EXPECT_GT(lit.r, 240);
    EXPECT_LT(shaded.r, 80);  // ambient only
    EXPECT_GT(renderer_->GetStats().shadowCasters, 0);
    QualitySettings::SetQualityLevel(0);  // no shadows at quality 0
    img = Frame();
    EXPECT_GT(At(img, int(shadowSpot.x), int(shadowSpot.y)).r, 240);
    EXPECT_EQ(renderer_->GetStats().shadowCasters, 0);
}

// A strategy camera high behind the field looks at the ground from far off: the armies stand
// 80 to 150 units away. The shadow map covers the ground it sees, not the air in front of it.
TEST_F(RenderFrame, ShadowsReachTheGroundAStrategyCameraLooksAt) {
    renderer_->Settings().ambientColor = Color{0.2f, 0.2f, 0.2f, 1};
    renderer_->Settings().shadowStrength = 1.0f;
    GameObject* sun = scene_->CreateObject("Sun");
    Light* light = sun->AddComponent<Light>();
    light->color = Color{1, 1, 1, 1};
    sun->GetTransform().SetRotation(LookRotation({0, -1, 0.001f}, {0, 0, 1}));
    camera_->fieldOfView = 30.0f;
    camera_->farClipPlane = 900.0f;
    camera_->GetTransform().SetPositionAndRotation({0, 24, -75}, Euler(12, 0, 0));
    AddMesh(MeshBuilder::Plane(400, 400), {0, 0, 0}, Color{1, 1, 1, 1}, false);
    AddMesh(MeshBuilder::Box({16, 0.5f, 16}), {0, 6, 30}, Color{1, 1, 1, 1}, false);
    QualitySettings::SetQualityLevel(3);
    const Image img = Frame();
    // The shadow falls straight down, on the ground just past the floating board; the ground
    // beside it is lit.
    const Vec3 shaded = camera_->WorldToScreenPoint({0, 0, 37});
    const Vec3 lit = camera_->WorldToScreenPoint({20, 0, 37});
    ASSERT_GT(shaded.z, 100.0f);  // well past the old 90-unit sphere in front of the lens
    EXPECT_LT(At(img, int(shaded.x), int(shaded.y)).r, 80);
    EXPECT_GT(At(img, int(lit.x), int(lit.y)).r, 240);
}

// The preparation alone, with no surface: the same culling and shadow casters as a drawn frame.
TEST_F(RenderFrame, PreparingAFrameCountsWhatTheFrameDraws) {
    MeshPtr shared = MakeMesh(MeshBuilder::Box({0.2f, 0.2f, 0.2f}));
    for (int i = 0; i < 30; ++i) {
        GameObject* o = scene_->CreateObject("Part");
        // Every third one behind the camera.
        o->GetTransform().SetPosition({float(i % 5) * 0.5f - 1.0f, 0.0f, i % 3 == 0 ? -8.0f : 8.0f});
        o->AddComponent<MeshRenderer>(shared, Color{1, 1, 1, 1});
    }
    QualitySettings::SetQualityLevel(2);
    Frame();
    const RenderStats drawn = renderer_->GetStats();
    ASSERT_EQ(drawn.instances, 20);
    ASSERT_GT(drawn.shadowCasters, 0);

    renderer_->AttachSurface(nullptr);
    const RenderStats prepared = renderer_->PrepareFrame();
    EXPECT_EQ(prepared.instances, drawn.instances);
    EXPECT_EQ(prepared.shadowCasters, drawn.shadowCasters);
    EXPECT_EQ(prepared.cameras, 1);
    EXPECT_EQ(renderer_->GetStats().instances, drawn.instances);  // the last drawn frame's, kept
    renderer_->AttachSurface(window_);
}

// Figures of three levels (a root, a body turned on it and a part on the body, the body and
// the part drawn) whose roots moved since the last frame: their world matrices are stale, and
// several workers compute them without refreshing them. The frame is the one a single worker
// draws, pixel for pixel, and not the one of the matrices cached at the pose before.
TEST_F(RenderFrame, StaleFiguresDrawTheSameWithOneWorkerOrSeveral) {
    MeshPtr box = MakeMesh(MeshBuilder::Box({0.3f, 0.3f, 0.3f}));
    std::vector<Transform*> roots;
    for (int i = 0; i < 1200; ++i) {
        GameObject* root = scene_->CreateObject("Root");
        GameObject* body = scene_->CreateObject("Body", root);
        body->GetTransform().SetLocalPosition({0.0f, 0.2f, 0.0f});
        body->GetTransform().SetLocalRotation(Euler(0.0f, float(i % 7) * 10.0f, 0.0f));
        body->AddComponent<MeshRenderer>(box, Color{float(i % 5) * 0.25f, 1.0f, 0.0f, 1.0f})->unlit = true;
        GameObject* part = scene_->CreateObject("Part", body);
        part->GetTransform().SetLocalPosition({0.25f, 0.3f, 0.0f});
        part->GetTransform().SetLocalScale(Vec3(0.6f));
        part->AddComponent<MeshRenderer>(box, Color{1.0f, 0.0f, float(i % 3) * 0.5f, 1.0f})->unlit = true;
        roots.push_back(&root->GetTransform());
    }
    auto pose = [&](float shift) {
        for (size_t i = 0; i < roots.size(); ++i)
            roots[i]->SetPositionAndRotation({float(i % 40) * 0.6f - 12.0f + shift, float(i / 40 % 6) * 0.8f - 2.0f, 8.0f + float(i / 240) * 1.5f},
                                             Euler(0.0f, shift * 40.0f, 0.0f));
    };
    SetWorkerCount(1);
    pose(0.0f);
    const Image one = Frame();
    pose(0.3f);
    const Image moved = Frame();  // caches the matrices of this pose
    ASSERT_GT(renderer_->GetStats().instances, 1000);  // of 2,400: more than the workers' blocks
    pose(0.0f);
    SetWorkerCount(4);
    const Image four = Frame();
    SetWorkerCount(1);
    int differing = 0, movedDiffering = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            differing += four.Get(x, y) != one.Get(x, y);
            movedDiffering += moved.Get(x, y) != one.Get(x, y);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(movedDiffering, 50);  // the poses are told apart
}

TEST(ShadowVolume, CoversTheGroundInViewAndNotTheAirBeforeTheLens) {
    Scene scene("Fit");
    GameObject* o = scene.CreateObject("Camera");
    Camera* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 30.0f;
    cam->nearClipPlane = 0.5f;
    const float aspect = 16.0f / 9.0f;
    const std::vector<Terrain*> none;
    Vec3 focus;
    float radius = 0.0f;
    // Strategy view: high behind the field, tilted 12 degrees down.
    o->GetTransform().SetPositionAndRotation({0, 24, -75}, Euler(12, 0, 0));
    FitShadowVolume(*cam, aspect, none, 150.0f, focus, radius);
    const Vec3 eye = o->GetTransform().GetPosition();
    // Ground points seen at the bottom edge, the middle and far up the screen are inside;
    // the camera and the air just in front of it are not.
    for (Vec2 px : {Vec2(640, 10), Vec2(640, 360), Vec2(80, 300), Vec2(1200, 300)}) {
        Camera::SetScreenSize(1280, 720);
        const Ray r = cam->ScreenPointToRay(px);
        ASSERT_LT(r.direction.y, 0.0f);
        const Vec3 ground = r.origin + r.direction * (-r.origin.y / r.direction.y);
        if (Distance(ground, eye) > 150.0f) continue;
        EXPECT_LE(Distance(ground, focus), radius + 0.5f) << px.x << "," << px.y;
    }
    EXPECT_GT(Distance(eye, focus), radius);
    EXPECT_LT(radius, 110.0f);
    EXPECT_EQ(radius, std::floor(radius));
    // A camera on the ground looking level: a sphere around the view ahead, within reach.
    o->GetTransform().SetPositionAndRotation({0, 1.7f, 0}, IdentityQuat());
    FitShadowVolume(*cam, aspect, none, 60.0f, focus, radius);
    EXPECT_GT(focus.z, 0.0f);
    EXPECT_LE(radius, 60.0f);
    EXPECT_LE(Distance(Vec3(0, 0, 50), focus), radius);
    // Looking at the sky from high up, nothing stands in view: the sphere in front of the lens.
    o->GetTransform().SetPositionAndRotation({0, 60, 0}, Euler(-60, 0, 0));
    FitShadowVolume(*cam, aspect, none, 80.0f, focus, radius);
    EXPECT_FLOAT_EQ(radius, 40.0f);
    EXPECT_NEAR(Distance(focus, Vec3(0, 60, 0)), 40.0f, 1e-3f);
    Camera::SetScreenSize(1280, 720);
}

TEST_F(RenderFrame, ShadowVolumeFollowsTheHeightOfTheTerrains) {
    // A camera over a high plateau sees ground 50 units up: the shadows reach it.
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({400, 10, 400});
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-200, 50, -200});
    Terrain* terrain = t->AddComponent<Terrain>(data);
    GameObject* o = scene_->CreateObject("Probe");
    Camera* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 30.0f;
    o->GetTransform().SetPositionAndRotation({0, 74, -75}, Euler(12, 0, 0));
    Vec3 focus;
    float radius = 0.0f;
    FitShadowVolume(*cam, 16.0f / 9.0f, {terrain}, 150.0f, focus, radius);
    EXPECT_GT(focus.y, 45.0f);
    EXPECT_LE(Distance(Vec3(0, 50, 0), focus), radius);
}

TEST_F(RenderFrame, GrassBeyondTheDetailDistanceIsNotDrawn) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({128, 1, 128});
    data->SetDetailResolution(64, 16);
    DetailPrototype proto;
    proto.healthyColor = proto.dryColor = Color{0.2f, 0.9f, 0.2f, 1};
    data->SetDetailPrototypes({proto});
    data->SetDetailLayer(0, 0, 64, 64, 0, std::vector<int>(64 * 64, 1));
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-64, 0, -64});
    Terrain* terrain = t->AddComponent<Terrain>(data);
    // In a corner, looking across the whole field.
    camera_->GetTransform().SetPositionAndRotation({-60, 20, -60}, LookRotation(Normalize(Vec3(1, -0.4f, 1))));
    camera_->farClipPlane = 500;
    QualitySettings::SetQualityLevel(0);
    Frame();
    const int all = renderer_->GetStats().instances;
    terrain->detailObjectDistance = 40.0f;
    Frame();
    const int near = renderer_->GetStats().instances;
    EXPECT_GT(all, 4);  // the field is drawn in chunks
    EXPECT_GT(near, 0);
    EXPECT_LT(near, all / 2);
}

TEST_F(RenderFrame, TerrainLayersSharingATextureKeepTheirOwnColours) {
    Image pinkish(4, 4, Rgba8{255, 128, 255, 255});
    Image white(4, 4, Rgba8{255, 255, 255, 255});
    TextureDef def;
    def.repeat = true;
    const TextureHandle shared = Renderer::CreateTexture(pinkish, def);
    const TextureHandle other = Renderer::CreateTexture(white, def);
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({20, 1, 20});
    TerrainLayer red, green;
    red.color = Color{1, 0, 0, 1};
    green.color = Color{0, 1, 0, 1};
    red.textureId = green.textureId = int(shared.index);
    data->SetTerrainLayers({red, green});
    data->SetAlphamapResolution(4);
    std::vector<float> w;
    for (int i = 0; i < 16; ++i) w.insert(w.end(), {0.5f, 0.5f});
    data->SetAlphamaps(0, 0, 4, 4, w);
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-10, 0, -10});
    t->AddComponent<Terrain>(data);
    renderer_->Settings().ambientColor = Color{0.8f, 0.8f, 0.8f, 1};
    scene_->CreateObject("Sun")->AddComponent<Light>()->intensity = 0.0f;
    camera_->GetTransform().SetPositionAndRotation({0, 12, 0}, Euler(90, 0, 0));
    // Half red and half green, both through the one texture (green halved): 0.88 of ambient.
    ExpectColor(At(Frame(), kW / 2, kH / 2), int(0.5f * 0.88f * 255), int(0.25f * 0.88f * 255), 0, 4);
    // The green layer through a texture of its own.
    TerrainLayer green2 = green;
    green2.textureId = int(other.index);
    data->SetTerrainLayers({red, green2});
    data->SetAlphamaps(0, 0, 4, 4, w);
    ExpectColor(At(Frame(), kW / 2, kH / 2), int(0.5f * 0.88f * 255), int(0.5f * 0.88f * 255), 0, 4);
    Renderer::DestroyTexture(shared);
    Renderer::DestroyTexture(other);
}

TEST_F(RenderFrame, OverlayDrawsInPixelsFromTheBottomLeft) {
    const OverlayVertex v[4] = {{0, 0, 0, 0, PackRgba(255, 255, 0)},
                                {10, 0, 1, 0, PackRgba(255, 255, 0)},
                                {10, 8, 1, 1, PackRgba(255, 255, 0)},
                                {0, 8, 0, 1, PackRgba(255, 255, 0)}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    renderer_->DrawOverlay({}, v, idx);
    EXPECT_EQ(renderer_->GetQueuedOverlayBatches(), 1u);
    Image img = Frame();
    EXPECT_EQ(renderer_->GetQueuedOverlayBatches(), 0u);  // one frame only
    ExpectColor(At(img, 2, 2), 255, 255, 0);
    ExpectColor(At(img, 9, 7), 255, 255, 0);
    ExpectColor(At(img, 11, 2), 0, 0, 255);
    ExpectColor(At(img, 2, 9), 0, 0, 255);
    // The next frame has no overlay.
    ExpectColor(At(Frame(), 2, 2), 0, 0, 255);
}

TEST_F(RenderFrame, OverlayTexturesAreSampledAndUpdatedInPlace) {
    Image tex(2, 1, {255, 0, 0, 255});
    tex.Set(1, 0, {0, 255, 0, 255});
    TextureHandle h = Renderer::CreateTexture(tex, TextureDef{TextureFilter::Nearest, false});
    ASSERT_TRUE(h);
    auto drawQuad = [&] {
        const OverlayVertex v[4] = {{0, 0, 0, 0}, {kW, 0, 1, 0}, {kW, kH, 1, 1}, {0, kH, 0, 1}};
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->DrawOverlay(h, v, idx);
    };
    drawQuad();
    Image img = Frame();
    ExpectColor(At(img, 5, 10), 255, 0, 0);
    ExpectColor(At(img, kW - 5, 10), 0, 255, 0);
    ASSERT_TRUE(Renderer::UpdateTexture(h, 1, 0, Image(1, 1, {255, 255, 255, 255})));
    drawQuad();
    img = Frame();
    ExpectColor(At(img, 5, 10), 255, 0, 0);
    ExpectColor(At(img, kW - 5, 10), 255, 255, 255);
    Renderer::DestroyTexture(h);
    EXPECT_FALSE(Renderer::IsTextureValid(h));
    EXPECT_FALSE(Renderer::UpdateTexture(h, tex));
    // A stale handle draws vertex colour (white) instead of failing.
    drawQuad();
    ExpectColor(At(Frame(), 5, 10), 255, 255, 255);
}

TEST_F(RenderFrame, ManyRenderersOfOneMeshDrawAsOneInstancedBatch) {
    MeshPtr shared = MakeMesh(MeshBuilder::Box({0.1f, 0.1f, 0.1f}));
    for (int i = 0; i < 400; ++i) {
        GameObject* o = scene_->CreateObject("Part");
        o->GetTransform().SetPosition({float(i % 20) * 0.2f - 2.0f, float(i / 20) * 0.2f - 2.0f, 8.0f});
        o->AddComponent<MeshRenderer>(shared, Color{1, 1, 1, 1})->unlit = true;
    }
    QualitySettings::SetQualityLevel(0);
    Frame();
    const RenderStats& st = renderer_->GetStats();
    EXPECT_EQ(st.instances, 400);
    // clear + one mesh batch + the stretch to the output
    EXPECT_LE(st.drawCalls, 3);
}

TEST_F(RenderFrame, HiddenOrCulledRenderersAreNotDrawn) {
    MeshRenderer* a = AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, 5}, Color{1, 0, 0, 1});
    AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, -5}, Color{1, 0, 0, 1});  // behind the camera
    Frame();
    EXPECT_EQ(renderer_->GetStats().instances, 1);
    a->visible = false;
    Image img = Frame();
    EXPECT_EQ(renderer_->GetStats().instances, 0);
    ExpectColor(At(img, kW / 2, kH / 2), 0, 0, 255);
    a->visible = true;
    camera_->cullingMask = ~(1u << 3);
    a->GetGameObject().SetLayer(3);
    Frame();
    EXPECT_EQ(renderer_->GetStats().instances, 0);
}

TEST_F(RenderFrame, LinesAndParticlesShowTheirColours) {
    GameObject* lo = scene_->CreateObject("Line");
    LineRenderer* line = lo->AddComponent<LineRenderer>();
    line->SetPositions({-5, 0, 5}, {5, 0, 5});
    line->width = 0.5f;
    line->color = Color{1, 1, 0, 1};
    Image img = Frame();
    ExpectColor(At(img, kW / 2, kH / 2), 255, 255, 0);
    EXPECT_EQ(renderer_->GetStats().lines, 1);
    lo->SetActive(false);

    GameObject* po = scene_->CreateObject("Burst");
    po->GetTransform().SetPosition({0, 0, 5});
    ParticleEmitter* e = po->AddComponent<ParticleEmitter>();
    e->SetRandomSeed(7);
    e->startSpeed = 0.0f;
    e->rateOverTime = 0.0f;
    e->startSize = e->endSize = 3.0f;
    e->startColor = e->endColor = Color{1, 0, 1, 1};
    e->Emit(1);
    img = Frame();
    ExpectColor(At(img, kW / 2, kH / 2), 255, 0, 255, 6);  // soft sprite: full at its centre
    EXPECT_EQ(renderer_->GetStats().particles, 1);
}

// A round puff that cuts into a wall fades where it meets it, instead of showing a hard edge
// along the wall; where nothing stands behind it, it shows in full.
TEST_F(RenderFrame, RoundParticlesFadeWhereTheyMeetTheScene) {
    camera_->backgroundColor = Color{0, 0, 0, 1};
    // A black wall over the left half, just behind the puff's centre.
    AddMesh(MeshBuilder::Quad(10, 20), {-5.0f, 0, 5.3f}, Color{0, 0, 0, 1});
    GameObject* po = scene_->CreateObject("Puff");
    po->GetTransform().SetPosition({0, 0, 5});
    ParticleEmitter* e = po->AddComponent<ParticleEmitter>();
    e->SetRandomSeed(7);
    e->startSpeed = 0.0f;
    e->rateOverTime = 0.0f;
    e->startLifetime = 100.0f;
    e->startSize = e->endSize = 4.0f;
    e->startColor = e->endColor = Color{1, 1, 1, 1};
    e->Emit(1);
    const Image img = Frame();
    const Vec3 overWall = camera_->WorldToScreenPoint({-0.5f, 0, 5});
    const Vec3 open = camera_->WorldToScreenPoint({0.5f, 0, 5});
    const int wallSide = At(img, int(overWall.x), int(overWall.y)).r;
    const int openSide = At(img, int(open.x), int(open.y)).r;
    EXPECT_GT(openSide, 150);
    EXPECT_LT(wallSide, openSide / 3);  // 0.3 units of depth over a 2-unit fade
    EXPECT_GT(wallSide, 10);            // faded, not cut away
}

TEST_F(RenderFrame, BloomSpreadsBrightPixelsWhenSwitchedOn) {
    AddMesh(MeshBuilder::Box({0.6f, 0.6f, 0.1f}), {0, 0, 5}, Color{1, 1, 1, 1});
    camera_->backgroundColor = Color{0, 0, 0, 1};
    const Vec3 beside = camera_->WorldToScreenPoint({0.6f, 0, 5});
    Rgba8 off = At(Frame(), int(beside.x), int(beside.y));
    camera_->postProcessing.enabled = true;
    camera_->postProcessing.bloomColor = Color{1, 0.5f, 0, 1};
    Rgba8 on = At(Frame(), int(beside.x), int(beside.y));
    EXPECT_LT(off.r, 5);
    EXPECT_GT(on.r, off.r + 10);
    EXPECT_GT(on.r, on.b);  // tinted by the bloom colour
    QualitySettings::SetQualityLevel(2);  // bloom is not allowed below quality 3
    Rgba8 low = At(Frame(), int(beside.x), int(beside.y));
    EXPECT_LT(low.r, 5);
}

TEST_F(RenderFrame, LowRenderResolutionIsStretchedOverTheOutput) {
    AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, 5}, Color{1, 0, 0, 1});
    QualitySettings::SetRenderResolution(16, 12);
    Image img = Frame();
    ASSERT_EQ(img.Width(), kW);
    ExpectColor(At(img, kW / 2, kH / 2), 255, 0, 0, 4);
}

TEST_F(RenderFrame, TerrainDrawsItsPaintLayers) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({20, 10, 20});
    TerrainLayer grass;
    grass.color = Color{0, 1, 0, 1};
    TerrainLayer sand;
    sand.color = Color{1, 0, 0, 1};
    data->SetTerrainLayers({grass, sand});
    data->SetAlphamapResolution(4);
    // Right half (x >= 10) painted with the second layer.
    std::vector<float> w;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            w.push_back(x < 2 ? 1.0f : 0.0f);
            w.push_back(x < 2 ? 0.0f : 1.0f);
        }
    data->SetAlphamaps(0, 0, 4, 4, w);
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-10, 0, -10});
    t->AddComponent<Terrain>(data);
    renderer_->Settings().ambientColor = Color{1, 1, 1, 1};
    GameObject* sun = scene_->CreateObject("Sun");
    sun->AddComponent<Light>()->intensity = 0.0f;
    camera_->GetTransform().SetPositionAndRotation({0, 12, 0}, Euler(90, 0, 0));
    Image img = Frame();
    EXPECT_EQ(renderer_->GetStats().terrains, 1);
    const Vec3 left = camera_->WorldToScreenPoint({-6, 0, 0});
    const Vec3 right = camera_->WorldToScreenPoint({6, 0, 0});
    ExpectColor(At(img, int(left.x), int(left.y)), 0, 255, 0, 4);
    ExpectColor(At(img, int(right.x), int(right.y)), 255, 0, 0, 4);
}

TEST_F(RenderFrame, TerrainTreesAndGrassJoinTheInstancedMeshes) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({20, 10, 20});
    data->SetTreePrototypes({TreePrototype{"Tree", 0.0f}});
    std::vector<TreeInstance> trees(3);
    for (int i = 0; i < 3; ++i) trees[size_t(i)].position = Vec3(0.3f + 0.2f * float(i), 0, 0.5f);
    data->SetTreeInstances(trees, true);
    data->SetDetailResolution(8, 8);
    data->SetDetailPrototypes({DetailPrototype{}});
    std::vector<int> density(64, 2);
    data->SetDetailLayer(0, 0, 8, 8, 0, density);
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-10, 0, -10});
    Terrain* terrain = t->AddComponent<Terrain>(data);
    camera_->GetTransform().SetPositionAndRotation({0, 30, 0}, Euler(90, 0, 0));
    QualitySettings::SetQualityLevel(0);
    Image img = Frame();
    EXPECT_EQ(renderer_->GetStats().instances, 3 + 1);  // three trees and one grass mesh
    // Seen from above, a tree's crown covers the ground where it stands.
    const Vec3 tree = camera_->WorldToScreenPoint({-10 + 0.5f * 20, 0, 0});
    const Rgba8 crown = At(img, int(tree.x), int(tree.y));
    EXPECT_GT(crown.g, crown.r);
    EXPECT_GT(crown.g, crown.b);
    terrain->drawTreesAndFoliage = false;
    Frame();
    EXPECT_EQ(renderer_->GetStats().instances, 0);
}

TEST_F(RenderFrame, ScreenshotWritesThePngOfTheLastFrame) {
    AddMesh(MeshBuilder::Box({1, 1, 1}), {0, 0, 5}, Color{1, 0, 0, 1});
    const Image frame = Frame();
    auto path = std::filesystem::temp_directory_path() / "vx_render_shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer_->SaveScreenshot(path.string()));
    // The file holds that frame, pixel for pixel: the red box on the clear colour.
    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    std::filesystem::remove(path);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // Pixel (x, y) of the file, row 0 at the top as in the frame.
    auto filePixel = [&](int x, int y) {
        const unsigned char* p = png + (size_t(y) * kW + size_t(x)) * 4;
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) differing += filePixel(x, y) != frame.Get(x, y);
    const Rgba8 centre = filePixel(kW / 2, kH / 2), corner = filePixel(0, 0);
    stbi_image_free(png);
    EXPECT_EQ(differing, 0);
    ExpectColor(centre, 255, 0, 0);
    ExpectColor(corner, 0, 0, 255);
}

TEST(RendererHeadless, DrawsNothingButKeepsBookkeeping) {
    Scene scene("Headless");
    Renderer& r = scene.GetOrCreateSystem<Renderer>();
    EXPECT_FALSE(r.Render());
    const OverlayVertex v[3] = {{0, 0}, {1, 0}, {0, 1}};
    const uint32_t good[3] = {0, 1, 2};
    const uint32_t bad[3] = {0, 1, 7};
    r.DrawOverlay({}, v, good);
    r.DrawOverlay({}, v, bad);  // refers past the vertices: refused
    EXPECT_EQ(r.GetQueuedOverlayBatches(), 1u);
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(r.GetQueuedOverlayBatches(), 0u);
    EXPECT_TRUE(r.ReadLastFrame().Empty());
    EXPECT_FALSE(r.SaveScreenshot("/tmp/never.png"));
    TextureHandle h = Renderer::CreateTexture(Image(4, 4, {1, 2, 3, 4}));
    int w = 0, hh = 0;
    EXPECT_TRUE(Renderer::GetTextureSize(h, w, hh));
    EXPECT_EQ(w, 4);
    EXPECT_FALSE(Renderer::CreateTexture(Image()));
    Renderer::DestroyTexture(h);
    TextureHandle again = Renderer::CreateTexture(Image(2, 2));
    EXPECT_EQ(again.index, h.index);  // the slot is reused...
    EXPECT_NE(again.generation, h.generation);  // ...under a new generation
    EXPECT_FALSE(Renderer::IsTextureValid(h));
    Renderer::DestroyTexture(again);
}

// Preparation with no display: enough renderers for the cull pass to be shared out to the
// workers give the same counts with one worker or several, and a renderer that changes its mesh
// is batched with that mesh from the next frame on (renderers remember their batch).
TEST(PrepareFrameHeadless, TheSameFrameWithAnyWorkersAndBatchesFollowTheMesh) {
    QualitySettings::SetQualityLevel(4);
    Scene scene("PrepareTest");
    Renderer& renderer = scene.GetOrCreateSystem<Renderer>();
    GameObject* camObj = scene.CreateObject("Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<Camera>()->fieldOfView = 60.0f;
    camObj->GetTransform().SetPositionAndRotation({0, 10, -40}, Euler(15, 0, 0));
    MeshPtr box = MakeMesh(MeshBuilder::Box({0.2f, 0.2f, 0.2f}));
    MeshPtr ball = MakeMesh(MeshBuilder::Sphere(0.2f, 6, 6));
    std::vector<MeshRenderer*> parts;
    for (int i = 0; i < 6000; ++i) {
        GameObject* root = scene.CreateObject("Root");
        root->GetTransform().SetPosition({float(i % 100) - 50.0f, 0.0f, float(i / 100) * 2.0f - 60.0f});
        GameObject* part = scene.CreateObject("Part", root);
        part->GetTransform().SetLocalPosition({0, 1, 0});
        parts.push_back(part->AddComponent<MeshRenderer>(box, Color{1, 1, 1, 1}));
    }
    scene.Step(1.0f / 60.0f);
    SetWorkerCount(1);
    const RenderStats one = renderer.PrepareFrame();
    ASSERT_GT(one.instances, 100);
    ASSERT_LT(one.instances, 6000);  // some out of view
    SetWorkerCount(4);
    const RenderStats four = renderer.PrepareFrame();
    EXPECT_EQ(four.instances, one.instances);
    EXPECT_EQ(four.shadowCasters, one.shadowCasters);
    EXPECT_EQ(four.drawCalls, one.drawCalls);

    // Moving every root changes the parts' world matrices: the same counts, computed again.
    for (MeshRenderer* r : parts)
        if (Transform* root = r->GetTransform().GetParent()) root->SetPosition(root->GetPosition() + Vec3(500.0f, 0.0f, 0.0f));
    EXPECT_LT(renderer.PrepareFrame().instances, one.instances);
    for (MeshRenderer* r : parts)
        if (Transform* root = r->GetTransform().GetParent()) root->SetPosition(root->GetPosition() - Vec3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer.PrepareFrame().instances, one.instances);

    // One visible part turns into a ball: one batch more in the view and in the shadow map.
    SetWorkerCount(1);
    const RenderStats before = renderer.PrepareFrame();
    parts[5050]->mesh = ball;
    const RenderStats after = renderer.PrepareFrame();
    EXPECT_EQ(after.instances, before.instances);
    EXPECT_EQ(after.drawCalls, before.drawCalls + 2);
    parts[5050]->mesh = box;
    EXPECT_EQ(renderer.PrepareFrame().drawCalls, before.drawCalls);
}


// A terrain edited block by block (heights, paint and the grass on it following) is drawn just
// as a fresh copy of its final grids: the blocks the drawing took match the whole, and grass
// planted far beyond the budget is thinned as a fresh copy's is.
TEST_F(RenderFrame, AGroundEditedBlockByBlockDrawsAsAFreshCopyOfIt) {
    QualitySettings::SetQualityLevel(0);  // the smallest grass budget
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({64, 12, 64});
    TerrainLayer red, green;
    red.color = {0.8f, 0.2f, 0.1f, 1};
    green.color = {0.1f, 0.7f, 0.2f, 1};
    data->SetTerrainLayers({green, red});
    data->SetAlphamapResolution(32);
    data->SetDetailResolution(32, 16);
    DetailPrototype proto;
    proto.healthyColor = proto.dryColor = Color{0.9f, 0.9f, 0.2f, 1};
    data->SetDetailPrototypes({proto});
    data->SetDetailLayer(0, 0, 32, 32, 0, std::vector<int>(32 * 32, 1));
    GameObject* t = scene_->CreateObject("Terrain");
    t->GetTransform().SetPosition({-32, 0, -32});
    Terrain* terrain = t->AddComponent<Terrain>(data);
    terrain->detailObjectDistance = 500.0f;
    camera_->GetTransform().SetPositionAndRotation({0, 70, -30}, LookRotation(Normalize(Vec3(0, -1.6f, 1))));
    camera_->farClipPlane = 500;
    const Image flat = Frame();
    for (int step = 0; step < 6; ++step) {
        std::vector<float> hill(25);
        for (int i = 0; i < 25; ++i) hill[size_t(i)] = 0.15f * float(step + 1) + 0.02f * float(i % 5);
        data->SetHeightsDelayed(6 + 3 * step, 8 + step, 5, 5, hill);
        std::vector<float> track(4 * 4 * 2);
        for (int c = 0; c < 16; ++c) track[size_t(c) * 2 + 1] = 1.0f;
        data->SetAlphamaps(2 + 4 * step, 6, 4, 4, track);
        // Grass thinned and thickened over a block crossing a chunk's edge.
        data->SetDetailLayer(10 + 2 * step, 12 + step, 5, 3, 0, std::vector<int>(15, step % 2 == 0 ? 0 : 4));
        data->SyncHeightmap();
        Frame();
    }
    data->SetDetailLayer(0, 0, 16, 16, 0, std::vector<int>(16 * 16, 100));
    Frame();
    const Image edited = Frame();
    terrain->SetTerrainData(std::make_shared<TerrainData>(*data));
    const Image fresh = Frame();
    int differing = 0, changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            differing += edited.Get(x, y) != fresh.Get(x, y);
            changed += edited.Get(x, y) != flat.Get(x, y);
        }
    EXPECT_GT(changed, kW * kH / 20) << "the edits do not show";
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace vx
