// The barracks scene: the drill yard, the unit models on their dais, and the screens.
#include "content/barracks/BarracksScene.h"

#include "content/text/Words.h"
#include "game/frontend/Localization.h"
#include "content/ArmyData.h"
#include "content/levels/CampaignUi.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Lcg.h"
#include "content/looks/Looks.h"
#include "content/looks/MeshKit.h"
#include "content/looks/UnitFigure.h"
#include "content/looks/UnitIcons.h"
#include "content/sounds/SoundTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/ui/Ui.h"
#include "game/core/AudioManager.h"
#include "content/ui/AdPanel.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/frontend/BarracksEquipManager.h"
#include "game/frontend/BarracksKeyboard.h"
#include "game/frontend/BarracksMenuController.h"
#include "game/frontend/BarracksModelTurn.h"
#include "game/frontend/BuyUnitPopupFiller.h"
#include "game/frontend/BuyingPopupController.h"
#include "game/deployment/Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content {
namespace {

namespace C = looks::Colors;
using vx::Vec2;
using vx::Vec3;

// ---- look of the screens ----------------------------------------------------------------------
constexpr const char* kBold = "Noto Sans:bold";
constexpr const char* kSerif = "Noto Serif:bold";
// The alpha of 0.80 lets the yard show faintly through the side panels and the slot bar.
const vx::Color kPanel{0.07f, 0.05f, 0.04f, 0.80f};
const vx::Color kParchment{0.88f, 0.82f, 0.67f, 1.0f};
const vx::Color kInk{0.17f, 0.11f, 0.06f, 1.0f};
const vx::Color kGoldText{1.0f, 0.83f, 0.33f, 1.0f};
const vx::Color kCream{0.93f, 0.89f, 0.80f, 1.0f};
const vx::Color kOutline{0.05f, 0.04f, 0.03f, 0.9f};
const vx::Color kGoldLine{0.85f, 0.65f, 0.25f, 1.0f};
const vx::Color kGreenPlate{0.23f, 0.47f, 0.18f, 1.0f};
const vx::Color kRedPlate{0.64f, 0.17f, 0.11f, 1.0f};
const vx::Color kBrownPlate{0.36f, 0.27f, 0.16f, 1.0f};
// Used for the keyboard's focus frames, so that they differ from the gold frame of the selected
// card.
const vx::Color kFocus{0.55f, 0.85f, 1.0f, 1.0f};

// Canvas drawing order: the screens, then the gold and notices over the purchase question,
// then the scene flow's fade (100).
constexpr int kScreensOrder = 5;
constexpr int kGoldOrder = 40;

constexpr int kSlotButtons = 6;               // the deployment's unit buttons
const Vec2 kCardSize{560.0f, 100.0f};         // a unit card
// From one card's centre to the next: the card height of 100 plus a gap of 12.
constexpr float kCardStep = 112.0f;
const Vec2 kSlotSize{180.0f, 200.0f};         // an equip slot, as the deployment's buttons
// The slot width of 180 plus a gap of 16.
constexpr float kSlotStep = 196.0f;

// ---- small builders -------------------------------------------------------------------------

vx::Text* Label(vx::GameObject* parent, const std::string& name, const std::string& text, int size, Vec2 anchor,
                Vec2 box, Vec2 pos, vx::Color color, const char* font = kBold,
                vx::TextAnchor align = vx::TextAnchor::MiddleCenter) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, text, size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->font = font;
    t->color = color;
    t->alignment = align;
    // Off by default, so a long text runs past its box on one line; the callers with paragraphs
    // turn wrapping on afterwards.
    t->wrap = false;
    // Labels lie on top of buttons, and one that took the pointer would swallow the click meant
    // for the button below.
    t->raycastTarget = false;
    // A word key gives the text in every language; anything else (numbers, the texts the
    // barracks writes) keeps its text and takes the language's font.
    return WordTable::Find(text) != nullptr ? content::Localize(t, text) : content::LocalizeFont(t);
}

// The base of the other builders. It leaves the image's pointer setting as created, so a Button
// can be put on it; Deco is the variant that lets the pointer through.
vx::UiImage* Plate(vx::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, vx::Color color,
                   float radius = 16.0f, float outline = 0.0f, vx::Color outlineColor = kOutline) {
    vx::GameObject* o = vx::UiBuilder::CreateImage(parent, name, anchor, size, pos, color);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = radius;
    image->outlineWidth = outline;
    image->outlineColor = outlineColor;
    return image;
}

// A picture-less decoration: it never takes the pointer.
vx::UiImage* Deco(vx::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, vx::Color color,
                  float radius = 0.0f) {
    vx::UiImage* image = Plate(parent, name, anchor, size, pos, color, radius);
    image->raycastTarget = false;
    return image;
}

// A coin: a golden disc with a darker rim.
void Coin(vx::GameObject* parent, const std::string& name, Vec2 anchor, float size, Vec2 pos) {
    vx::UiImage* coin = Deco(parent, name, anchor, {size, size}, pos, {1.0f, 0.80f, 0.22f, 1.0f}, size * 0.5f);
    // The rim is 9% of the size but at least 2 wide: a coin of 58 gets 5.22, while one of 22 would
    // get 1.98 and is raised to 2.
    coin->outlineWidth = std::max(2.0f, size * 0.09f);
    coin->outlineColor = {0.62f, 0.40f, 0.08f, 1.0f};
}

// A frame around its parent (selection, keyboard focus), hidden until shown.
vx::GameObject* Frame(vx::GameObject* parent, const std::string& name, Vec2 size, vx::Color color, float width,
                      float radius) {
    // The fill has alpha 0, so only the outline is drawn and the parent stays visible inside it.
    // As a Deco it also leaves clicks to the button it surrounds.
    vx::UiImage* frame = Deco(parent, name, {0.5f, 0.5f}, size, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, radius);
    frame->outlineWidth = width;
    frame->outlineColor = color;
    frame->GetGameObject().SetActive(false);
    return &frame->GetGameObject();
}

// A button with a plate of `color`, a dark outline and a centred white label "Text".
vx::Button* PlateButton(vx::GameObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                        Vec2 size, Vec2 pos, vx::Color color, int labelSize, vx::Behaviour* target,
                        const std::string& operation, vx::OpArg arg = {}) {
    vx::UiImage* plate = Plate(parent, name, anchor, size, pos, color, 18.0f, 4.0f);
    auto* button = plate->GetGameObject().AddComponent<vx::Button>();
    // An empty label makes no text child, which leaves the caller free to add its own content, as
    // the upgrade button does.
    if (!label.empty()) Label(&plate->GetGameObject(), "Text", label, labelSize, {0.5f, 0.5f}, size, {0, 0}, {1, 1, 1, 1});
    // The operation is bound by its name as text, so the compiler does not notice when the method
    // on the target is renamed; the string here has to follow.
    if (target != nullptr) button->AddOperation(target, operation, std::move(arg));
    return button;
}

// ---- the yard ---------------------------------------------------------------------------------

vx::GameObject* Prop(vx::Scene& scene, vx::GameObject* parent, const std::string& name, const looks::MeshKit& kit,
                     Vec3 at, float yaw = 0.0f) {
    // The yaw is in degrees around the vertical axis, as in Place.
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetRotation(vx::Euler(0.0f, yaw, 0.0f));
    o->AddComponent<vx::MeshRenderer>(kit.Build());
    return o;
}

vx::GameObject* Place(vx::Scene& scene, vx::GameObject* parent, const char* templateName, Vec3 at, float yaw,
                      float scale = 1.0f) {
    vx::GameObject* o = vx::Instantiate(scene, vx::Template(templateName), at, vx::Euler(0.0f, yaw, 0.0f), parent);
    // Instantiate may give no object, so only a real one is scaled. Yard ignores the result, so a
    // prop that could not be made is simply absent from the scene.
    if (o != nullptr) o->GetTransform().SetLocalScale(Vec3(scale));
    return o;
}

// The dais: a round stone step, a wooden top with a bronze rim, and the side's colour on its
// front edge.
looks::MeshKit Dais(looks::Side side) {
    // Stacks discs that overlap a little in height: stone from 0 to 0.18, dark wood from 0.17 to
    // 0.33, bronze up to 0.355 and the inner wood up to 0.356. That last 0.001 puts the wood above
    // the bronze, so the bronze shows only as a ring between the radii 1.30 and 1.50. kDaisTop, on
    // which the models stand, follows from these heights and has to change with them.
    looks::MeshKit k;
    const vx::Color cloth = side == looks::Side::Roman ? C::RomanRed : C::BarbarianBlue;
    k.Cylinder({0.0f, 0.09f, 0.0f}, 1.85f, 0.18f, C::Stone, {}, 28);
    k.Cylinder({0.0f, 0.25f, 0.0f}, 1.55f, 0.16f, C::DarkWood, {}, 28);
    k.Cylinder({0.0f, 0.34f, 0.0f}, 1.50f, 0.03f, C::Bronze, {}, 28);
    k.Cylinder({0.0f, 0.351f, 0.0f}, 1.30f, 0.01f, C::Wood, {}, 28);
    // Five cloth panels at 152, 166, 180, 194 and 208 degrees. At 180 degrees the sine is 0 and
    // the cosine -1, so the middle panel sits at z = -1.56, toward the camera and just outside the
    // wooden top's radius of 1.55. Steps of 14 degrees are about 0.38 long there, which leaves a
    // narrow gap between panels 0.34 wide.
    for (int i = -2; i <= 2; ++i) {
        const float a = (180.0f + 14.0f * float(i)) * vx::kDeg2Rad;
        k.Box({1.56f * std::sin(a), 0.25f, 1.56f * std::cos(a)}, {0.34f, 0.12f, 0.04f}, cloth, {0.0f, 180.0f + 14.0f * float(i), 0.0f});
    }
    return k;
}

looks::MeshKit Brazier() {
    looks::MeshKit k;
    // Three legs 120 degrees apart. The angle is needed twice: in radians for the position and in
    // degrees for turning each leg's 14 degree lean to its own side.
    for (int i = 0; i < 3; ++i) {
        const float a = float(i) * 120.0f;
        const float r = a * vx::kDeg2Rad;
        k.Cylinder({0.28f * std::sin(r), 0.5f, 0.28f * std::cos(r)}, 0.04f, 1.05f, C::DarkSteel, {0.0f, a, 14.0f}, 5);
    }
    k.Cone({0.0f, 1.25f, 0.0f}, 0.42f, -0.32f, C::DarkSteel, {}, 12);
    k.Cylinder({0.0f, 1.26f, 0.0f}, 0.45f, 0.06f, C::Black, {}, 12);
    // A sphere flattened to 0.35 of its height, so the glowing mound ends at 1.28 + 0.3 * 0.35 =
    // 1.385. Yard starts the flames at 1.35, just inside it; both numbers belong together.
    k.Sphere({0.0f, 1.28f, 0.0f}, 0.3f, {0.95f, 0.45f, 0.12f, 1.0f}, {1.0f, 0.35f, 1.0f}, {}, 8, 4);
    return k;
}

looks::MeshKit WeaponRack(looks::Side side) {
    looks::MeshKit k;
    for (float x : {-1.2f, 1.2f}) k.Cylinder({x, 0.8f, 0.0f}, 0.07f, 1.6f, C::DarkWood, {}, 6);
    for (float y : {0.45f, 1.35f}) k.Box({0.0f, y, 0.0f}, {2.6f, 0.09f, 0.12f}, C::Wood);
    // Five spears at x = -0.9, -0.45, 0, 0.45 and 0.9, each leaning 6 degrees. The head sits 1.2
    // above the shaft's middle, and 1.2 * sin(6 degrees) is about 0.13, which is the sideways
    // shift that keeps it on the end of the shaft. A different lean needs a different shift.
    for (int i = 0; i < 5; ++i) {
        const float x = -0.9f + 0.45f * float(i);
        k.Cylinder({x, 1.25f, 0.05f}, 0.03f, 2.5f, C::Wood, {0.0f, 0.0f, 6.0f}, 5);
        k.Cone({x - 0.13f, 2.45f, 0.05f}, 0.06f, 0.28f, C::Steel, {0.0f, 0.0f, 6.0f}, 5);
    }
    const vx::Color shield = side == looks::Side::Roman ? C::RomanRed : C::BarbarianBlue;
    // Turned 90 degrees around X so that the discs stand upright. Each boss is centred 0.04
    // further out than its shield and so sticks out of the face. The shields are on the +z side,
    // which Yard turns toward the camera with a yaw of 160.
    k.Cylinder({-0.6f, 0.55f, 0.2f}, 0.42f, 0.06f, shield, {90.0f, 0.0f, 0.0f}, 14);
    k.Cylinder({-0.6f, 0.55f, 0.24f}, 0.1f, 0.04f, C::Bronze, {90.0f, 0.0f, 0.0f}, 8);
    k.Cylinder({0.5f, 0.55f, 0.2f}, 0.42f, 0.06f, C::Wood, {90.0f, 0.0f, 0.0f}, 14);
    k.Cylinder({0.5f, 0.55f, 0.24f}, 0.1f, 0.04f, C::DarkSteel, {90.0f, 0.0f, 0.0f}, 8);
    return k;
}

// A practice post: a straw man on a stake with a cross-beam and a wooden shield.
looks::MeshKit PracticePost() {
    looks::MeshKit k;
    const vx::Color straw{0.80f, 0.68f, 0.38f, 1.0f};
    k.Cylinder({0.0f, 1.0f, 0.0f}, 0.08f, 2.0f, C::DarkWood, {}, 6);
    k.Box({0.0f, 1.55f, 0.0f}, {1.3f, 0.1f, 0.1f}, C::Wood);
    k.Capsule({0.0f, 1.45f, 0.0f}, 0.28f, 0.9f, straw);
    k.Sphere({0.0f, 2.1f, 0.0f}, 0.2f, straw);
    k.Box({0.0f, 1.45f, -0.27f}, {0.5f, 0.6f, 0.05f}, C::Wood);
    k.Box({0.0f, 0.05f, 0.0f}, {0.6f, 0.1f, 0.6f}, C::DarkWood);
    return k;
}

vx::ParticleEmitter* Fire(vx::Scene& scene, vx::GameObject* parent, Vec3 at, uint32_t seed) {
    vx::GameObject* o = scene.CreateObject("Fire", parent);
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetRotation(vx::Euler(-90.0f, 0.0f, 0.0f));  // emits upwards
    auto* fire = o->AddComponent<vx::ParticleEmitter>();
    fire->shape = vx::EmitterShape::Cone;
    fire->shapeRadius = 0.25f;
    fire->coneAngle = 12.0f;
    // At 38 particles a second living about 0.75 seconds, some 29 are alive at a time, well under
    // the limit of 80.
    fire->rateOverTime = 38.0f;
    fire->maxParticles = 80;
    fire->startSpeed = 1.3f;
    fire->speedVariation = 0.4f;
    fire->startLifetime = 0.75f;
    fire->lifetimeVariation = 0.3f;
    fire->startSize = 0.42f;
    // The flames shrink, and the end colour below has alpha 0, so particles fade away instead of
    // vanishing at full size.
    fire->endSize = 0.06f;
    fire->startColor = {1.0f, 0.72f, 0.25f, 0.95f};
    fire->endColor = {0.85f, 0.18f, 0.05f, 0.0f};
    // Each brazier passes a seed of its own, so the two fires beside the dais do not flicker in
    // step.
    fire->SetRandomSeed(seed);
    return fire;
}

// The burst replayed at each upgrade: golden sparks rising around the model and a soft flash.
vx::GameObject* LevelUpEffect(vx::Scene& scene, Vec3 at) {
    // Builds the effect as a root with the sparks and a child with the flash, so activating or
    // hiding the root covers both. The same -90 degree turn as in Fire points the spark cone
    // upwards.
    vx::GameObject* root = scene.CreateObject("LevelUpEffect");
    root->GetTransform().SetPosition(at);
    root->GetTransform().SetRotation(vx::Euler(-90.0f, 0.0f, 0.0f));
    auto* sparks = root->AddComponent<vx::ParticleEmitter>();
    // Plays once and stops. The burst of 90 plus 60 a second over half a second makes about 120
    // sparks, so the limit of 200 does not cut the effect short.
    sparks->looping = false;
    sparks->duration = 0.5f;
    sparks->rateOverTime = 60.0f;
    sparks->burstCount = 90;
    sparks->maxParticles = 200;
    sparks->shape = vx::EmitterShape::Cone;
    sparks->shapeRadius = 1.2f;
    sparks->coneAngle = 20.0f;
    sparks->startSpeed = 3.2f;
    sparks->speedVariation = 0.6f;
    sparks->startLifetime = 1.3f;
    sparks->lifetimeVariation = 0.4f;
    sparks->startSize = 0.14f;
    sparks->endSize = 0.03f;
    sparks->startColor = {1.0f, 0.9f, 0.45f, 1.0f};
    sparks->endColor = {1.0f, 0.55f, 0.1f, 0.0f};
    sparks->drag = 0.6f;
    sparks->SetRandomSeed(77u);
    vx::GameObject* flashObject = scene.CreateObject("Flash", root);
    auto* flash = flashObject->AddComponent<vx::ParticleEmitter>();
    flash->looping = false;
    flash->duration = 0.1f;
    // No steady stream: the flash is the burst of 14 alone, within its limit of 20. The particles
    // grow from 1.1 to 1.8 while their alpha falls to 0, which gives a soft glow instead of
    // separate sparks.
    flash->rateOverTime = 0.0f;
    flash->burstCount = 14;
    flash->maxParticles = 20;
    flash->shape = vx::EmitterShape::Sphere;
    flash->shapeRadius = 0.9f;
    flash->startSpeed = 0.4f;
    flash->startLifetime = 0.8f;
    flash->startSize = 1.1f;
    flash->endSize = 1.8f;
    flash->startColor = {1.0f, 0.86f, 0.5f, 0.45f};
    flash->endColor = {1.0f, 0.7f, 0.3f, 0.0f};
    flash->SetRandomSeed(78u);
    // Starts hidden, so that no upgrade burst plays when the scene opens; BuildBarracksScene hands
    // the root to the menu controller.
    root->SetActive(false);
    return root;
}

// The ground: a gentle rise toward the back, dressed like the battle maps with the yard worn to
// bare earth.
void Ground(vx::Scene& scene) {
    // The heights written below are fractions of kRise, so 1.0 stands for 3 units. Yard repeats
    // that 3 when it places the trees.
    constexpr float kSize = 160.0f, kRise = 3.0f;
    // 65 samples a side make 64 cells, each 160 / 64 = 2.5 units wide.
    constexpr int kRes = 65;
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(kRes);
    data->SetSize(Vec3(kSize, kRise, kSize));
    std::vector<float> heights(size_t(kRes) * kRes);
    for (int z = 0; z < kRes; ++z)
        for (int x = 0; x < kRes; ++x) {
            const float wz = (float(z) / float(kRes - 1) - 0.5f) * kSize;  // the yard is flat
            const float wx = (float(x) / float(kRes - 1) - 0.5f) * kSize;
            // Zero up to wz = 22, then a ramp to 1 over the next 50 units. Squaring it below makes
            // the slope begin level, without a crease at the edge of the yard. At wz = 47 back is
            // 0.5 and its square 0.25; with the side-to-side wave between 0.4 and 1.0, the ground
            // there lies 0.3 to 0.75 units high.
            const float back = vx::Clamp01((wz - 22.0f) / 50.0f);
            heights[size_t(z) * kRes + x] = back * back * (0.7f + 0.3f * std::sin(wx * 0.08f));
        }
    data->SetHeights(0, 0, kRes, kRes, heights);
    vx::GameObject* ground = scene.CreateObject("Terrain");
    ground->SetTag("Ground");
    // The terrain extends from its position toward +x and +z, so half the size is taken off to
    // bring its middle to the origin. The wx and wz above count from the middle as well, and the
    // flat part would no longer lie under the dais without this shift.
    ground->GetTransform().SetPosition(Vec3(-kSize * 0.5f, 0.0f, -kSize * 0.5f));
    auto* terrain = ground->AddComponent<vx::Terrain>(data);
    looks::GroundLook look;
    look.seed = 5u;
    look.fieldHalfX = 10.0f;
    look.fieldHalfZ = 6.0f;
    look.wornPatches = 3;
    look.trackZ = 19.0f;
    look.worn.push_back({-11.0f, -9.0f, 11.0f, 13.0f});  // the drill yard
    look.grassPerUnit = 1.0f;
    look.grassHeight = 0.6f;
    look.grassDistance = 70.0f;
    looks::DressGround(*terrain, look);
}

// Evening light from the left and in front, low enough for long shadows behind the model,
// warm against a dusk sky.
void Light(vx::Scene& scene) {
    // A reference into the scene's renderer, so the assignments below take effect without being
    // handed back.
    vx::RenderSettings& s = scene.GetOrCreateSystem<vx::Renderer>().Settings();
    s.sky.topColor = {0.20f, 0.30f, 0.55f, 1.0f};
    s.sky.horizonColor = {0.98f, 0.72f, 0.46f, 1.0f};
    s.sky.bottomColor = {0.35f, 0.28f, 0.22f, 1.0f};
    s.sky.sunDiscColor = {1.0f, 0.85f, 0.6f, 1.0f};
    s.sky.cloudCover = 0.35f;
    s.sky.cloudColor = {1.0f, 0.86f, 0.74f, 1.0f};
    s.ambientColor = {0.42f, 0.38f, 0.42f, 1.0f};
    s.fog = true;
    s.fogMode = vx::FogMode::ExponentialSquared;
    // Close to the sky's horizon colour, so the distant ground blends into the sky instead of
    // ending in a visible edge.
    s.fogColor = {0.86f, 0.66f, 0.50f, 1.0f};
    // With squared exponential fog, what stays clear is exp(-(distance * density)^2). At 11 units,
    // about the distance of the model, that is 98%; at 60 units, among the far trees, about 60%.
    s.fogDensity = 0.012f;
    s.shadowDistance = 26.0f;  // the yard: a tight shadow map keeps the dais shadows crisp
    s.shadowStrength = 0.7f;
    vx::GameObject* sun = scene.CreateObject("Sun");
    // This is the way the light travels: to the right, down, and slightly away from the camera.
    // The sun therefore stands to the left and in front, and reversing a sign moves it to the
    // other side.
    sun->GetTransform().SetRotation(vx::LookRotation(vx::Normalize(Vec3(0.58f, -0.78f, 0.24f))));
    auto* light = sun->AddComponent<vx::Light>();
    light->color = {1.0f, 0.88f, 0.70f, 1.0f};
    light->intensity = 1.1f;
}

void Yard(vx::Scene& scene, looks::Side side) {
    // Has to run before the Place calls, which find the banners, tents, fences and trees by
    // template name.
    looks::RegisterSceneryTemplates();
    vx::GameObject* yard = scene.CreateObject("Yard");
    Prop(scene, yard, "Dais", Dais(side), Vec3(0.0f));
    const char* banner = side == looks::Side::Roman ? looks::kRomanBannerTemplate : looks::kBarbarianBannerTemplate;
    // The side's banners flank the dais and face the camera; the camp stands behind.
    Place(scene, yard, banner, {-2.5f, 0.0f, 3.2f}, 180.0f, 0.85f);
    Place(scene, yard, banner, {2.5f, 0.0f, 3.2f}, 180.0f, 0.85f);
    Place(scene, yard, banner, {-9.5f, 0.0f, 13.0f}, 200.0f);
    Place(scene, yard, banner, {10.5f, 0.0f, 12.0f}, 160.0f);
    Place(scene, yard, looks::kTentTemplate, {-6.8f, 0.0f, 9.5f}, 70.0f, 1.3f);
    Place(scene, yard, looks::kTentTemplate, {-2.2f, 0.0f, 14.5f}, 95.0f, 1.3f);
    Place(scene, yard, looks::kTentTemplate, {2.6f, 0.0f, 15.0f}, 85.0f, 1.3f);
    Place(scene, yard, looks::kTentTemplate, {6.2f, 0.0f, 10.5f}, 110.0f, 1.3f);
    Place(scene, yard, looks::kHutTemplate, {13.0f, 0.0f, 17.0f}, 30.0f);
    // Seven fence pieces 6.5 apart, from x = -19.5 to 19.5, closing the yard at the back; the two
    // pieces turned by 90 degrees stand at its sides.
    for (int i = 0; i < 7; ++i)
        Place(scene, yard, looks::kFenceTemplate, {-19.5f + 6.5f * float(i), 0.0f, 19.5f}, 0.0f);
    Place(scene, yard, looks::kFenceTemplate, {-12.5f, 0.0f, 3.0f}, 90.0f);
    Place(scene, yard, looks::kFenceTemplate, {12.5f, 0.0f, 3.0f}, 90.0f);
    Prop(scene, yard, "WeaponRack", WeaponRack(side), {-5.6f, 0.0f, 3.4f}, 160.0f);
    Prop(scene, yard, "PracticePost", PracticePost(), {5.4f, 0.0f, 3.8f}, 200.0f);
    Prop(scene, yard, "PracticePost", PracticePost(), {7.6f, 0.0f, 5.6f}, 170.0f);
    // One brazier behind each side of the dais. The sign of x also picks the seed of its fire.
    for (float x : {-1.75f, 1.75f}) {
        Prop(scene, yard, "Brazier", Brazier(), {x, 0.0f, 2.1f});
        Fire(scene, yard, {x, 1.35f, 2.1f}, x < 0.0f ? 31u : 32u);
    }
    // Woods on the rise behind the camp.
    looks::Lcg rng{97u};
    // The generator starts from a fixed seed, so the woods look the same at every visit. An
    // additional draw inside this loop would move every tree that comes after it.
    for (int i = 0; i < 26; ++i) {
        const float x = rng.Range(-46.0f, 46.0f), z = rng.Range(27.0f, 52.0f);
        // The 22, the 50 and the 3.0 repeat the start, the length and the rise of the slope in
        // Ground; a change there has to be made here too.
        const float back = vx::Clamp01((z - 22.0f) / 50.0f);
        // Every third tree is an oak, which makes 9 oaks and 17 pines.
        Place(scene, yard, i % 3 == 0 ? looks::kOakTemplate : looks::kPineTemplate, {x, back * back * 3.0f, z},
              rng.Range(0.0f, 360.0f), rng.Range(0.9f, 1.5f));
    }
    Place(scene, yard, looks::kRockTemplate, {-10.0f, 0.0f, 7.0f}, 30.0f, 0.8f);
    Place(scene, yard, looks::kRockTemplate, {11.0f, 0.0f, 6.5f}, 120.0f, 0.7f);
}

// ---- the models ---------------------------------------------------------------------------------

constexpr float kDaisTop = 0.35f;
constexpr float kModelHeight = 2.7f;   // the tallest a model may stand
constexpr float kModelWidth = 3.0f;    // the widest a model may be

// Every unit type's model of both sides on the dais, hidden; a model larger than the dais
// allows (a crew with its engine) is made smaller and centred on it.
void Models(vx::Scene& scene, vx::GameObject* stand, const Army* army, std::vector<vx::ObjectRef>& out) {
    if (army == nullptr) return;
    for (const Ranks* r : army->_AllRanks) {
        vx::GameObject* figure =
            r ? looks::BuildUnitFigure(scene, *r, stand, "Model_" + ArmyData::Default().UnitId(r)) : nullptr;
        out.emplace_back(figure);
        if (figure == nullptr) continue;
        // Tells whether a box has been taken yet. The first mesh replaces the zeros in mn and mx;
        // merging with them would always pull the origin into the box and make a figure that lies
        // off to one side seem larger.
        bool any = false;
        Vec3 mn(0.0f), mx(0.0f);
        for (vx::MeshRenderer* m : figure->GetComponentsInChildren<vx::MeshRenderer>()) {
            // Objects without geometry are passed over, so their bounds cannot distort the
            // measurement.
            if (!m->mesh || m->mesh->Empty()) continue;
            const vx::Bounds b = m->GetWorldBounds();
            mn = any ? vx::Vec3(std::min(mn.x, b.Min().x), std::min(mn.y, b.Min().y), std::min(mn.z, b.Min().z)) : b.Min();
            mx = any ? vx::Vec3(std::max(mx.x, b.Max().x), std::max(mx.y, b.Max().y), std::max(mx.z, b.Max().z)) : b.Max();
            any = true;
        }
        if (any) {
            const Vec3 size = mx - mn;
            // The larger ground dimension, since the figure turns with its stand and shows its
            // long side sooner or later.
            const float footprint = std::max(size.x, size.z);
            // The tightest limit wins, and 1.0 keeps small figures from being enlarged. A model 4
            // wide, 2 high and 3 deep gives min(1, 1.35, 0.75) = 0.75. The 0.01 keeps a flat or
            // empty extent from dividing by zero.
            const float scale = std::min({1.0f, kModelHeight / std::max(size.y, 0.01f), kModelWidth / std::max(footprint, 0.01f)});
            figure->GetTransform().SetLocalScale(Vec3(scale));
            // Figures up to 2 units across keep their own origin on the stand's turning axis; only
            // wider ones are moved, and y stays 0 so that the shift does not lift them off the
            // dais.
            if (footprint > 2.0f) {
                const Vec3 centre = figure->GetTransform().InverseTransformPoint((mn + mx) * 0.5f);
                figure->GetTransform().SetLocalPosition(Vec3(-centre.x * scale, 0.0f, -centre.z * scale));
            }
        }
        // Hidden only now, after the meshes have been measured. The lists in out go to the menu
        // controller.
        figure->SetActive(false);
    }
}

// ---- the screens --------------------------------------------------------------------------------

struct Screens {
    // Plain pointers to components that the scene's objects hold. The screen builders use them
    // without a null test, so BuildBarracksScene sets all four before it calls the first of them.
    BarracksMenuController* barracks = nullptr;
    BarracksEquipManager* equip = nullptr;
    BuyingPopupController* shop = nullptr;
    BarracksKeyboard* keys = nullptr;
};

// The cannon is decided by its rank, because the stats know only melee and ranged. Without stats
// the answer is melee. The argument has to be the record itself and not a copy, since UnitId finds
// it by address.
std::string KindOf(const Ranks& r) {
    if (r._Rank == GlobalEnums::Rank::Cannon) return WordTable::Word("barracks.kind_siege");
    const UnitSoldierStats* stats = ArmyData::Default().FindStats(ArmyData::Default().UnitId(&r));
    return WordTable::Word(stats && stats->kind == UnitSoldierStats::Kind::Ranged ? "barracks.kind_ranged" : "barracks.kind_melee");
}

// Makes one card per record and fills the lists of the menu controller and the keyboard in step,
// so entry i of each belongs to records[i]. The same index is the argument of SelectUnit and
// OpenBuyPopup. For that reason an empty record gets a card with blank texts instead of being
// skipped, which would shift every card after it.
void UnitCards(vx::GameObject* screen, const std::vector<const Ranks*>& records, Screens& s) {
    // The panel is 880 high and centred 580 below the top edge, so it starts at 580 - 440 = 140,
    // just under the top bar's gold line.
    vx::GameObject* list = &Plate(screen, "UnitListPanel", {0.0f, 1.0f}, {600.0f, 880.0f}, {330.0f, -580.0f}, kPanel,
                                  22.0f, 3.0f, {0.55f, 0.42f, 0.2f, 0.8f})->GetGameObject();
    Label(list, "ListTitle", "barracks.your_army", 40, {0.5f, 1.0f}, {560.0f, 60.0f}, {0.0f, -48.0f}, kGoldText, kSerif);
    BarracksMenuController& b = *s.barracks;
    for (size_t i = 0; i < records.size(); ++i) {
        const Ranks* r = records[i];
        const int index = int(i);
        const std::string n = std::to_string(i);
        // Cards are centred at 125, 237, 349 and so on below the panel's top. A seventh would end
        // at 125 + 6 * 112 + 50 = 847 and still fit into the 880; an eighth would not.
        vx::UiImage* card = Plate(list, "SelectUnitButton" + n, {0.5f, 1.0f}, kCardSize,
                                  {0.0f, -125.0f - kCardStep * float(i)}, kParchment, 14.0f, 3.0f);
        vx::GameObject* c = &card->GetGameObject();
        auto* select = c->AddComponent<vx::Button>();
        select->colors.disabled = {0.55f, 0.52f, 0.48f, 1.0f};
        select->AddOperation(&b, "SelectUnit", vx::OpArg::Int(index));
        vx::UiImage* icon = Deco(c, "Icon", {0.0f, 0.5f}, {84.0f, 84.0f}, {52.0f, 0.0f}, {1, 1, 1, 1}, 10.0f);
        // Long names are set smaller so they keep clear of the lock.
        const int nameSize = r && r->_Name.size() > 12 ? 25 : 30;
        vx::Text* name = Label(c, "Name", r ? LocalizedName(*r) : "", nameSize, {0.0f, 0.5f}, {300.0f, 40.0f}, {256.0f, 15.0f}, kInk,
                               kBold, vx::TextAnchor::MiddleLeft);
        Label(c, "Kind", r ? KindOf(*r) + "  \u00b7  " + WordTable::Format("barracks.per_soldier", {std::to_string(r->_RecruitmentPrice)}) : "", 22,
              {0.0f, 0.5f}, {300.0f, 30.0f}, {256.0f, -22.0f}, {0.38f, 0.28f, 0.18f, 1.0f}, "Noto Sans",
              vx::TextAnchor::MiddleLeft);
        vx::UiImage* badge = Deco(c, "LevelBadge", {1.0f, 0.5f}, {86.0f, 54.0f}, {-58.0f, 0.0f}, {0.30f, 0.21f, 0.12f, 1.0f}, 27.0f);
        vx::Text* level = Label(&badge->GetGameObject(), "Level", WordTable::Format("barracks.level_short", {"1"}), 28, {0.5f, 0.5f}, {86.0f, 54.0f}, {0, 0}, kGoldText);
        b._UnitSelectButtons.emplace_back(select);
        b._UnitScrollIcons.emplace_back(icon);
        b._UnitNamesTexts.emplace_back(name);
        b._UnitCardLevelTexts.emplace_back(level);
        // Grown by 12 in all, the selection frame stands 6 beyond each edge of the card; the focus
        // frame, grown by 24, stands 12 beyond. With their different widths, both can be seen on
        // one card.
        b._UnitCardHighlights.emplace_back(Frame(c, "Selected", kCardSize + Vec2(12.0f), kGoldText, 6.0f, 18.0f));
        s.keys->_CardFocusFrames.emplace_back(Frame(c, "Focus", kCardSize + Vec2(24.0f), kFocus, 3.0f, 22.0f));
        s.keys->_CardButtons.emplace_back(select);

        // The lock over a type not yet owned: pressing it asks to buy the type.
        vx::UiImage* lock = Plate(c, "OpenBuyPopupButton" + n, {0.5f, 0.5f}, kCardSize, {0, 0},
                                  {0.10f, 0.07f, 0.05f, 0.58f}, 14.0f);
        vx::GameObject* l = &lock->GetGameObject();
        auto* buy = l->AddComponent<vx::Button>();
        buy->colors.highlighted = {1.15f, 1.1f, 1.0f, 1.0f};
        buy->AddOperation(s.shop, "OpenBuyPopup", vx::OpArg::Int(index));
        vx::UiImage* tag = Deco(l, "PriceTag", {1.0f, 0.5f}, {178.0f, 62.0f}, {-101.0f, 0.0f}, {0.12f, 0.09f, 0.06f, 0.95f}, 31.0f);
        tag->outlineWidth = 3.0f;
        tag->outlineColor = kGoldLine;
        vx::GameObject* t = &tag->GetGameObject();
        // The shackle is a transparent shape with an outline. It reaches down to y = -2 while the
        // body, drawn after it, reaches up to 5, so the body covers its lower end and it looks
        // like an open hoop.
        vx::UiImage* shackle = Deco(t, "Shackle", {0.0f, 0.5f}, {20.0f, 24.0f}, {28.0f, 10.0f}, {1, 1, 1, 0}, 10.0f);
        shackle->outlineWidth = 4.0f;
        shackle->outlineColor = {0.78f, 0.74f, 0.68f, 1.0f};
        Deco(t, "LockBody", {0.0f, 0.5f}, {28.0f, 22.0f}, {28.0f, -6.0f}, {0.78f, 0.74f, 0.68f, 1.0f}, 4.0f);
        Coin(t, "Coin", {0.0f, 0.5f}, 28.0f, {68.0f, 0.0f});
        b._UnitPriceTexts.push_back(
            Label(t, "Price", "0", 32, {0.0f, 0.5f}, {96.0f, 50.0f}, {134.0f, 0.0f}, kGoldText, kBold, vx::TextAnchor::MiddleLeft));
        // The whole lock object goes into the list, so hiding this one entry removes the shade,
        // the price tag and the buy button together.
        b._UnitLockBadges.emplace_back(l);
        s.keys->_BuyButtons.emplace_back(buy);
    }
}

// Builds the panel on the right and hands its texts to the menu controller; the strings set here
// are only starting values. Most items hang from the panel's top edge, so their y counts downward
// and a new row means moving those below it.
void UnitInfo(vx::GameObject* screen, Screens& s) {
    BarracksMenuController& b = *s.barracks;
    // The mirror image of the unit list: the same size and height, 330 in from the right edge
    // instead of the left.
    vx::GameObject* info = &Plate(screen, "UnitInfoPanel", {1.0f, 1.0f}, {600.0f, 880.0f}, {-330.0f, -580.0f}, kPanel,
                                  22.0f, 3.0f, {0.55f, 0.42f, 0.2f, 0.8f})->GetGameObject();
    const Vec2 top{0.5f, 1.0f};
    vx::UiImage* medal = Deco(info, "LevelMedallion", top, {112.0f, 112.0f}, {-222.0f, -78.0f}, {0.80f, 0.60f, 0.20f, 1.0f}, 56.0f);
    medal->outlineWidth = 6.0f;
    medal->outlineColor = {0.45f, 0.30f, 0.08f, 1.0f};
    b._UnitLevelText2 = Label(&medal->GetGameObject(), "Level", "1", 60, {0.5f, 0.5f}, {112.0f, 112.0f}, {0, 0}, kInk, kSerif);
    b._UnitName = Label(info, "UnitName", "", 50, top, {420.0f, 70.0f}, {66.0f, -58.0f}, kGoldText, kSerif,
                        vx::TextAnchor::MiddleLeft);
    b._UnitLevelText1 = Label(info, "UnitLevel", WordTable::Format("barracks.level_long", {"1"}), 30, top, {200.0f, 44.0f}, {-40.0f, -112.0f}, kCream, kBold,
                              vx::TextAnchor::MiddleLeft);
    // One mark for each level up to kMaxLevel, 26 wide and 12 apart, starting at x = 96. All begin
    // in the dark colour. A higher kMaxLevel makes the row longer to the right, where the panel
    // ends at x = 300.
    for (int i = 0; i < BarracksMenuController::kMaxLevel; ++i) {
        vx::UiImage* pip = Deco(info, "LevelMark" + std::to_string(i), top, {26.0f, 26.0f},
                                {96.0f + 38.0f * float(i), -112.0f}, BarracksMenuController::kPipDark, 13.0f);
        pip->outlineWidth = 3.0f;
        pip->outlineColor = {0.45f, 0.30f, 0.08f, 1.0f};
        b._LevelPips.emplace_back(pip);
    }
    Deco(info, "Divider", top, {520.0f, 3.0f}, {0.0f, -160.0f}, {0.85f, 0.65f, 0.25f, 0.6f});

    Deco(info, "HpMark", top, {34.0f, 34.0f}, {-226.0f, -212.0f}, {0.82f, 0.16f, 0.14f, 1.0f}, 17.0f);
    b._UnitHpText = Label(info, "UnitHp", "HP : 0", 42, top, {420.0f, 56.0f}, {18.0f, -212.0f}, {1, 1, 1, 1}, kBold,
                          vx::TextAnchor::MiddleLeft);
    Deco(info, "DmgMark", top, {34.0f, 34.0f}, {-226.0f, -272.0f}, {0.72f, 0.75f, 0.80f, 1.0f}, 5.0f);
    b._UnitDmgText = Label(info, "UnitDmg", "DMG : 0", 42, top, {420.0f, 56.0f}, {18.0f, -272.0f}, {1, 1, 1, 1}, kBold,
                           vx::TextAnchor::MiddleLeft);
    vx::Text* benefits = Label(info, "UnitInfo", "", 28, top, {520.0f, 150.0f}, {0.0f, -395.0f}, kCream, "Noto Sans",
                               vx::TextAnchor::UpperLeft);
    // Label switches wrapping off, so this paragraph has to switch it on again.
    benefits->wrap = true;
    benefits->lineSpacing = 1.1f;
    b._UnitInfoText = benefits;
    b._NextLevelText = Label(info, "NextLevel", "", 28, top, {520.0f, 40.0f}, {0.0f, -512.0f}, {0.62f, 0.90f, 0.50f, 1.0f},
                             kBold, vx::TextAnchor::MiddleLeft);

    // The empty label leaves room for two alternatives laid over each other: the group with word,
    // coin and price, and the text for the highest level. Both are active as built, and the
    // controller gets a pointer to each so that it can show one of them.
    vx::Button* upgrade = PlateButton(info, "UpgradeUnitButton", "", top, {520.0f, 118.0f}, {0.0f, -630.0f}, kGreenPlate,
                                      44, &b, "UpgradeUnit");
    vx::GameObject* u = &upgrade->GetGameObject();
    vx::GameObject* labels = vx::UiBuilder::CreateStretched(u, "UpgradeLabel");
    Label(labels, "Text", "barracks.upgrade", 44, {0.5f, 0.5f}, {260.0f, 60.0f}, {-80.0f, 0.0f}, {1, 1, 1, 1});
    Coin(labels, "Coin", {0.5f, 0.5f}, 42.0f, {96.0f, 0.0f});
    // Written from the controller's own constant, so the price on the button follows a change of
    // kUpgradePrice.
    b._UpgradePriceText = Label(labels, "Price", std::to_string(BarracksMenuController::kUpgradePrice), 42, {0.5f, 0.5f},
                                {110.0f, 60.0f}, {172.0f, 0.0f}, kGoldText);
    b._UpgradeButtonText = labels;
    b._UpgradeButtonMaxLevelText = Label(u, "MaxLevel", "barracks.max_level", 44, {0.5f, 0.5f}, {500.0f, 60.0f}, {0, 0}, kGoldText);
    vx::Button* equip = PlateButton(info, "EquipUnitButton", "barracks.equip", top, {520.0f, 118.0f}, {0.0f, -776.0f},
                                    kRedPlate, 44, &b, "EquipUnit");
    s.keys->_UpgradeButton = upgrade;
    s.keys->_EquipButton = equip;
}

void EquipScreen(vx::GameObject* screen, Screens& s) {
    BarracksEquipManager& e = *s.equip;
    // Title, subtitle and back button hang below one CanvasGroup, which lets the equip manager
    // fade them as one. The slot bar and the unit card are built outside it and keep their own
    // look meanwhile.
    vx::GameObject* header = vx::UiBuilder::CreateStretched(screen, "EquipHeader");
    auto* headerGroup = header->AddComponent<vx::CanvasGroup>();
    e._DissapearCanvasGroup = headerGroup;
    Label(header, "Title", "barracks.choose_button", 56, {0.5f, 1.0f}, {1400.0f, 80.0f}, {0.0f, -200.0f}, kGoldText, kSerif);
    Label(header, "Subtitle", "barracks.choose_line", 30, {0.5f, 1.0f}, {1400.0f, 50.0f},
          {0.0f, -262.0f}, kCream);
    vx::Button* back = PlateButton(header, "LeaveEquipMenuButton", "\u2039  Back", {0.0f, 0.0f}, {240.0f, 110.0f},
                                   {170.0f, 150.0f}, kBrownPlate, 40, s.barracks, "LeaveEquipMenu");
    s.keys->_LeaveEquipButton = back;

    // The width follows from the slots: 6 * 196 + 40 = 1216, so the bar grows with kSlotButtons.
    vx::GameObject* bar = &Plate(screen, "SlotBar", {0.5f, 0.0f}, {kSlotStep * kSlotButtons + 40.0f, 240.0f},
                                 {0.0f, 150.0f}, kPanel, 18.0f, 3.0f, {0.55f, 0.42f, 0.2f, 0.8f})->GetGameObject();
    // Counts from 1, because EquipUnitToButton is given the number that is also printed on the
    // slot. The lists filled below start at 0, so slot k is entry k - 1 in each of them.
    for (int k = 1; k <= kSlotButtons; ++k) {
        // Spreads the slots evenly around the middle: slot 1 gets (1 - 3.5) * 196 = -490 and slot
        // 6 gets 490.
        const float x = (float(k) - 0.5f * float(kSlotButtons + 1)) * kSlotStep;
        vx::UiImage* plate = Plate(bar, "EquipUnitToButtonButton" + std::to_string(k), {0.5f, 0.5f}, kSlotSize, {x, 0.0f},
                                   kParchment, 12.0f, 3.0f);
        vx::GameObject* p = &plate->GetGameObject();
        auto* button = p->AddComponent<vx::Button>();
        button->AddOperation(&e, "EquipUnitToButton", vx::OpArg::Int(k));
        Deco(p, "Well", {0.5f, 0.5f}, {116.0f, 106.0f}, {0.0f, 30.0f}, {0.30f, 0.24f, 0.17f, 1.0f}, 12.0f);
        e._ButtonImages.emplace_back(Deco(p, "Icon", {0.5f, 0.5f}, {110.0f, 100.0f}, {0.0f, 30.0f}, {1, 1, 1, 1}, 10.0f));
        Label(p, "Number", std::to_string(k), 24, {0.0f, 1.0f}, {30.0f, 30.0f}, {20.0f, -18.0f}, {0.38f, 0.28f, 0.18f, 1.0f});
        vx::Text* price = Label(p, "Price", "", 28, {0.5f, 0.5f}, {80.0f, 30.0f}, {16.0f, -76.0f}, kInk);
        // The coin and the unit name are made children of the price text, so this one group covers
        // all three of them.
        price->GetGameObject().AddComponent<vx::CanvasGroup>();
        Coin(&price->GetGameObject(), "Coin", {0.5f, 0.5f}, 26.0f, {-46.0f, 0.0f});
        e._PriceTexts.emplace_back(price);
        // Placed relative to the price text: (-16, 36) from the price's (16, -76) is (0, -40)
        // within the slot, which centres the name. Moving the price moves the name and the coin
        // too.
        e._UnitNameTexts.emplace_back(
            Label(&price->GetGameObject(), "Name", "", 24, {0.5f, 0.5f}, {176.0f, 30.0f}, {-16.0f, 36.0f}, kInk));
        s.keys->_SlotButtons.emplace_back(button);
        s.keys->_SlotFocusFrames.emplace_back(Frame(p, "Focus", kSlotSize + Vec2(22.0f), kFocus, 4.0f, 16.0f));
    }

    // The card of the selected type, over a glow that fades as it flies; drawn over the slots
    // it flies into.
    // At home the card is shown larger; landed (scale 0.86) it covers a slot button.
    constexpr float kHomeScale = 1.3f;
    // Measured from the middle of the right edge. The glow and the card both begin here, and the
    // equip manager keeps the value as the card's start position, so all three must stay the same.
    const Vec2 home{-330.0f, 60.0f};
    // At its home scale of 1.3 the card measures 273 by 307, so a glow of 320 by 354 shows about
    // 23 on every side.
    vx::UiImage* glow = Deco(screen, "CardGlow", {1.0f, 0.5f}, {320.0f, 354.0f}, home, {1.0f, 0.82f, 0.4f, 0.28f}, 30.0f);
    e._DissapearButtonImage = glow;
    vx::UiImage* card = Plate(screen, "SelectedUnitCard", {1.0f, 0.5f}, {210.0f, 236.0f}, home, kParchment, 14.0f, 4.0f,
                              kGoldLine);
    // Plate leaves the pointer setting alone, and the card passes over the slots; without this it
    // would catch the clicks meant for them.
    card->raycastTarget = false;
    vx::GameObject* c = &card->GetGameObject();
    e._SelectedUnitCard = c->GetComponent<vx::RectTransform>();
    e._SelectedButtonStartPosition = home;
    // The card is 210 by 236, so at the landing scale of 0.86 it measures about 181 by 203 and
    // just covers a slot of 180 by 200. The card's size, the slot's size and that scale have to be
    // changed together.
    e._SelectedButtonStartScale = {kHomeScale, kHomeScale, 1.0f};
    e._SelectedUnitButtonImage = Deco(c, "Picture", {0.5f, 0.5f}, {150.0f, 140.0f}, {0.0f, 32.0f}, {1, 1, 1, 1}, 10.0f);
    e._SelectedUnitNameText = Label(c, "Name", "", 26, {0.5f, 0.5f}, {204.0f, 32.0f}, {0.0f, -62.0f}, kInk);
    Coin(c, "Coin", {0.5f, 0.5f}, 22.0f, {-22.0f, -94.0f});
    e._SelectedUnitPriceText = Label(c, "Price", "", 24, {0.5f, 0.5f}, {60.0f, 30.0f}, {16.0f, -94.0f}, kInk);

}

// Builds the purchase question. The filler sits on the screen object itself and receives the texts
// and the picture that depend on the unit; the fixed words are only created here. It also gets
// both controllers, since the texts it fills concern the unit and the purchase.
BuyUnitPopupFiller* Question(vx::GameObject* screen, Screens& s) {
    auto* filler = screen->AddComponent<BuyUnitPopupFiller>();
    filler->_BarracksMenuController = s.barracks;
    filler->_BuyingPopupController = s.shop;
    // Anchored to the right edge, over the unit panel, which leaves the model in the middle of the
    // yard in view.
    vx::GameObject* box = &Plate(screen, "PopupBox", {1.0f, 0.5f}, {640.0f, 840.0f}, {-360.0f, -20.0f},
                                 {0.10f, 0.08f, 0.06f, 0.94f}, 28.0f, 5.0f, kGoldLine)->GetGameObject();
    const Vec2 top{0.5f, 1.0f};
    Label(box, "Header", "barracks.recruit_header", 30, top, {600.0f, 44.0f}, {0.0f, -48.0f}, kCream);
    filler->_UnitNameText = Label(box, "UnitName", "", 58, top, {600.0f, 76.0f}, {0.0f, -108.0f}, kGoldText, kSerif);
    vx::UiImage* frame = Deco(box, "PictureFrame", top, {216.0f, 216.0f}, {0.0f, -272.0f}, kParchment, 18.0f);
    frame->outlineWidth = 4.0f;
    frame->outlineColor = kGoldLine;
    filler->_UnitImage = Deco(box, "Picture", top, {196.0f, 196.0f}, {0.0f, -272.0f}, {1, 1, 1, 1}, 14.0f);
    filler->_StatsText = Label(box, "Stats", "", 36, top, {600.0f, 50.0f}, {0.0f, -420.0f}, {1, 1, 1, 1});
    vx::Text* benefits = Label(box, "Benefits", "", 28, top, {560.0f, 110.0f}, {0.0f, -510.0f}, kCream, "Noto Sans",
                               vx::TextAnchor::UpperCenter);
    benefits->wrap = true;
    filler->_BenefitsText = benefits;
    Label(box, "PriceLabel", "barracks.price", 34, top, {160.0f, 60.0f}, {-122.0f, -612.0f}, kCream, kBold, vx::TextAnchor::MiddleRight);
    Coin(box, "Coin", top, 46.0f, {-10.0f, -612.0f});
    filler->_CostText = Label(box, "Cost", "", 50, top, {200.0f, 60.0f}, {122.0f, -612.0f}, kGoldText, kBold,
                              vx::TextAnchor::MiddleLeft);
    filler->_GoldAtHandText = Label(box, "GoldAtHand", "", 26, top, {600.0f, 40.0f}, {0.0f, -664.0f},
                                    {0.80f, 0.76f, 0.68f, 1.0f});
    // Both answers go to the buying controller and not to the filler. The same two buttons are
    // given to the keyboard component below, so keys and clicks lead to one place.
    vx::Button* no = PlateButton(box, "PressNoBuyPopupButton", "barracks.cancel", top, {250.0f, 104.0f}, {-145.0f, -764.0f},
                                 kBrownPlate, 40, s.shop, "PressNoBuyPopup");
    vx::Button* yes = PlateButton(box, "PressYesBuyPopupButton", "barracks.recruit", top, {250.0f, 104.0f}, {145.0f, -764.0f},
                                  kGreenPlate, 40, s.shop, "PressYesBuyPopup");
    s.keys->_YesButton = yes;
    s.keys->_NoButton = no;
    return filler;
}

// The top bar: the title and the side's name over the yard. The gold sits on its own canvas.
void TopBar(vx::GameObject* canvas, bool barbarians) {
    // Ties the image to both upper corners. The width of 0 given at creation then means no
    // difference from the canvas width, so the strip spans the screen at any resolution while its
    // height stays fixed.
    auto acrossTheTop = [](vx::UiImage* image) {
        auto* rt = image->GetComponent<vx::RectTransform>();
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
    };
    acrossTheTop(Deco(canvas, "TopBar", {0.5f, 1.0f}, {0.0f, 130.0f}, {0.0f, -65.0f}, {0.06f, 0.04f, 0.03f, 0.86f}));
    // The bar ends 130 below the top edge; the line, 4 high and centred at 131, covers that border
    // from 129 to 133.
    acrossTheTop(Deco(canvas, "TopBarEdge", {0.5f, 1.0f}, {0.0f, 4.0f}, {0.0f, -131.0f}, kGoldLine));
    Label(canvas, "Title", "barracks.title", 64, {0.5f, 1.0f}, {800.0f, 76.0f}, {0.0f, -52.0f}, kGoldText, kSerif);
    Label(canvas, "Side", barbarians ? "barracks.barbarians" : "barracks.romans", 28, {0.5f, 1.0f}, {800.0f, 40.0f},
          {0.0f, -104.0f}, kCream);
}

// The way out, on the top bar of the barracks screen only: the equip screen and the question
// have their own ways back.
void LeaveButton(vx::GameObject* main, Screens& s) {
    s.keys->_LeaveButton = PlateButton(main, "LeaveBarracksMenuButton", "barracks.back", {0.0f, 1.0f}, {240.0f, 92.0f},
                                       {160.0f, -65.0f}, kBrownPlate, 40, s.barracks, "LeaveBarracksMenu");
}

// These parts hang on a canvas of their own, outside the three screens, so switching between the
// screens leaves the purse, the notice and the key hints in place.
void GoldAndNotices(vx::Scene& scene, Screens& s) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "GoldCanvas", kGoldOrder);
    vx::UiImage* purse = Deco(canvas, "GoldPanel", {1.0f, 1.0f}, {330.0f, 92.0f}, {-195.0f, -65.0f},
                              {0.12f, 0.09f, 0.06f, 0.96f}, 46.0f);
    purse->outlineWidth = 4.0f;
    purse->outlineColor = kGoldLine;
    Coin(&purse->GetGameObject(), "Coin", {0.0f, 0.5f}, 58.0f, {52.0f, 0.0f});
    s.barracks->_PlayerGoldText = Label(&purse->GetGameObject(), "PlayerGoldText", "0", 54, {0.0f, 0.5f},
                                        {220.0f, 80.0f}, {196.0f, 0.0f}, kGoldText);

    // Between the two side panels, under the title.
    vx::UiImage* notice = Deco(canvas, "NoticePanel", {0.5f, 1.0f}, {640.0f, 112.0f}, {0.0f, -215.0f},
                               {0.42f, 0.08f, 0.05f, 0.92f}, 22.0f);
    notice->outlineWidth = 3.0f;
    notice->outlineColor = {0.95f, 0.45f, 0.3f, 1.0f};
    auto* group = notice->GetGameObject().AddComponent<vx::CanvasGroup>();
    // Invisible and closed to the pointer while its object stays active, so the menu controller
    // can show a notice through the group alone and the panel never blocks what lies under it.
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    s.barracks->_NoticeGroup = group;
    vx::Text* noticeText = Label(&notice->GetGameObject(), "NoticeText", "", 30, {0.5f, 0.5f}, {600.0f, 100.0f},
                                 {0, 0}, {1, 1, 1, 1});
    // Turned on because a notice can need two lines; Label makes single-line texts.
    noticeText->wrap = true;
    s.barracks->_NoticeText = noticeText;
    Deco(canvas, "KeyHintsStrip", {0.5f, 0.0f}, {1240.0f, 44.0f}, {0.0f, 24.0f}, {0.05f, 0.04f, 0.03f, 0.7f}, 22.0f);
    vx::Text* hints = Label(canvas, "KeyHints", "", 24, {0.5f, 0.0f}, {1700.0f, 40.0f}, {0.0f, 24.0f},
                            {0.92f, 0.88f, 0.80f, 0.85f}, "Noto Sans");
    s.keys->_HintText = hints;
}

}  // namespace

// Builds from the bottom up: the yard and the models, then the hub and the controllers, and last
// the screens, whose builders write buttons and texts straight into the controllers' fields.
// Moving a screen builder ahead of the controllers would have it write through null pointers.
void BuildBarracksScene(vx::Scene& scene) {
    // Lives until the function returns, so the whole build takes place inside it.
    vx::Scene::BuildScope scope(scene);
    // Read once while building: 0 stands for the Romans, anything else for the barbarians. The
    // cards, the cloth and the banners follow from it, so a change of side shows only when the
    // scene is built again.
    const bool barbarians = SavedValues::_Faction != 0;
    const looks::Side side = barbarians ? looks::Side::Barbarian : looks::Side::Roman;
    // Either pointer is null when the army data could not be loaded. Models and the loop over the
    // records skip a null army, and the unit list then simply has no cards.
    Army* romans = ArmyData::Default().FindArmy(ArmyData::kRomans);
    Army* tribes = ArmyData::Default().FindArmy(ArmyData::kBarbarians);
    looks::UseUnitIconPictures();  // the cards show the soldiers as they look

    // ---- the yard, the light and the camera -----------------------------------------------------
    Ground(scene);
    Light(scene);
    Yard(scene, side);
    vx::GameObject* cameraObject = scene.CreateObject("BarracksCamera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    camera->fieldOfView = 30.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 400.0f;
    camera->clearFlags = vx::CameraClear::Skybox;
    const Vec3 eye{0.0f, 2.9f, -10.8f}, look{0.0f, 1.55f, 0.0f};
    // The camera stands in front of the dais on the -z side and aims 1.35 lower over a distance of
    // 10.8, about 7 degrees downward.
    cameraObject->GetTransform().SetPositionAndRotation(eye, vx::LookRotation(vx::Normalize(look - eye)));
    cameraObject->AddComponent<vx::AudioListener>();

    // ---- the models on their turning stand ------------------------------------------------------
    vx::GameObject* standObject = scene.CreateObject("UnitStand");
    // The models are children of this stand, so their local height 0 is the top of the dais, and
    // turning the stand turns whichever model is shown.
    standObject->GetTransform().SetPosition({0.0f, kDaisTop, 0.0f});
    standObject->GetTransform().SetRotation(vx::Euler(0.0f, 205.0f, 0.0f));  // facing the camera, turned a little
    standObject->AddComponent<BarracksModelTurn>();
    // The lists with Us in their name hold the barbarians and those with Uk the Romans. The record
    // and sprite lists further down follow the same pairing, and mixing them would show one side's
    // models with the other side's cards.
    std::vector<vx::ObjectRef> usModels, ukModels;
    Models(scene, standObject, tribes, usModels);
    Models(scene, standObject, romans, ukModels);

    // ---- the hub, its sounds, the scene flow and the music --------------------------------------
    vx::GameObject* hubObject = scene.CreateObject("GameController");
    auto* sounds = hubObject->AddComponent<AudioManager>();
    WireSoundTable(*sounds);
    auto* hub = hubObject->AddComponent<GameController>();
    hub->_AudioManager = sounds;
    // One scene flow is shared by the hub and the menu controller, so both leave the scene by the
    // same path.
    auto* flow = BuildSceneFlow(scene);
    hub->_ScenesController = flow;
    AddMusicManager(scene);

    // ---- the controllers ------------------------------------------------------------------------
    vx::GameObject* controllers = scene.CreateObject("BarracksControllers");
    Screens s;
    // All three components are created before any of them is wired, because the menu and the
    // buying controller point at each other.
    s.barracks = controllers->AddComponent<BarracksMenuController>();
    s.shop = controllers->AddComponent<BuyingPopupController>();
    s.keys = controllers->AddComponent<BarracksKeyboard>();
    BarracksMenuController& b = *s.barracks;
    b._ScenesController = flow;
    b._BuyingPopupController = s.shop;
    s.shop->_BarracksMenuController = s.barracks;
    // Fills records and pictures for both sides, whichever one is being played. An empty record
    // adds an empty picture name as well, so the two lists keep the same length and order as the
    // model lists.
    for (const Army* a : {tribes, romans}) {
        if (a == nullptr) continue;
        auto& records = a == tribes ? b._UsUnitRecords : b._UkUnitRecords;
        auto& sprites = a == tribes ? b._UnitsUSSprites : b._UnitsUKSprites;
        for (const Ranks* r : a->_AllRanks) {
            records.push_back(r);
            sprites.push_back(r ? r->_LightboxViewImage : std::string());
        }
    }
    b._UsUnitModels = usModels;
    b._UkUnitModels = ukModels;
    // At the model's feet, 0.05 above the dais, so the sparks do not start inside the wood.
    b._LevelUpEffect = LevelUpEffect(scene, {0.0f, kDaisTop + 0.05f, 0.0f});

    // ---- the screens ----------------------------------------------------------------------------
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "BarracksCanvas", kScreensOrder);
    // The bar and the three screens are siblings on one canvas, and later ones are drawn over
    // earlier ones. The order of creation therefore puts the back button above the bar and the
    // question above both screens.
    TopBar(canvas, barbarians);
    vx::GameObject* main = vx::UiBuilder::CreateStretched(canvas, "MainScreen");
    vx::GameObject* equipScreen = vx::UiBuilder::CreateStretched(canvas, "EditUnitsScreen");
    vx::GameObject* question = vx::UiBuilder::CreateStretched(canvas, "BuyUnitPopup");
    s.equip = equipScreen->AddComponent<BarracksEquipManager>();
    s.equip->_BarracksMenuController = s.barracks;
    // Copies of the controller's lists, so this has to come after the loop that fills them.
    s.equip->_UnitsUSSprites = b._UnitsUSSprites;
    s.equip->_UnitsUKSprites = b._UnitsUKSprites;
    s.equip->_EmptySprite = "empty_slot_gray";
    b._MainScreen = main;
    b._EditUnitsScreen = equipScreen;
    b._BarracksEquipManager = s.equip;
    s.shop->_MenuTransforms = {main, equipScreen, question};
    s.keys->_BarracksMenuController = s.barracks;
    s.keys->_BuyingPopupController = s.shop;
    s.keys->_BarracksEquipManager = s.equip;

    // Only the cards of the side being played are made. The index on a card counts within this
    // list, so the controller has to look it up in the records of the same side.
    UnitCards(main, barbarians ? b._UsUnitRecords : b._UkUnitRecords, s);
    UnitInfo(main, s);
    EquipScreen(equipScreen, s);
    Question(question, s);
    LeaveButton(main, s);
    // The camp notice board pays 500 gold for a notice read to the end (the rewarded placement);
    // its button stands under the dais on the barracks screen only.
    AddAdManager(scene, *hub);
    // The button spans 74 to 150 above the lower edge, clear of the key hints, whose strip ends at
    // 46. Its target is the hub, to which the ad manager was given just before.
    PlateButton(main, "PlayRewardedAdButton", "ad.watch", {0.5f, 0.0f}, {440.0f, 76.0f}, {0.0f, 112.0f}, kBrownPlate, 30,
                hub, "PlayRewardedAd");
    GoldAndNotices(scene, s);
    // Hidden once their contents are complete and wired. The main screen stays active and is the
    // one the player sees first.
    equipScreen->SetActive(false);
    question->SetActive(false);
}

void RegisterBarracksScene() {
    // Guards the registration only, which makes this function harmless to call again through
    // RegisterContent. BuildBarracksScene keeps no such flag and builds a complete set of objects
    // each time it runs.
    static bool registered = false;
    if (registered) return;
    registered = true;
    vx::SceneRegistry::Register(kBarracksScene, BuildBarracksScene);
}

}  // namespace content
