// Soldiers seen up close on the dressed ground, drawn on an offscreen target (needs a display:
// the test command runs under Xvfb): every unit type stands on its feet, casts a shadow and
// shows its side's colours; the run, strike, shot, fall and ragdoll poses move the body parts
// as they should. Set VX_LOOKS_PNG_DIR to a folder to keep the pictures.
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Looks.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/window/Window.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierAnimations.h"
#include "game/core/SavedValues.h"

#include "tests/game/HiddenWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace looks = content::looks;

namespace {

constexpr int kW = 960, kH = 540;

vx::GameObject* FindPart(vx::GameObject& root, const std::string& name) {
    if (root.GetName() == name) return &root;
    for (vx::Transform* c : root.GetTransform().GetChildren())
        if (vx::GameObject* f = FindPart(c->GetGameObject(), name)) return f;
    return nullptr;
}

// Lowest world height of the drawn body parts.
float LowestPoint(vx::GameObject& root) {
    float low = 1e9f;
    for (vx::MeshRenderer* r : root.GetComponentsInChildren<vx::MeshRenderer>()) {
        if (!r->visible || !r->mesh || !r->GetGameObject().IsActiveInHierarchy()) continue;
        const vx::Mat4 m = r->GetTransform().GetLocalToWorldMatrix();
        for (const vx::MeshVertex& v : r->mesh->vertices) low = std::min(low, vx::Vec3(m * vx::Vec4(v.position, 1.0f)).y);
    }
    return low;
}

class SoldierView : public vxtest::HiddenWindowTest {
protected:

    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_NE(window_, nullptr);
        SavedValues::ResetToInitialValues();
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::QualitySettings::SetQualityLevel(3);
        vx::QualitySettings::SetRenderResolution(0, 0);
        scene_ = std::make_unique<vx::Scene>("SoldierView");
        vx::Scene::BuildScope build(*scene_);
        renderer_ = &scene_->GetOrCreateSystem<vx::Renderer>();
        renderer_->AttachSurface(window_);
        renderer_->SetOffscreenTarget(kW, kH);

        // A flat dressed field with the plain's daylight.
        auto data = std::make_shared<vx::TerrainData>();
        data->SetHeightmapResolution(17);
        data->SetSize({64.0f, 1.0f, 64.0f});
        vx::GameObject* ground = scene_->CreateObject("Terrain");
        ground->GetTransform().SetPosition({-32.0f, 0.0f, -32.0f});
        ground->AddComponent<vx::TerrainCollider>();
        terrain_ = ground->AddComponent<vx::Terrain>(data);
        looks::GroundLook look;
        look.wornPatches = 0;
        look.trackWidth = 0.0f;
        look.grassPerUnit = 0.6f;
        looks::DressGround(*terrain_, look);
        looks::LightOpenPlain(*scene_);

        vx::GameObject* cam = scene_->CreateObject("Camera");
        cam->SetTag("MainCamera");
        camera_ = cam->AddComponent<vx::Camera>();
        camera_->fieldOfView = 30.0f;
        camera_->nearClipPlane = 0.2f;
    }
    void TearDown() override {
        scene_.reset();
        SavedValues::ResetToInitialValues();
    }

    // A soldier of `unitId` at `at`, facing `yaw`, with nothing driving it but the test.
    vx::GameObject* Place(const std::string& unitId, vx::Vec3 at, float yaw) {
        const Ranks* unit = nullptr;
        for (const Ranks& u : ArmyData::Default().Units())
            if (ArmyData::Default().UnitId(&u) == unitId) unit = &u;
        EXPECT_NE(unit, nullptr) << unitId;
        if (!unit) return nullptr;
        vx::GameObject* o = vx::Instantiate(*scene_, unit->_TemplateSoldiersRank, at, vx::Euler(0.0f, yaw, 0.0f));
        EXPECT_NE(o, nullptr) << unitId;
        if (!o) return nullptr;
        if (auto* s = o->GetComponent<Soldier>()) s->SetEnabled(false);
        if (auto* c = o->GetComponent<SoldierCombat>()) c->SetEnabled(false);
        if (auto* a = o->GetComponent<SoldierAnimations>()) a->SetEnabled(false);
        return o;
    }
    // Holds a soldier in `state` at `normalizedTime` of its clip (the animator has played a
    // frame already, so its state machine has started).
    static void Pose(vx::GameObject& o, const char* state, const char* flag, float normalizedTime) {
        vx::Animator* a = o.GetComponent<vx::Animator>();
        ASSERT_NE(a, nullptr);
        if (flag) a->SetBool(flag, true);
        ASSERT_TRUE(a->Play(state, normalizedTime)) << state;
        a->SetSpeed(0.0f);
    }
    static void ExpectHeld(vx::GameObject& o, const char* state) {
        const vx::Animator* a = o.GetComponent<vx::Animator>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetCurrentStateName(), state) << o.GetName();
        EXPECT_FALSE(a->IsInTransition()) << o.GetName();
    }

    vx::Image Frame() {
        scene_->Step(1.0f / 60.0f);
        return renderer_->ReadLastFrame();
    }
    void Keep(const vx::Image& img, const char* name) {
        const char* dir = std::getenv("VX_LOOKS_PNG_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        vx::WritePng(img, (std::filesystem::path(dir) / name).string());
    }
    void LookAt(vx::Vec3 eye, vx::Vec3 target) {
        camera_->GetTransform().SetPositionAndRotation(eye, vx::LookRotation(vx::Normalize(target - eye)));
    }
    vx::Rgba8 PixelAt(const vx::Image& img, vx::Vec3 world) const {
        const vx::Vec3 s = camera_->WorldToScreenPoint(world);
        return img.Get(int(s.x), kH - 1 - int(s.y));
    }

    // Whether a few pixels around a world point's picture are plainly red (or blue).
    bool SideColourAround(const vx::Image& img, vx::Vec3 world, bool red) const {
        const vx::Vec3 s = camera_->WorldToScreenPoint(world);
        int hits = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const vx::Rgba8 c = img.Get(int(s.x) + dx, kH - 1 - int(s.y) + dy);
                hits += red ? (c.r > c.g + 60 && c.r > c.b + 60) : (c.b > c.r + 50 && c.b > c.g + 30);
            }
        return hits >= 4;
    }

    std::unique_ptr<vx::Scene> scene_;
    vx::Renderer* renderer_ = nullptr;
    vx::Terrain* terrain_ = nullptr;
    vx::Camera* camera_ = nullptr;
};

const char* const kRomans[] = {"roman_legionary", "roman_triarius", "roman_sagittarius", "roman_praetorian",
                               "roman_manuballistarius", "roman_legatus", "roman_scorpio"};
const char* const kBarbarians[] = {"barbarian_tribesman", "barbarian_spearman", "barbarian_hunter", "barbarian_champion",
                                   "barbarian_slinger", "barbarian_chieftain", "barbarian_stonethrower"};

// Both armies' unit types side by side, facing the camera: on their feet, in their colours.
TEST_F(SoldierView, EveryUnitTypeStandsOnItsFeetInItsSidesColours) {
    std::vector<vx::GameObject*> romans, barbarians;
    for (int i = 0; i < 7; ++i) {
        romans.push_back(Place(kRomans[i], {-9.0f + 3.0f * float(i), 0.0f, 0.0f}, 180.0f));
        barbarians.push_back(Place(kBarbarians[i], {(-7.5f + 3.0f * float(i)) * 27.0f / 22.0f, 0.0f, 5.0f}, 180.0f));  // between the Romans, seen from the camera
    }
    LookAt({0.0f, 4.0f, -22.0f}, {0.0f, 1.0f, 2.5f});
    Frame();
    const vx::Image img = Frame();
    Keep(img, "unit_types.png");
    for (int i = 0; i < 7; ++i) {
        for (vx::GameObject* o : {romans[size_t(i)], barbarians[size_t(i)]}) {
            SCOPED_TRACE(o->GetName());
            // Feet on the ground: neither floating nor sunk by more than a few centimetres.
            EXPECT_NEAR(LowestPoint(*o), 0.0f, 0.06f);
        }
        // The body shows the side's colour: red for Rome, blue for the tribes (somewhere on the
        // chest, arms or shield).
        if (i != 6) {  // the engines' crews stand behind their machines
            EXPECT_TRUE(SideColourAround(img, romans[size_t(i)]->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.3f, 0.0f), true))
                << kRomans[i];
            EXPECT_TRUE(SideColourAround(img, barbarians[size_t(i)]->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.3f, 0.0f), false))
                << kBarbarians[i];
        }
    }
}

// A soldier casts a shadow the strategy camera can see: the ground beside his feet, on the side
// away from the sun, is darker than open ground.
TEST_F(SoldierView, SoldiersCastShadowsOnTheGround) {
    vx::GameObject* o = Place("roman_legionary", {0.0f, 0.0f, 0.0f}, 180.0f);
    ASSERT_NE(o, nullptr);
    LookAt({0.0f, 6.0f, -9.0f}, {0.6f, 0.4f, 0.0f});
    Frame();
    const vx::Image img = Frame();
    Keep(img, "shadow.png");
    // The sun travels toward +X and down: the shadow of the body lies on the +X side.
    const vx::Vec3 d = renderer_->GetSun()->GetDirection();
    const vx::Vec3 along = vx::Normalize(vx::Vec3(d.x, 0.0f, d.z));
    auto brightness = [&](vx::Vec3 p) {
        const vx::Rgba8 c = PixelAt(img, p);
        return int(c.r) + int(c.g) + int(c.b);
    };
    int shaded = 0, open = 0;
    for (float k : {0.8f, 1.0f, 1.2f}) {
        shaded += brightness(along * k);
        open += brightness(-along * 2.5f + vx::Vec3(2.0f, 0.0f, 0.0f) * k);
    }
    EXPECT_LT(shaded, open * 0.8) << "shadow " << shaded << " open ground " << open;
}

// The poses, seen from the side: the run swings the legs apart, the strike raises the sword arm
// above the head, the shot holds the bow arm out, the fall tips the body over, and the ragdoll
// lies on the ground.
TEST_F(SoldierView, PosesMoveTheBodyParts) {
    vx::GameObject* idle = Place("roman_legionary", {-6.0f, 0.0f, 0.0f}, 90.0f);
    vx::GameObject* run = Place("roman_legionary", {-3.0f, 0.0f, 0.0f}, 90.0f);
    vx::GameObject* strike = Place("barbarian_tribesman", {0.0f, 0.0f, 0.0f}, 90.0f);
    vx::GameObject* shoot = Place("roman_sagittarius", {3.0f, 0.0f, 0.0f}, 90.0f);
    vx::GameObject* fall = Place("barbarian_champion", {6.0f, 0.0f, 0.0f}, 90.0f);
    vx::GameObject* ragdoll = Place("roman_triarius", {8.0f, 0.0f, 1.0f}, 90.0f);
    ASSERT_TRUE(idle && run && strike && shoot && fall && ragdoll);
    Frame();
    Pose(*run, "Run", "Run", 0.0f);
    Pose(*strike, "Attack", "Attack", 0.35f);
    Pose(*shoot, "Attack", "Attack", 0.6f);
    Pose(*fall, "Dead", "Dead", 1.0f);
    // The ragdoll: the soldier dies as in battle, a blow to the chest knocks him back and he
    // falls under physics.
    if (auto* s = ragdoll->GetComponent<Soldier>()) {
        s->SetEnabled(true);
        s->Die();
    }
    scene_->Step(1.0f / 60.0f);
    if (auto* rb = FindPart(*ragdoll, "Chest")->GetComponent<vx::Rigidbody>())
        rb->AddForce(vx::Vec3(-3.0f, 0.5f, 0.0f), vx::ForceMode::VelocityChange);
    LookAt({1.5f, 2.2f, -14.0f}, {1.5f, 1.0f, 0.0f});
    for (int i = 0; i < 90; ++i) Frame();
    const vx::Image img = Frame();
    Keep(img, "poses.png");
    ExpectHeld(*run, "Run");
    ExpectHeld(*strike, "Attack");
    ExpectHeld(*shoot, "Attack");

    auto partY = [](vx::GameObject& o, const char* part, vx::Vec3 local) {
        vx::GameObject* p = FindPart(o, part);
        return p ? p->GetTransform().TransformPoint(local).y : -1.0f;
    };
    auto partZ = [](vx::GameObject& o, const char* part, vx::Vec3 local) {
        vx::GameObject* p = FindPart(o, part);
        return p ? p->GetTransform().TransformPoint(local) : vx::Vec3(0.0f);
    };
    const vx::Vec3 foot{0.0f, -0.86f, 0.0f}, hand{0.0f, -0.7f, 0.0f};
    // Run: one foot ahead of the other along the facing (+X here).
    EXPECT_GT(std::fabs(partZ(*run, "LegL", foot).x - partZ(*run, "LegR", foot).x), 0.5f);
    EXPECT_LT(std::fabs(partZ(*idle, "LegL", foot).x - partZ(*idle, "LegR", foot).x), 0.1f);
    // Strike: the sword hand above the head.
    EXPECT_GT(partY(*strike, "ArmR", hand), partY(*strike, "Head", {0.0f, 0.0f, 0.0f}));
    // Shot: the bow hand held out at shoulder height.
    EXPECT_GT(partY(*shoot, "ArmL", hand), 1.3f);
    // The fall tips the body over; the ragdoll brings the head down to the ground.
    EXPECT_LT(partY(*fall, "Head", {0.0f, 0.0f, 0.0f}), partY(*idle, "Head", {0.0f, 0.0f, 0.0f}) - 0.5f);
    EXPECT_LT(partY(*ragdoll, "Head", {0.0f, 0.0f, 0.0f}), 0.7f);
    for (const char* part : {"Hips", "Chest", "Head"})  // lying on the ground, not through it
        EXPECT_GT(partY(*ragdoll, part, {0.0f, 0.0f, 0.0f}), 0.0f) << part;
    // A pool spreads on the ground under the fallen man, and only under him.
    const vx::GameObject* pool = scene_->Find("BloodPool");
    ASSERT_NE(pool, nullptr);
    const vx::Vec3 chest = FindPart(*ragdoll, "Chest")->GetTransform().GetPosition();
    const vx::Vec3 p = pool->GetTransform().GetPosition();
    EXPECT_LT(vx::Length(vx::Vec2(p.x - chest.x, p.z - chest.z)), 1.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    int pools = 0;
    for (vx::GameObject* o : scene_->GetAllObjects()) pools += o->GetName() == "BloodPool";
    EXPECT_EQ(pools, 1);
}

// Close-ups of the heads and gear of both sides, for the eye (kept with VX_LOOKS_PNG_DIR).
TEST_F(SoldierView, CloseUpsOfHeadsAndGear) {
    std::vector<vx::GameObject*> row;
    for (int i = 0; i < 6; ++i) row.push_back(Place(kRomans[i], {-5.0f + 2.0f * float(i), 0.0f, 0.0f}, 200.0f));
    for (int i = 0; i < 6; ++i) row.push_back(Place(kBarbarians[i], {-4.0f + 2.0f * float(i), 0.0f, 3.0f}, 160.0f));
    LookAt({0.0f, 2.6f, -9.0f}, {0.0f, 1.3f, 1.5f});
    Frame();
    const vx::Image img = Frame();
    Keep(img, "gear.png");
    // The same view without the soldiers: the field and the sky behind them.
    for (vx::GameObject* o : row) o->SetActive(false);
    const vx::Image field = Frame();

    // Every head in the picture is drawn over what stood behind it.
    int heads = 0;
    for (vx::GameObject* o : row) {
        const vx::Vec3 s = camera_->WorldToScreenPoint(o->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.8f, 0.0f));
        const int cx = int(s.x), cy = kH - 1 - int(s.y);
        if (cx < 8 || cy < 8 || cx >= kW - 8 || cy >= kH - 8) continue;
        ++heads;
        int change = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const vx::Rgba8 a = img.Get(cx + dx, cy + dy), b = field.Get(cx + dx, cy + dy);
                change += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        EXPECT_GT(change / 81, 60) << o->GetName() << ": the head is not drawn";
    }
    EXPECT_GE(heads, 8) << "heads in the picture";

    // Helmets' steel (bright and grey, where the sky behind is blue) on the helmeted Romans in
    // view: the triarius, the sagittarius and the praetorian.
    auto steelAround = [&](vx::Vec3 world) {
        const vx::Vec3 s = camera_->WorldToScreenPoint(world);
        int steel = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const vx::Rgba8 c = img.Get(int(s.x) + dx, kH - 1 - int(s.y) + dy);
                steel += int(c.r) + c.g + c.b > 540 && c.b - c.r < 25 && c.g - c.r < 15;
            }
        return steel;
    };
    for (size_t i : {1, 2, 3})
        EXPECT_GE(steelAround(row[i]->GetTransform().GetPosition() + vx::Vec3(0.0f, 2.2f, 0.0f)), 4) << kRomans[i];
}

}  // namespace
