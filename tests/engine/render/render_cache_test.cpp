// The renderer keeps its mesh renderers between frames, by hierarchy (the parts under one root
// form a group with one sphere). Every change to a cached figure - moved, turned, disabled,
// deactivated, re-parented, destroyed, a new mesh, new bounds, a new layer - must show in the
// very next frame. Headless: the counts of PrepareFrame.
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vx {
namespace {

// A root with a body (drawn) carrying an arm (drawn).
struct Figure {
    GameObject* root;
    MeshRenderer* body;
    MeshRenderer* arm;
};

// A camera at the origin looking along +z; no shadow map (quality 0), so the instances are
// the view's alone.
class RenderCache : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        QualitySettings::SetQualityLevel(0);
        SetWorkerCount(GetParam());
        scene_ = std::make_unique<Scene>("RenderCacheTest");
        renderer_ = &scene_->GetOrCreateSystem<Renderer>();
        GameObject* cam = scene_->CreateObject("Camera");
        cam->SetTag("MainCamera");
        camera_ = cam->AddComponent<Camera>();
        camera_->fieldOfView = 60.0f;
        box_ = MakeMesh(MeshBuilder::Box({0.5f, 0.5f, 0.5f}));
    }
    void TearDown() override {
        scene_.reset();
        SetWorkerCount(1);
        QualitySettings::SetQualityLevel(4);
    }

    Figure AddFigure(Vec3 at) {
        GameObject* root = scene_->CreateObject("Root");
        root->GetTransform().SetPosition(at);
        GameObject* body = scene_->CreateObject("Body", root);
        body->GetTransform().SetLocalPosition({0, 1, 0});
        GameObject* arm = scene_->CreateObject("Arm", body);
        arm->GetTransform().SetLocalPosition({0.5f, 0, 0});
        return {root, body->AddComponent<MeshRenderer>(box_), arm->AddComponent<MeshRenderer>(box_)};
    }
    int Drawn() {
        const RenderStats s = renderer_->PrepareFrame();
        EXPECT_EQ(s.shadowCasters, 0);
        return s.instances;
    }

    std::unique_ptr<Scene> scene_;
    Renderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
    MeshPtr box_;
};

constexpr Vec3 kInView{0, 0, 10}, kBehind{0, 0, -10};

struct Change {
    const char* name;
    Vec3 start;      // where the figure stands when cached
    int drawnAfter;  // of its two renderers
    std::function<void(Scene&, Figure&, Camera&)> apply;
};

// Each change after a frame that cached the figure (and ten more figures around it, so that
// several blocks and groups are involved), then the frame that must show it.
TEST_P(RenderCache, EveryChangeShowsInTheNextFrame) {
    const Change changes[] = {
        {"root moved out of view", kInView, 0, [](Scene&, Figure& f, Camera&) { f.root->GetTransform().SetPosition(kBehind); }},
        {"root moved and turned into view", kBehind, 2,
         [](Scene&, Figure& f, Camera&) { f.root->GetTransform().SetPositionAndRotation(kInView, Euler(0, 90, 0)); }},
        {"body moved on its root", kInView, 0,
         [](Scene&, Figure& f, Camera&) { f.body->GetTransform().SetLocalPosition({0, 1, -20}); }},
        {"arm moved into view from a root behind", kBehind, 1,
         [](Scene&, Figure& f, Camera&) { f.arm->GetTransform().SetLocalPosition({0, 0, 20}); }},
        {"arm scaled to reach into view from a root behind", kBehind, 1,
         [](Scene&, Figure& f, Camera&) { f.arm->GetTransform().SetLocalScale({200, 200, 200}); }},
        {"arm disabled", kInView, 1, [](Scene&, Figure& f, Camera&) { f.arm->SetEnabled(false); }},
        {"body deactivated", kInView, 0, [](Scene&, Figure& f, Camera&) { f.body->GetGameObject().SetActive(false); }},
        {"arm hidden", kInView, 1, [](Scene&, Figure& f, Camera&) { f.arm->visible = false; }},
        {"arm re-parented onto a root behind", kInView, 1,
         [](Scene& s, Figure& f, Camera&) {
             GameObject* other = s.CreateObject("Other");
             other->GetTransform().SetPosition(kBehind);
             f.arm->GetTransform().SetParent(&other->GetTransform(), false);
         }},
        {"arm re-parented from a root behind onto one in view", kBehind, 1,
         [](Scene& s, Figure& f, Camera&) {
             GameObject* other = s.CreateObject("Other");
             other->GetTransform().SetPosition(kInView);
             f.arm->GetTransform().SetParent(&other->GetTransform(), false);
         }},
        {"root put under a parent behind", kInView, 0,
         [](Scene& s, Figure& f, Camera&) {
             GameObject* other = s.CreateObject("Carrier");
             other->GetTransform().SetPosition({0, 0, -20});
             f.root->GetTransform().SetParent(&other->GetTransform(), false);
         }},
        {"arm destroyed", kInView, 1, [](Scene& s, Figure& f, Camera&) { s.DestroyImmediate(&f.arm->GetGameObject()); }},
        {"root destroyed", kInView, 0, [](Scene& s, Figure& f, Camera&) { s.DestroyImmediate(f.root); }},
        {"a new part under the root", kInView, 3,
         [](Scene& s, Figure& f, Camera&) {
             GameObject* hand = s.CreateObject("Hand", &f.arm->GetGameObject());
             hand->AddComponent<MeshRenderer>(f.arm->mesh);
         }},
        {"arm given a mesh reaching into view", kBehind, 1,
         [](Scene&, Figure& f, Camera&) { f.arm->mesh = MakeMesh(MeshBuilder::Box({60, 60, 60})); }},
        {"arm's mesh grown in place", kBehind, 2,
         [](Scene&, Figure& f, Camera&) {
             // Both parts share the mesh: its bounds now reach into view.
             for (MeshVertex& v : f.arm->mesh->vertices) v.position *= 120.0f;
             f.arm->mesh->RecalculateBounds();
         }},
        {"body's layer culled by the camera", kInView, 1,
         [](Scene&, Figure& f, Camera& cam) {
             cam.cullingMask = ~(1u << 5);
             f.body->GetGameObject().SetLayer(5);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int i = 0; i < 10; ++i) AddFigure({float(i - 5) * 0.5f, 0.0f, i % 2 ? 12.0f : -12.0f});  // 5 in view
        box_ = MakeMesh(MeshBuilder::Box({0.5f, 0.5f, 0.5f}));  // the others keep theirs
        Figure f = AddFigure(c.start);
        const int others = 10;
        const int before = Drawn();
        ASSERT_EQ(before, others + (c.start.z > 0 ? 2 : 0));
        EXPECT_EQ(Drawn(), before);  // a frame with no change
        c.apply(*scene_, f, *camera_);
        EXPECT_EQ(Drawn(), others + c.drawnAfter);
        EXPECT_EQ(Drawn(), others + c.drawnAfter);  // and it stays so
        TearDown();
    }
}

// Many figures over several blocks of groups, moved every frame: the same counts with one
// worker or several, and the same as a renderer that starts from nothing.
TEST_P(RenderCache, ManyMovingFiguresMatchAFreshStart) {
    std::vector<Figure> figures;
    for (int i = 0; i < 1500; ++i) figures.push_back(AddFigure({float(i % 50) - 25.0f, 0.0f, float(i / 50) * 1.5f - 20.0f}));
    for (int frame = 0; frame < 4; ++frame) {
        for (size_t i = 0; i < figures.size(); ++i)
            figures[i].root->GetTransform().SetPosition(figures[i].root->GetTransform().GetPosition() +
                                                        Vec3(0.0f, 0.0f, (i % 3 == 0 ? -6.0f : 2.0f)));
        const int cached = Drawn();
        // A new scene system from nothing: the same figures, no cache.
        Scene fresh("Fresh");
        Renderer& reference = fresh.GetOrCreateSystem<Renderer>();
        GameObject* cam = fresh.CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->fieldOfView = 60.0f;
        for (const Figure& f : figures) {
            GameObject* root = fresh.CreateObject("Root");
            root->GetTransform().SetPosition(f.root->GetTransform().GetPosition());
            GameObject* body = fresh.CreateObject("Body", root);
            body->GetTransform().SetLocalPosition({0, 1, 0});
            GameObject* arm = fresh.CreateObject("Arm", body);
            arm->GetTransform().SetLocalPosition({0.5f, 0, 0});
            body->AddComponent<MeshRenderer>(box_);
            arm->AddComponent<MeshRenderer>(box_);
        }
        const int expected = reference.PrepareFrame().instances;
        scene_->MakeCurrent();
        ASSERT_GT(expected, 0);
        EXPECT_EQ(cached, expected) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, RenderCache, ::testing::Values(1, 4));

}  // namespace
}  // namespace vx
