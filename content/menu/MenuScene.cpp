/*
 * Builds the main menu as one scene: a lit camp with a figure for each side, and over it a canvas
 * of panels that are switched on and off. BuildMenuScene first makes the sound table and the scene
 * flow, then the stage, then the controllers, and only then the panels, since these read the
 * armies and the records' names while they are built. Buttons are bound to a controller by the
 * name of an operation; the level tiles use a listener instead. At the end all panels are hidden
 * and handed to MenuController, LocalizationMenu and MenuStage. RegisterMenuScene hands the
 * builder to the scene registry.
 */
#include "content/menu/MenuScene.h"

#include "content/ArmyData.h"
#include "content/barracks/BarracksScene.h"
#include "content/levels/CampaignScenes.h"
#include "content/levels/CampaignUi.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Looks.h"
#include "content/looks/MeshKit.h"
#include "content/looks/UnitFigure.h"
#include "content/looks/UnitIcons.h"
#include "content/menu/MenuIcons.h"
#include "content/text/Words.h"
#include "content/sandbox/SandboxScenes.h"
#include "content/sandbox/TerrainEditorUi.h"
#include "content/sounds/SoundTemplates.h"
#include "content/templates/SoldierTemplates.h"
#include "content/ui/InfoPanels.h"
#include "content/ui/OptionsPanel.h"
#include "content/looks/Lcg.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/ui/Ui.h"
#include "game/core/Army.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/DeactivateByLevelUnlocked.h"
#include "game/frontend/LevelMenuButton.h"
#include "game/frontend/LocalizationMenu.h"
#include "game/frontend/Localization.h"
#include "game/frontend/LockedButtonCheck.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/MenuCharacterRotate.h"
#include "game/frontend/MenuChapterController.h"
#include "game/frontend/MenuController.h"
#include "game/frontend/MenuStage.h"
#include "game/frontend/SceneSwitches.h"
#include "game/frontend/Settings.h"
#include "game/terrain/TerrainOptimizations.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace content {
namespace {

using vx::Color;
using vx::Vec2;
using vx::Vec3;
namespace C = looks::Colors;

// ---- the look of the panels ------------------------------------------------------------------

const Color kBoard{0.07f, 0.055f, 0.045f, 0.86f};   // panels over the camp
const Color kGoldLine{0.86f, 0.67f, 0.30f, 1.0f};
const Color kCream{0.97f, 0.92f, 0.80f, 1.0f};
const Color kMuted{0.82f, 0.76f, 0.64f, 1.0f};
const Color kPrimary{0.58f, 0.14f, 0.09f, 1.0f};     // the way on: crimson and gold
const Color kPlain{0.25f, 0.19f, 0.13f, 1.0f};       // other buttons: dark bronze
const Color kRomanPlate{0.55f, 0.10f, 0.08f, 1.0f};
const Color kTribePlate{0.13f, 0.24f, 0.50f, 1.0f};
constexpr const char* kTitleFont = "Noto Serif Display:bold";
constexpr const char* kSerifFont = "Noto Serif:bold";
constexpr const char* kBodyFont = "Noto Sans";

// The tile and gap sizes also set the width of the level board: 9 x 118 + 8 x 14 = 1174, plus 90
// for the margins, makes 1264. A change here moves the whole board with it.
constexpr int kLevelColumns = 9;
constexpr float kLevelTile = 118.0f, kLevelGap = 14.0f;

vx::Text* Label(vx::GameObject* parent, const std::string& name, const std::string& text, int size, Vec2 anchor,
                Vec2 box, Vec2 pos, Color color = kCream, const char* font = kBodyFont,
                vx::TextAnchor align = vx::TextAnchor::MiddleCenter) {
    // The text may be a word key or plain words. The colour, font, alignment and wrapping are set
    // before the localizing call at the end, so a caller that changes the wrapping afterwards has
    // to localize again, as SideCard does. Labels take no pointer, so a press on one reaches the
    // plate behind it.
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, text, size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->color = color;
    t->font = font;
    t->alignment = align;
    t->raycastTarget = false;
    t->wrap = false;
    // A word key gives the text in every language; other texts take the language's font.
    return WordTable::Find(text) != nullptr ? content::Localize(t, text) : content::LocalizeFont(t);
}

// A title with a soft dark shadow under it, so it reads over the sky and the camp.
vx::Text* Title(vx::GameObject* parent, const std::string& name, const std::string& text, int size, Vec2 anchor,
                Vec2 box, Vec2 pos, Color color = {0.98f, 0.80f, 0.36f, 1.0f}, const char* font = kTitleFont,
                vx::TextAnchor align = vx::TextAnchor::MiddleCenter) {
    // The shadow falls to the lower right by 4 percent of the font size but at least 2 units: size
    // 128 gives 5.12, size 40 would give 1.6 and takes 2. Only the front text is returned, so a
    // caller that rewrites it by hand would leave the old words in the shadow.
    const float drop = std::max(2.0f, size * 0.04f);
    Label(parent, name + "Shadow", text, size, anchor, box, pos + Vec2(drop, -drop), {0.0f, 0.0f, 0.0f, 0.65f}, font, align);
    return Label(parent, name, text, size, anchor, box, pos, color, font, align);
}

// A board: a dark, gold-edged rounded panel that takes the pointer (nothing behind it is hit).
vx::GameObject* Board(vx::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    vx::GameObject* o = vx::UiBuilder::CreateImage(parent, name, anchor, size, pos, kBoard);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = 26.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = kGoldLine;
    return o;
}

// A menu button: a rounded plate with a gold edge and a serif label; pressed, bound to
// `operation` of `target` (with its argument) when given.
vx::Button* MenuButton(vx::GameObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                       Vec2 size, Vec2 pos, Color plate, vx::Behaviour* target = nullptr, const char* operation = nullptr,
                       vx::OpArg arg = {}) {
    vx::GameObject* o = vx::UiBuilder::CreateButton(parent, name, label, anchor, size, pos);
    auto* image = o->GetComponent<vx::UiImage>();
    image->color = plate;
    // The radius grows with the height up to 22, a cap reached at a height of about 73. The
    // label's size below works the same way: a button 96 high gets int(40.32) = 40, one 112 high
    // would get 47 and is held at 46.
    image->cornerRadius = std::min(size.y * 0.3f, 22.0f);
    image->outlineWidth = 3.0f;
    image->outlineColor = kGoldLine;
    auto* button = o->GetComponent<vx::Button>();
    button->colors.highlighted = {1.18f, 1.12f, 1.05f, 1.0f};
    button->colors.pressed = {0.75f, 0.72f, 0.68f, 1.0f};
    button->colors.disabled = {0.55f, 0.55f, 0.55f, 1.0f};
    // The builder names the label's object "Text". The level and language panels look it up by the
    // same name to restyle it, so the name is shared by all three places.
    if (vx::Transform* t = o->GetTransform().Find("Text")) {
        auto* text = t->GetGameObject().GetComponent<vx::Text>();
        text->font = kSerifFont;
        text->color = kCream;
        text->fontSize = int(std::min(size.y * 0.42f, 46.0f));
        text->raycastTarget = false;
        if (WordTable::Find(label) != nullptr) content::Localize(text, label);
        else content::LocalizeFont(text);
    }
    // Without a target and an operation the button does nothing when pressed until the caller adds
    // a listener, as the level tiles do.
    if (target != nullptr && operation != nullptr) button->AddOperation(target, operation, std::move(arg));
    return button;
}

// A switchable panel: a full-screen container that takes no pointer itself (the camp and the
// figure stay pressable between its boards), walked by the keyboard.
vx::GameObject* Panel(vx::GameObject* canvas, const std::string& name) {
    // The container has no image, which is why presses pass between its boards. BuildLevelMenu
    // later fetches the KeyboardNavigation added here to set its first choice, so that component
    // has to stay on the panel's own object.
    vx::GameObject* o = vx::UiBuilder::CreateStretched(canvas, name);
    o->AddComponent<vx::CanvasGroup>();
    o->AddComponent<vx::KeyboardNavigation>();
    return o;
}

vx::GameObject* Icon(vx::GameObject* parent, const std::string& name, menu::MenuIcon icon, Vec2 anchor, Vec2 size,
                     Vec2 pos) {
    vx::GameObject* o = vx::UiBuilder::CreateImage(parent, name, anchor, size, pos);
    auto* image = o->GetComponent<vx::UiImage>();
    image->texture = menu::MenuIconTexture(icon);
    // The mark must not catch the pointer, or a press on it would miss the button or the lock
    // plate it is drawn on.
    image->raycastTarget = false;
    return o;
}

// ---- the camp ---------------------------------------------------------------------------------

using looks::Lcg;

constexpr float kGroundSize = 160.0f;
// The ground runs from -80 to 80 in x and from -40 to 120 in z, so the stage near the origin and
// the camera at z -8.8 both stand well inside it.
const Vec3 kGroundOrigin{-80.0f, 0.0f, -40.0f};

// Height 0..1 of the camp's ground at world (x, z): level where the camp stands, rising into
// low hills behind it and to the sides.
float CampHeight(float x, float z) {
    // A stretched distance from the stage: x counts for about 0.77 of its length, and z only
    // beyond 4, so nothing rises towards the camera. The ground is level up to r = 14, which is z
    // 18 straight behind the stage or about x 18 to either side.
    const float r = std::sqrt(x * x * 0.6f + std::max(z - 4.0f, 0.0f) * std::max(z - 4.0f, 0.0f));
    const float rise = std::clamp((r - 14.0f) / 40.0f, 0.0f, 1.0f);
    // The waves add up to 0.5 plus or minus 0.3 and 0.2, so they stay within 0..1 and the clamp
    // below only catches rounding.
    const float swell = 0.5f + 0.3f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.2f * std::sin((x + z) * 0.04f + 1.3f);
    // Squaring the rise lets the hills start gently. At x 0, z 38 the distance is 34, the rise 0.5
    // and its square 0.25, so the ground there has a quarter of the swell's height.
    return rise * rise * std::clamp(swell, 0.0f, 1.0f);
}

// Samples CampHeight on a grid and makes the terrain from it. The world positions are worked out
// from kGroundOrigin, the same value the object is moved to; if the two differed, the level area
// would no longer lie under the stage.
vx::Terrain* BuildGround(vx::Scene& scene) {
    constexpr int kRes = 65;
    constexpr float kHillHeight = 9.0f;
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(kRes);
    data->SetSize(Vec3(kGroundSize, kHillHeight, kGroundSize));
    std::vector<float> heights(size_t(kRes) * kRes);
    for (int z = 0; z < kRes; ++z)
        for (int x = 0; x < kRes; ++x) {
            // Dividing by kRes - 1 puts the last sample exactly on the far edge. 65 samples make
            // 64 steps of 2.5 units, so x = 32 falls on world x 0.
            const float wx = kGroundOrigin.x + kGroundSize * float(x) / float(kRes - 1);
            const float wz = kGroundOrigin.z + kGroundSize * float(z) / float(kRes - 1);
            // The heights are stored row by row along x, one row for each z. The values are 0..1
            // and the terrain's size scales them to at most 9 units.
            heights[size_t(z) * kRes + x] = CampHeight(wx, wz);
        }
    data->SetHeights(0, 0, kRes, kRes, heights);
    vx::GameObject* ground = scene.CreateObject("Ground");
    ground->SetTag("Ground");
    ground->GetTransform().SetPosition(kGroundOrigin);
    auto* terrain = ground->AddComponent<vx::Terrain>(data);

    looks::GroundLook look;
    look.seed = 71u;
    look.fieldHalfX = 7.0f;   // worn earth around the stage and the fire
    look.fieldHalfZ = 6.0f;
    look.wornPatches = 5;
    look.trackZ = 14.0f;      // the camp's lane behind the tents
    look.trackWidth = 2.6f;
    look.worn.push_back({-4.0f, -2.0f, 4.0f, 5.0f});
    look.grassPerUnit = 1.3f;
    look.grassHeight = 0.7f;
    look.grassDistance = 90.0f;
    looks::DressGround(*terrain, look);
    return terrain;
}

// Puts a template's copy on the ground: at.y is an offset above the height sampled at at.x and
// at.z, not a world height. Without a ground the offset counts from 0. The result can be null, so
// callers check it before they use it.
vx::GameObject* Place(vx::Scene& scene, const vx::Terrain* ground, const char* templateName, Vec3 at, float yaw,
                      float scale = 1.0f) {
    const float y = ground ? ground->SampleHeight(at) : 0.0f;
    vx::GameObject* o = vx::Instantiate(scene, vx::Template(templateName), Vec3(at.x, y + at.y, at.z), vx::Euler(0.0f, yaw, 0.0f));
    if (o) o->GetTransform().SetLocalScale(Vec3(scale));
    return o;
}

// The camp fire in front of the tents: a ring of stones, crossed logs, a flame that needs no
// light to be seen, embers and a thin smoke.
void BuildCampFire(vx::Scene& scene, Vec3 at) {
    vx::GameObject* root = scene.CreateObject("CampFire");
    root->GetTransform().SetPosition(at);
    looks::MeshKit stones;
    // Nine stones, 40 degrees apart on a circle of radius 0.62. The angle is in radians for the
    // sine and cosine and turned into degrees by 57.3 for the stone's own heading, so each is
    // turned along with its place on the ring.
    for (int i = 0; i < 9; ++i) {
        const float a = float(i) / 9.0f * 6.2831853f;
        stones.Sphere({0.62f * std::cos(a), 0.08f, 0.62f * std::sin(a)}, 0.17f, C::Stone, {1.0f, 0.7f, 1.2f}, {0, a * 57.3f, 0}, 7, 4);
    }
    // Four logs share one point, with headings of 0, 45, 90 and 135 degrees. They go into the same
    // mesh as the stones, so the whole hearth needs a single renderer.
    for (int i = 0; i < 4; ++i) stones.Cylinder({0, 0.14f, 0}, 0.07f, 1.0f, C::DarkWood, {72.0f, 45.0f * float(i), 0}, 6);
    root->AddComponent<vx::MeshRenderer>(stones.Build());

    looks::MeshKit flame;
    // Three cones of different height and tilt overlap, from a wide orange one to a narrow pale
    // one. They are a mesh of their own because the flame is unlit and casts no shadow, while the
    // stones and logs keep ordinary lighting.
    flame.Cone({0, 0.12f, 0}, 0.32f, 0.75f, {1.0f, 0.45f, 0.08f, 1.0f}, {}, 8);
    flame.Cone({0.08f, 0.12f, 0.05f}, 0.2f, 0.95f, {1.0f, 0.72f, 0.18f, 1.0f}, {0, 30, 6}, 7);
    flame.Cone({-0.06f, 0.12f, -0.04f}, 0.14f, 0.6f, {1.0f, 0.92f, 0.55f, 1.0f}, {0, 70, -8}, 6);
    vx::GameObject* fire = scene.CreateObject("Flame", root);
    auto* flameRenderer = fire->AddComponent<vx::MeshRenderer>(flame.Build());
    flameRenderer->unlit = true;
    flameRenderer->castShadows = false;

    vx::GameObject* embers = scene.CreateObject("Embers", root);
    embers->GetTransform().SetLocalPosition({0, 0.4f, 0});
    // Turns the emitter's axis upwards, so that the embers rise instead of flying off level. The
    // smoke below needs the same turn.
    embers->GetTransform().SetRotation(vx::Euler(-90.0f, 0.0f, 0.0f));
    auto* e = embers->AddComponent<vx::ParticleEmitter>();
    e->shape = vx::EmitterShape::Cone;
    e->shapeRadius = 0.25f;
    e->coneAngle = 12.0f;
    // At 14 a second with a life of about 1.6 seconds, some 22 embers are in the air at once, well
    // under the cap of 60. A higher rate or a longer life has to be weighed against maxParticles.
    e->rateOverTime = 14.0f;
    e->startSpeed = 1.6f;
    e->speedVariation = 0.5f;
    e->startLifetime = 1.6f;
    e->lifetimeVariation = 0.4f;
    e->startSize = 0.06f;
    e->endSize = 0.02f;
    e->startColor = {1.0f, 0.75f, 0.3f, 1.0f};
    e->endColor = {1.0f, 0.3f, 0.05f, 0.0f};
    e->maxParticles = 60;
    e->SetRandomSeed(31u);

    vx::GameObject* smoke = scene.CreateObject("Smoke", root);
    smoke->GetTransform().SetLocalPosition({0, 1.1f, 0});
    smoke->GetTransform().SetRotation(vx::Euler(-90.0f, 0.0f, 0.0f));
    auto* s = smoke->AddComponent<vx::ParticleEmitter>();
    s->shape = vx::EmitterShape::Cone;
    s->shapeRadius = 0.2f;
    s->coneAngle = 8.0f;
    s->rateOverTime = 3.0f;
    s->startSpeed = 0.9f;
    s->startLifetime = 6.0f;
    s->startSize = 0.5f;
    s->endSize = 2.6f;
    s->startColor = {0.55f, 0.52f, 0.5f, 0.28f};
    // The end colour has no opacity, so a puff thins out while it grows instead of vanishing at
    // full strength. With 3 a second living 6 seconds, about 18 are alive, under the cap of 30.
    s->endColor = {0.7f, 0.68f, 0.66f, 0.0f};
    s->maxParticles = 30;
    s->SetRandomSeed(37u);
}

// What BuildStage hands back for wiring. The uk fields hold the Roman side and the us fields the
// tribal one. The pointers refer to things that belong to the scene, and either figure may be null
// when its unit or body could not be had.
struct Stage {
    vx::Camera* camera = nullptr;
    vx::Terrain* ground = nullptr;
    vx::GameObject* ukFigure = nullptr;
    vx::GameObject* usFigure = nullptr;
    vx::GameObject* solo = nullptr;
    vx::GameObject* ukChoice = nullptr;
    vx::GameObject* usChoice = nullptr;
    std::vector<vx::ObjectRef> ukObjects, usObjects;
};

// Makes an empty object that only holds a position and a heading. MenuStage is given these as the
// places for the figures, so a figure's spot is changed here and not on the figure.
vx::GameObject* Marker(vx::Scene& scene, vx::GameObject* parent, const char* name, Vec3 at, float yaw) {
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPositionAndRotation(at, vx::Euler(0.0f, yaw, 0.0f));
    return o;
}

// A unit type's figure that a finger or the mouse turns: it takes presses on a capsule around it.
vx::GameObject* Figure(vx::Scene& scene, const char* unitId, const char* name) {
    // The unit is looked up by its id in the army data. An unknown id or a body that cannot be
    // built gives null, and the menu then goes on without that figure.
    const Ranks* record = ArmyData::Default().FindUnit(unitId);
    vx::GameObject* figure = record ? looks::BuildUnitFigure(scene, *record, nullptr, name) : nullptr;
    if (figure == nullptr) return nullptr;
    auto* grip = figure->AddComponent<vx::CapsuleCollider>();
    grip->SetRadius(0.65f);  // a generous grip for a finger
    grip->SetHeight(2.2f);
    // Half of the height of 2.2, so the capsule reaches from the figure's feet at 0 to just over
    // its head.
    grip->SetCenter(Vec3(0.0f, 1.1f, 0.0f));
    figure->AddComponent<MenuCharacterRotate>();
    return figure;
}

// The camp at golden hour seen from just behind the fire: the chosen side's tents or huts and
// banners behind the figure, woods and hills beyond, both lit and shadowed like a battlefield.
Stage BuildStage(vx::Scene& scene) {
    Stage stage;
    // Has to come before the first Place call, since trees, tents, huts and banners are made from
    // templates looked up by name.
    looks::RegisterSceneryTemplates();

    vx::GameObject* cameraObject = scene.CreateObject("MenuCamera");
    cameraObject->SetTag("MainCamera");
    stage.camera = cameraObject->AddComponent<vx::Camera>();
    stage.camera->fieldOfView = 34.0f;
    stage.camera->nearClipPlane = 0.2f;
    stage.camera->farClipPlane = 400.0f;
    stage.camera->clearFlags = vx::CameraClear::Skybox;
    cameraObject->GetTransform().SetPosition({0.0f, 3.1f, -8.8f});
    // LookAt aims from where the camera stands, so the position is set first. The camera looks
    // along +z and slightly down, which puts +x on the right of the picture.
    cameraObject->GetTransform().LookAt({0.0f, 1.45f, 0.0f});
    cameraObject->AddComponent<vx::AudioListener>();

    // The battle's daylight, turned towards the evening: a lower, warmer sun and a golden haze.
    looks::LightOpenPlain(scene);
    vx::RenderSettings& look = scene.GetOrCreateSystem<vx::Renderer>().Settings();
    // These values replace the ones LightOpenPlain has just set, so they have to stay after that
    // call.
    look.sunColor = {1.0f, 0.86f, 0.66f, 1.0f};
    // The direction in which the light travels: from the left of the picture and down, about 30
    // degrees above the horizon, which gives long shadows across the stage.
    look.sunDirection = vx::Normalize(Vec3(0.85f, -0.5f, -0.12f));
    look.shadowStrength = 0.72f;
    look.ambientColor = {0.42f, 0.40f, 0.46f, 1.0f};
    look.sky.topColor = {0.24f, 0.36f, 0.66f, 1.0f};
    look.sky.horizonColor = {0.98f, 0.78f, 0.56f, 1.0f};
    look.sky.sunDiscColor = {1.0f, 0.88f, 0.62f, 1.0f};
    look.sky.cloudCover = 0.35f;
    look.sky.cloudColor = {1.0f, 0.90f, 0.80f, 1.0f};
    // The haze takes the horizon's colour, so far hills fade into the sky without an edge. It is
    // copied here, so the horizon colour must already have its final value.
    look.fogColor = look.sky.horizonColor;
    look.fogDensity = 0.006f;
    look.shadowDistance = 60.0f;
    // The scene's light object gets the same direction and colour as the render settings, so the
    // two agree. If there is no light, the settings stand alone.
    if (vx::Light* sun = scene.FindObjectOfType<vx::Light>(true)) {
        sun->GetTransform().SetRotation(vx::LookRotation(look.sunDirection, Vec3(0.0f, 1.0f, 0.0f)));
        sun->color = look.sunColor;
    }

    vx::Terrain* ground = BuildGround(scene);
    stage.ground = ground;

    // Woods and rocks around the camp, away from the stage and clear of the sky above it.
    Lcg rng{977u};
    vx::GameObject* woods = scene.CreateObject("Woods");
    // Both loops draw from one seeded generator, so adding or removing a single draw moves every
    // tree and rock after it. A rejected spot is not tried again; 70 is the number of attempts,
    // not of trees.
    for (int i = 0; i < 70; ++i) {
        const float x = rng.Range(-60.0f, 60.0f), z = rng.Range(16.0f, 70.0f);
        // Keeps a gap 14 wide open behind the stage as far as z 24. A tree at x 3, z 20 is
        // dropped, while one at x 3, z 30 stays as part of the distant wood.
        if (std::abs(x) < 7.0f && z < 24.0f) continue;
        const bool pine = rng.Next() < 0.55f;
        if (vx::GameObject* t = Place(scene, ground, pine ? looks::kPineTemplate : looks::kOakTemplate, {x, 0, z},
                                      rng.Range(0.0f, 360.0f), rng.Range(0.9f, 1.6f)))
            t->GetTransform().SetParent(&woods->GetTransform());
    }
    for (int i = 0; i < 16; ++i) {
        const float x = rng.Range(-18.0f, 18.0f), z = rng.Range(6.0f, 20.0f);
        if (std::abs(x) < 5.0f) continue;
        if (vx::GameObject* r = Place(scene, ground, looks::kRockTemplate, {x, 0, z}, rng.Range(0.0f, 360.0f), rng.Range(0.4f, 1.0f)))
            r->GetTransform().SetParent(&woods->GetTransform());
    }
    Place(scene, ground, looks::kFenceTemplate, {-7.5f, 0, 6.0f}, 75.0f);
    Place(scene, ground, looks::kFenceTemplate, {8.5f, 0, 7.5f}, 100.0f);

    // Each side's camp: Roman tents in a row with the legion's standards, or the tribe's huts
    // with its banners. Only the chosen side's stands (MenuStage).
    vx::GameObject* roman = scene.CreateObject("RomanCamp");
    vx::GameObject* tribal = scene.CreateObject("TribalCamp");
    // Hangs each piece under its camp's root object, so that switching the root switches the whole
    // camp. A piece that could not be made is left out.
    auto add = [&](vx::GameObject* camp, const char* name, Vec3 at, float yaw, float scale = 1.0f) {
        if (vx::GameObject* o = Place(scene, ground, name, at, yaw, scale)) o->GetTransform().SetParent(&camp->GetTransform());
    };
    add(roman, looks::kTentTemplate, {-7.5f, 0, 13.5f}, 200.0f);
    add(roman, looks::kTentTemplate, {-2.5f, 0, 16.0f}, 185.0f);
    add(roman, looks::kTentTemplate, {3.0f, 0, 17.0f}, 175.0f);
    add(roman, looks::kTentTemplate, {8.5f, 0, 15.0f}, 160.0f);
    add(roman, looks::kTentTemplate, {13.0f, 0, 12.5f}, 150.0f);
    add(roman, looks::kRomanBannerTemplate, {4.4f, 0, 3.4f}, 190.0f, 0.72f);
    add(roman, looks::kRomanBannerTemplate, {-1.2f, 0, 7.5f}, 178.0f, 0.8f);
    add(roman, looks::kRomanBannerTemplate, {7.2f, 0, 8.5f}, 200.0f, 0.85f);
    add(tribal, looks::kHutTemplate, {-8.0f, 0, 15.0f}, 200.0f);
    add(tribal, looks::kHutTemplate, {0.5f, 0, 18.5f}, 175.0f);
    add(tribal, looks::kHutTemplate, {9.5f, 0, 15.5f}, 150.0f);
    // The tribal banners have the same places, headings and sizes as the Roman ones. That is no
    // clash, because only one camp stands at a time, but a banner moved on one side should be
    // moved on the other to keep the pictures alike.
    add(tribal, looks::kBarbarianBannerTemplate, {4.4f, 0, 3.4f}, 190.0f, 0.72f);
    add(tribal, looks::kBarbarianBannerTemplate, {-1.2f, 0, 7.5f}, 178.0f, 0.8f);
    add(tribal, looks::kBarbarianBannerTemplate, {7.2f, 0, 8.5f}, 200.0f, 0.85f);
    stage.ukObjects.push_back(roman);
    stage.usObjects.push_back(tribal);

    // BuildCampFire takes a world position and does not look for the ground itself, so the height
    // is sampled here at the same x and z.
    BuildCampFire(scene, {0.2f, ground ? ground->SampleHeight(Vec3(0.2f, 0, 2.4f)) : 0.0f, 2.4f});

    // The figures and where they stand: the chosen one at the right of the picture, facing the
    // camera a little turned; both side by side while the sides are chosen between.
    vx::GameObject* places = scene.CreateObject("FigurePlaces");
    // The places have a height of 0 because the ground is level there: with z below 4 and x at
    // most 2.45 the distance in CampHeight is under 2, far short of the 14 where it starts to
    // rise.
    stage.solo = Marker(scene, places, "SoloPlace", {2.45f, 0.0f, -1.0f}, 205.0f);
    stage.ukChoice = Marker(scene, places, "RomanChoicePlace", {-1.45f, 0.0f, 0.2f}, 198.0f);
    stage.usChoice = Marker(scene, places, "TribalChoicePlace", {1.35f, 0.0f, 0.2f}, 162.0f);
    stage.ukFigure = Figure(scene, "roman_praetorian", "RomanFigure");
    stage.usFigure = Figure(scene, "barbarian_chieftain", "TribalFigure");
    return stage;
}

// ---- the panels ---------------------------------------------------------------------------------

vx::GameObject* BackButton(vx::GameObject* parent, const std::string& name, vx::Behaviour* target, const char* op,
                           vx::OpArg arg = {}) {
    // Hung from the top left corner, so the button sits at the same spot in each panel that uses
    // it; only its name, target and operation differ.
    return &MenuButton(parent, name, "barracks.back", {0.0f, 1.0f}, {240.0f, 96.0f}, {170.0f, -90.0f}, kPlain, target, op,
                       std::move(arg))
                ->GetGameObject();
}

// Builds the first panel from a small table of entries, one button each. The sandbox entry passes
// 5, the place of the sandbox army panel in the submenu list that BuildMenuScene fills, so the two
// have to change together.
vx::GameObject* BuildMainMenu(vx::GameObject* canvas, MenuController& menu) {
    vx::GameObject* panel = Panel(canvas, "MainMenu");
    vx::GameObject* board = Board(panel, "MainBoard", {0.0f, 0.5f}, {720.0f, 940.0f}, {420.0f, 0.0f});
    Title(board, "Title", "name.game", 128, {0.5f, 1.0f}, {700.0f, 170.0f}, {0.0f, -140.0f});
    Label(board, "Subtitle", "lobby.subtitle", 44, {0.5f, 1.0f}, {700.0f, 60.0f}, {0.0f, -245.0f}, kMuted, kSerifFont);
    vx::GameObject* rule = vx::UiBuilder::CreateImage(board, "Rule", {0.5f, 1.0f}, {420.0f, 3.0f}, {0.0f, -290.0f}, kGoldLine);
    rule->GetComponent<vx::UiImage>()->raycastTarget = false;
    struct Entry {
        const char* name;
        const char* label;
        const char* op;
        vx::OpArg arg;
        Color plate;
    };
    const Entry entries[] = {
        {"GotoArmyChoiseArmyMenuButton", "menu.campaign", "GotoArmyChoiseArmyMenu", {}, kPrimary},
        {"OpenSubmenuButton5", "menu.sandbox", "OpenSubmenu", vx::OpArg::Int(5), kPlain},
        {"GoToOptionsMenuButton", "common.options", "GoToOptionsMenu", {}, kPlain},
        {"GoToQuitMenuButton", "menu.quit", "GoToQuitMenu", {}, kPlain},
    };
    // Each step of 134 is a button of 112 and a gap of 22. The fourth button is centred at -802
    // and ends at -858, just above the progress line, so a fifth entry would need a taller board
    // or smaller steps.
    float y = -400.0f;
    for (const Entry& e : entries) {
        MenuButton(board, e.name, e.label, {0.5f, 1.0f}, {520.0f, 112.0f}, {0.0f, y}, e.plate, &menu, e.op, e.arg);
        y -= 134.0f;
    }
    vx::Text* progressLine = Label(board, "Progress", "", 28, {0.5f, 0.0f}, {680.0f, 40.0f}, {0.0f, 60.0f}, kMuted);
    // The unlocked level goes past 54 when a side has won everything, so it is capped for show: 55
    // reads as 54. The levels and the gold are read once, while the scene is built.
    content::Localize(progressLine, "menu.progress",
                      {std::to_string(std::min(SavedValues::_LevelUnlockedUk, 54)),
                       std::to_string(std::min(SavedValues::_LevelUnlockedUs, 54)), std::to_string(SavedValues::_Gold)});
    Label(panel, "TurnHint", "menu.turn_hint", 28, {0.75f, 0.0f}, {700.0f, 40.0f}, {0.0f, 48.0f},
          {1.0f, 1.0f, 1.0f, 0.75f});
    return panel;
}

// One side's card on the side choice: the flag, the name and the way it fights, how far the
// side has come, a veteran's mark once it reached the second chapter, and the button.
void SideCard(vx::GameObject* panel, MenuController& menu, bool roman, const Army* army) {
    // The cards stand at the edges of the screen, the two figures between them.
    constexpr float kWidth = 540.0f, kHeight = 640.0f;
    const Vec2 anchor{roman ? 0.0f : 1.0f, 0.5f};
    // Mirrors the cards: 40 + 270 = 310 units inwards from the left or the right edge, which
    // leaves a margin of 40 on either side.
    const float x = (roman ? 1.0f : -1.0f) * (40.0f + kWidth * 0.5f);
    vx::GameObject* card = Board(panel, roman ? "RomanCard" : "TribalCard", anchor, {kWidth, kHeight}, {x, -40.0f});
    vx::GameObject* flag = vx::UiBuilder::CreateImage(card, "Flag", {0.5f, 1.0f}, {208.0f, 156.0f}, {0.0f, -120.0f});
    flag->GetComponent<vx::UiImage>()->raycastTarget = false;
    // Without the army's record the flag is left without its picture, and the rest of the card is
    // still built.
    if (army) pictures::Show(flag->GetComponent<vx::UiImage>(), army->_Flag);
    Title(card, "Name", roman ? "barracks.romans" : "barracks.barbarians", 52, {0.5f, 1.0f}, {kWidth - 20.0f, 70.0f},
          {0.0f, -250.0f}, kCream, kSerifFont);
    vx::Text* way = Label(card, "Way", roman ? "menu.way_romans" : "menu.way_tribes", 28,
                          {0.5f, 1.0f}, {kWidth - 60.0f, 80.0f}, {0.0f, -320.0f}, kMuted);
    way->wrap = true;
    content::Localize(way, roman ? "menu.way_romans" : "menu.way_tribes");  // again, wrapped
    const int32_t unlocked = roman ? SavedValues::_LevelUnlockedUk : SavedValues::_LevelUnlockedUs;
    vx::Text* progress = Label(card, "Progress", "", 32, {0.5f, 1.0f}, {kWidth - 20.0f, 44.0f}, {0.0f, -400.0f}, kCream);
    // The stored number is the next level to fight, not the last one won. At 54 the card still
    // names level 54 as next, and from 55 on it says that all are won.
    if (unlocked > 54) content::Localize(progress, "menu.all_won");
    else content::Localize(progress, "menu.next_of", {std::to_string(unlocked)});
    // The veteran's mark: this side has reached the second chapter.
    vx::GameObject* badge = vx::UiBuilder::CreateImage(card, "VeteranBadge", {0.5f, 1.0f}, {200.0f, 52.0f}, {0.0f, 0.0f},
                                                       {0.86f, 0.67f, 0.30f, 1.0f});
    badge->GetComponent<vx::UiImage>()->cornerRadius = 26.0f;
    badge->GetComponent<vx::UiImage>()->raycastTarget = false;
    Label(badge, "Text", "menu.veteran", 28, {0.5f, 0.5f}, {200.0f, 52.0f}, {0, 0}, {0.2f, 0.1f, 0.04f, 1.0f}, kSerifFont);
    auto* veteran = badge->AddComponent<DeactivateByLevelUnlocked>();
    // With 27 levels to a chapter this is 28, the first level of the second one. The badge is
    // hidden while the side's unlocked level is lower than that.
    const int32_t secondChapter = MenuChapterController::kLevelsPerChapter + 1;
    (roman ? veteran->_DeactivateIfRedLevelUnlockedIsLowerThan : veteran->_DeactivateIfBlueLevelUnlockedIsLowerThan) = secondChapter;
    MenuButton(card, roman ? "PlayAsUkButton" : "PlayAsUsButton", roman ? "menu.lead_romans" : "menu.lead_tribes",
               {0.5f, 0.0f}, {440.0f, 110.0f}, {0.0f, 90.0f}, roman ? kRomanPlate : kTribePlate, &menu,
               roman ? "PlayAsUk" : "PlayAsUs");
}

vx::GameObject* BuildSideChoice(vx::GameObject* canvas, MenuController& menu) {
    vx::GameObject* panel = Panel(canvas, "ChoiseArmyMenu");
    BackButton(panel, "GoToMainMenuButton", &menu, "GoToMainMenu");
    Title(panel, "Title", "menu.choose_side", 84, {0.5f, 1.0f}, {1200.0f, 110.0f}, {0.0f, -95.0f});
    // Both armies are read from the controller at this point, so they have to be set before the
    // panel is built; a null one only costs the card its flag.
    SideCard(panel, menu, true, menu._UkArmy);
    SideCard(panel, menu, false, menu._UsArmy);
    return panel;
}

// The level selection: the chapter's 27 levels in three rows, the side's army with the unit
// types still to be bought in the barracks, the hint line and the ways on.
vx::GameObject* BuildLevelMenu(vx::GameObject* canvas, MenuController& menu, ScenesController& flow) {
    vx::GameObject* panel = Panel(canvas, "LevelMenu");
    BackButton(panel, "GotoArmyChoiseArmyMenuButton", &menu, "GotoArmyChoiseArmyMenu");
    // Comes to 1264 units. The board's centre is then placed at 40 + 632, so that its left edge
    // stays 40 from the screen's edge whatever the width.
    const float boardWidth = kLevelColumns * kLevelTile + (kLevelColumns - 1) * kLevelGap + 90.0f;
    vx::GameObject* board = Board(panel, "LevelBoard", {0.0f, 0.5f}, {boardWidth, 860.0f}, {40.0f + boardWidth * 0.5f, -40.0f});

    // Header: the side's flag and the chapter, and the way to the other chapter.
    vx::GameObject* flag = vx::UiBuilder::CreateImage(board, "FlagIcon", {0.0f, 1.0f}, {104.0f, 78.0f}, {95.0f, -68.0f});
    flag->GetComponent<vx::UiImage>()->raycastTarget = false;
    menu._FlagIcon = flag->GetComponent<vx::UiImage>();
    vx::Text* chapterTitle = Label(board, "ChapterText", "", 48, {0.0f, 1.0f}, {700.0f, 80.0f}, {535.0f, -66.0f},
                                   {0.98f, 0.80f, 0.36f, 1.0f}, kTitleFont, vx::TextAnchor::MiddleLeft);
    // Made before the button because the button needs it as its target. Its text fields can only
    // be filled afterwards, once the button and its label exist.
    auto* chapters = panel->AddComponent<MenuChapterController>();
    vx::Button* chapterButton = MenuButton(board, "ChangeChapterButton", "", {1.0f, 1.0f}, {300.0f, 88.0f},
                                           {-195.0f, -66.0f}, kPlain, chapters, "ChangeChapter");
    chapters->_ChapterText = chapterTitle;
    chapters->_ChapterTitles = {"menu.chapter1", "menu.chapter2"};
    if (vx::Transform* t = chapterButton->GetTransform().Find("Text"))
        chapters->_ChapterButtonText = t->GetGameObject().GetComponent<vx::Text>();
    // In the reverse order of the titles, because the button names the chapter it leads to: while
    // the first chapter is shown, it offers the second.
    chapters->_ChapterButtonLabels = {"menu.to_chapter2", "menu.to_chapter1"};

    // The levels.
    vx::GameObject* grid = vx::UiBuilder::CreateElement(board, "LevelGrid", {0.5f, 1.0f},
                                                        {boardWidth - 90.0f, 3 * kLevelTile + 2 * kLevelGap}, {0.0f, -330.0f});
    vx::Text* hint = Label(board, "HintText", "", 32, {0.5f, 1.0f}, {boardWidth - 80.0f, 50.0f}, {0.0f, -560.0f}, kCream);
    chapters->_HintText = hint;
    for (int k = 1; k <= MenuChapterController::kLevelsPerChapter; ++k) {
        // Level numbers start at 1 and the grid at 0: k = 9 is the last tile of the first row, k =
        // 10 has column 0 and row 1, and k = 27 has column 8 and row 2.
        const int col = (k - 1) % kLevelColumns, row = (k - 1) / kLevelColumns;
        const Vec2 pos{kLevelTile * 0.5f + col * (kLevelTile + kLevelGap), -kLevelTile * 0.5f - row * (kLevelTile + kLevelGap)};
        vx::Button* button = MenuButton(grid, "LevelButton" + std::to_string(k), "", {0.0f, 1.0f}, {kLevelTile, kLevelTile},
                                        pos, kPrimary);
        vx::GameObject* b = &button->GetGameObject();
        // The number in the upper part of the tile, its mark under it.
        vx::GameObject* numberObject = &b->GetTransform().Find("Text")->GetGameObject();
        numberObject->GetComponent<vx::RectTransform>()->SetStretch({0.0f, 40.0f}, {0.0f, -4.0f});
        auto* number = numberObject->GetComponent<vx::Text>();
        number->font = kTitleFont;
        number->fontSize = 46;
        vx::GameObject* crown = Icon(b, "CrownImage", menu::MenuIcon::Crown, {0.5f, 0.0f}, {46.0f, 46.0f}, {0.0f, 28.0f});
        vx::GameObject* battle = Icon(b, "BattleImage", menu::MenuIcon::Swords, {0.5f, 0.0f}, {48.0f, 48.0f}, {0.0f, 28.0f});
        // The lock: the plate darkened, a padlock where the mark goes; it takes the press, so a
        // tap on a locked level says why instead of starting it.
        vx::GameObject* lock = vx::UiBuilder::CreateImage(b, "LockedVisual", {0.5f, 0.5f}, {kLevelTile, kLevelTile}, {0, 0},
                                                          {0.05f, 0.04f, 0.03f, 0.55f});
        lock->GetComponent<vx::UiImage>()->cornerRadius = 22.0f;
        Icon(lock, "Padlock", menu::MenuIcon::Padlock, {0.5f, 0.0f}, {42.0f, 42.0f}, {0.0f, 28.0f});
        auto* level = b->AddComponent<LevelMenuButton>();
        // The place within a chapter, 1 to 27, the same for both chapters. The press below uses
        // CampaignNumber instead, which also takes account of the chapter shown.
        level->_LevelIndex = k;
        level->_LevelNumberText = number;
        level->_LockedVisual = lock->GetComponent<vx::UiImage>();
        level->_CrownImage = crown->GetComponent<vx::UiImage>();
        level->_BattleImage = battle->GetComponent<vx::UiImage>();
        level->_Button = button;
        level->_HintText = hint;
        // Added in the order of k, so a button's position in the controller's list is its level
        // index less one.
        chapters->_LevelMenuButtons.emplace_back(level);
        // The press hands the shown chapter's level over to the scene flow: which level to
        // build, its number, and the battle scene that hosts it.
        vx::Ref<ScenesController> flowRef(&flow);
        vx::Ref<LevelMenuButton> levelRef(level);
        // The listener holds references that turn null when their object is gone, and then does
        // nothing. The number is asked for at the press and not when the tile is built, because
        // the same tile stands for another level after a change of chapter.
        button->AddListener([flowRef, levelRef] {
            ScenesController* f = flowRef.Get();
            const LevelMenuButton* l = levelRef.Get();
            if (f == nullptr || l == nullptr) return;
            const int32_t n = l->CampaignNumber();
            const std::string name = "Level" + std::to_string(n);
            const std::string scene = SceneOfLevel(name);
            // A level without a scene ends the press here, before the scene flow is touched, so no
            // half-made choice is left behind.
            if (scene.empty()) return;
            // The level's name and number are handed over before the load starts, so that they are
            // already in place for the scene that is about to open. For level 30 the name is
            // "Level30".
            f->SetLevelToLoad(name);
            f->SetActualPlayingLevel(n);
            f->SceneLoad(scene);
        });
    }

    // The side's army: each unit type, with a lock over the ones the barracks still sells.
    for (bool roman : {true, false}) {
        const Army* army = roman ? menu._UkArmy : menu._UsArmy;
        vx::GameObject* roster = vx::UiBuilder::CreateElement(board, roman ? "RomanArmy" : "TribalArmy", {0.0f, 0.0f},
                                                              {900.0f, 180.0f}, {500.0f, 130.0f});
        Label(roster, "Caption", "barracks.your_army", 28, {0.0f, 1.0f}, {300.0f, 36.0f}, {150.0f, 8.0f}, kMuted, kSerifFont,
              vx::TextAnchor::MiddleLeft);
        // A missing army leaves a roster with its caption alone, so the object is still there to
        // be found by name.
        if (army == nullptr) continue;
        // Shows at most the first eight unit types. A null entry is skipped but keeps its place,
        // so the tiles after it do not close up and i remains the unit's position in the army.
        for (size_t i = 0; i < army->_AllRanks.size() && i < 8; ++i) {
            const Ranks* rank = army->_AllRanks[i];
            if (rank == nullptr) continue;
            vx::GameObject* tile = vx::UiBuilder::CreateImage(roster, "Unit" + std::to_string(i), {0.0f, 0.5f}, {104.0f, 104.0f},
                                                              {60.0f + 122.0f * float(i), -10.0f}, {0.2f, 0.16f, 0.12f, 1.0f});
            auto* tileImage = tile->GetComponent<vx::UiImage>();
            tileImage->cornerRadius = 14.0f;
            tileImage->outlineWidth = 2.0f;
            tileImage->outlineColor = kGoldLine;
            vx::GameObject* picture = vx::UiBuilder::CreateImage(tile, "Icon", {0.5f, 0.5f}, {96.0f, 96.0f});
            picture->GetComponent<vx::UiImage>()->raycastTarget = false;
            picture->GetComponent<vx::UiImage>()->cornerRadius = 10.0f;
            pictures::Show(picture->GetComponent<vx::UiImage>(), rank->_SmallIcon);
            // The size is picked from the length of the record's name: one of 11 bytes gets 20,
            // one of 12 gets 15. The name was put into the stored language before the panels are
            // built; binding it to the unit's word key lets it follow a later change.
            content::Localize(Label(tile, "Name", rank->_Name, rank->_Name.size() > 11 ? 15 : 20, {0.5f, 0.0f},
                                    {120.0f, 28.0f}, {0.0f, -18.0f}, kCream),
                              "unit." + ArmyData::Default().UnitId(rank) + ".name");
            vx::GameObject* locked = vx::UiBuilder::CreateImage(tile, "LockedOverlay", {0.5f, 0.5f}, {104.0f, 104.0f}, {0, 0},
                                                                {0.04f, 0.03f, 0.02f, 0.72f});
            locked->GetComponent<vx::UiImage>()->cornerRadius = 14.0f;
            locked->GetComponent<vx::UiImage>()->raycastTarget = false;
            Icon(locked, "Padlock", menu::MenuIcon::Padlock, {0.5f, 0.5f}, {44.0f, 44.0f}, {0.0f, 14.0f});
            Label(locked, "Reason", "menu.barracks", 20, {0.5f, 0.5f}, {104.0f, 28.0f}, {0.0f, -26.0f}, kMuted);
            // The index is the unit's position in _AllRanks. It must not become a count of the
            // tiles shown, or a skipped entry would shift the locks onto the wrong units.
            locked->AddComponent<LockedButtonCheck>()->_ButtonIndex = static_cast<int32_t>(i);
        }
    }

    // The barracks, with the gold to spend there.
    vx::GameObject* gold = vx::UiBuilder::CreateElement(board, "Gold", {1.0f, 0.0f}, {260.0f, 50.0f}, {-190.0f, 215.0f});
    Icon(gold, "Coin", menu::MenuIcon::Coin, {0.0f, 0.5f}, {44.0f, 44.0f}, {30.0f, 0.0f});
    vx::Text* goldText = Label(gold, "GoldText", "", 34, {0.0f, 0.5f}, {200.0f, 50.0f}, {160.0f, 0.0f},
                               {0.98f, 0.82f, 0.36f, 1.0f}, kSerifFont, vx::TextAnchor::MiddleLeft);
    // The amount is read once, while the scene is built; nothing here renews it as long as the
    // menu stays open.
    content::Localize(goldText, "menu.gold", {std::to_string(SavedValues::_Gold)});
    MenuButton(board, "BarracksButton", "menu.barracks", {1.0f, 0.0f}, {300.0f, 104.0f}, {-195.0f, 120.0f}, kPrimary, &flow,
               "SceneLoad", vx::OpArg::String(kBarracksScene));

    // The keyboard's choice of a level says what the level is, as pointing at it does.
    if (auto* keys = panel->GetComponent<vx::KeyboardNavigation>()) {
        // Found by name and used without a check, so it relies on the loop above having made
        // "LevelButton1". A change to how the tiles are named has to be made here too.
        keys->firstSelected = grid->GetTransform().Find("LevelButton1")->GetGameObject().GetComponent<vx::Button>();
        // The selection may be empty, or a button that is no level, such as the one back; in both
        // cases the hint line is left as it is.
        keys->onSelect = [](vx::Selectable* s) {
            if (s == nullptr) return;
            if (const LevelMenuButton* level = s->GetComponent<LevelMenuButton>()) level->ShowHint();
        };
    }
    return panel;
}

// The options: the same panel as in every battle's pause menu, its back button leading to the
// main menu; the camp stays in view beside it.
vx::GameObject* BuildOptionsMenu(vx::GameObject* canvas, MenuController& menu) {
    vx::GameObject* panel = Panel(canvas, "OptionsMenu");
    OptionsPanelDef def;
    def.backTarget = &menu;
    def.backOperation = "GoToMainMenu";
    def.anchor = {0.0f, 0.5f};
    def.position = {40.0f + 660.0f, -10.0f};
    BuildOptionsPanel(panel, def);
    return panel;
}

vx::GameObject* BuildQuitMenu(vx::GameObject* canvas, MenuController& menu) {
    vx::GameObject* panel = Panel(canvas, "QuitMenu");
    vx::GameObject* dim = vx::UiBuilder::CreateStretched(panel, "Dim");
    // Covers the whole screen and takes the pointer, so the camp's figures cannot be turned while
    // the question is open. It is made before the board, which is drawn over it.
    dim->AddComponent<vx::UiImage>()->color = {0.0f, 0.0f, 0.0f, 0.45f};
    vx::GameObject* board = Board(panel, "QuitBoard", {0.5f, 0.5f}, {900.0f, 420.0f}, {0.0f, 0.0f});
    Title(board, "Title", "menu.leave_title", 70, {0.5f, 1.0f}, {860.0f, 100.0f}, {0.0f, -100.0f});
    Label(board, "Note", "menu.leave_note", 32, {0.5f, 1.0f}, {860.0f, 50.0f}, {0.0f, -175.0f}, kMuted);
    MenuButton(board, "GoToMainMenuButton", "menu.stay", {0.5f, 0.0f}, {320.0f, 104.0f}, {-190.0f, 95.0f}, kPrimary, &menu,
               "GoToMainMenu");
    MenuButton(board, "ExitGameButton", "menu.quit", {0.5f, 0.0f}, {320.0f, 104.0f}, {190.0f, 95.0f}, kPlain, &menu, "ExitGame");
    return panel;
}

// The board hangs from the top and the two buttons stand at the lower left and right, which leaves
// the middle of the picture free. MenuStage counts this panel among its choice panels, so both
// figures stand there as on the side choice.
vx::GameObject* BuildSandboxArmyMenu(vx::GameObject* canvas, MenuController& menu) {
    vx::GameObject* panel = Panel(canvas, "SandboxArmyMenu");
    BackButton(panel, "GoToMainMenuButton", &menu, "GoToMainMenu");
    vx::GameObject* board = Board(panel, "SandboxBoard", {0.5f, 1.0f}, {1180.0f, 220.0f}, {0.0f, -170.0f});
    Title(board, "Title", "menu.sandbox", 80, {0.5f, 1.0f}, {1100.0f, 100.0f}, {0.0f, -70.0f});
    Label(board, "Note", "menu.sandbox_note", 32, {0.5f, 1.0f},
          {1100.0f, 50.0f}, {0.0f, -158.0f}, kCream);
    // The argument names the side: 0 for the Romans, 1 for the tribes, in the same order as the
    // two buttons.
    MenuButton(panel, "ChooseArmyForSandboxButton0", "menu.command_romans", {0.5f, 0.0f}, {560.0f, 110.0f}, {-560.0f, 200.0f},
               kRomanPlate, &menu, "ChooseArmyForSandbox", vx::OpArg::Int(0));
    MenuButton(panel, "ChooseArmyForSandboxButton1", "menu.command_tribes", {0.5f, 0.0f}, {560.0f, 110.0f}, {560.0f, 200.0f},
               kTribePlate, &menu, "ChooseArmyForSandbox", vx::OpArg::Int(1));
    return panel;
}

vx::GameObject* BuildSandboxMapMenu(vx::GameObject* canvas, MenuController& menu, ScenesController& flow) {
    vx::GameObject* panel = Panel(canvas, "SandboxMapMenu");
    // Goes back one step to the sandbox army panel, number 5 in the submenu list, and not to the
    // main menu.
    BackButton(panel, "OpenSubmenuButton5", &menu, "OpenSubmenu", vx::OpArg::Int(5));
    vx::GameObject* board = Board(panel, "MapBoard", {0.0f, 0.5f}, {820.0f, 700.0f}, {470.0f, 0.0f});
    Title(board, "Title", "menu.sandbox_maps", 70, {0.5f, 1.0f}, {800.0f, 100.0f}, {0.0f, -90.0f});
    // One card per sandbox map, named after its scene: the press loads it through the scene flow.
    struct Map {
        const char* button;
        const char* name;  // word keys
        const char* note;
        const char* scene;
        float y;
    };
    // The cards' centres are 260 apart. A card is 170 high and its note lies 112 below its centre,
    // so the first note ends at -37 and the second card begins at -80. A third map would need new
    // heights or a taller board.
    const Map maps[] = {{"SandboxButton", "menu.sandbox_valley", "menu.sandbox_valley_note", kSandboxScene, 95.0f},
                        {"SandboxCoastButton", "menu.sandbox_coast", "menu.sandbox_coast_note", kSandboxCoastScene,
                         -165.0f}};
    for (const Map& m : maps) {
        MenuButton(board, m.button, m.name, {0.5f, 0.5f}, {620.0f, 170.0f}, {0.0f, m.y}, kPlain, &flow, "SceneLoad",
                   vx::OpArg::String(m.scene));
        Label(board, (std::string(m.button) + "Note").c_str(), m.note, 28, {0.5f, 0.5f}, {760.0f, 40.0f},
              {0.0f, m.y - 112.0f}, kMuted);
    }
    // The terrain editor's own scene, under the maps.
    MenuButton(panel, "TerrainEditorButton", "menu.terrain_editor", {0.0f, 0.5f}, {620.0f, 110.0f}, {470.0f, -420.0f},
               kPlain, &flow, "SceneLoad", vx::OpArg::String(kTerrainEditorScene));
    return panel;
}

// Unlike the other panels this one answers to LocalizationMenu and is kept out of the submenu
// list. It is put together by hand from the same parts that Panel gives.
vx::GameObject* BuildLanguageMenu(vx::GameObject* canvas, LocalizationMenu& languages) {
    vx::GameObject* panel = vx::UiBuilder::CreateStretched(canvas, "LanguageMenu");
    panel->AddComponent<vx::CanvasGroup>();
    panel->AddComponent<vx::KeyboardNavigation>();
    vx::GameObject* dim = vx::UiBuilder::CreateStretched(panel, "Dim");
    dim->AddComponent<vx::UiImage>()->color = {0.0f, 0.0f, 0.0f, 0.35f};
    vx::GameObject* board = Board(panel, "LanguageBoard", {0.5f, 0.5f}, {1560.0f, 820.0f}, {0.0f, 0.0f});
    Title(board, "Title", "name.game", 96, {0.5f, 1.0f}, {1400.0f, 120.0f}, {0.0f, -90.0f});
    Label(board, "Prompt", "menu.choose_language", 40, {0.5f, 1.0f}, {1400.0f, 56.0f}, {0.0f, -170.0f}, kCream, kSerifFont);
    // Rows of four, the last row centred.
    constexpr int kPerRow = 4;
    for (int i = 0; i < LocalizationMenu::kLanguageCount; ++i) {
        const int col = i % kPerRow, row = i / kPerRow;
        // The number of names in this row: four, or what is left in the last one. Four names stand
        // at x -540, -180, 180 and 540; three would stand at -360, 0 and 360.
        const int inRow = std::min(kPerRow, LocalizationMenu::kLanguageCount - row * kPerRow);
        const float x = 360.0f * (float(col) - float(inRow - 1) * 0.5f), y = 140.0f - 135.0f * float(row);
        vx::Button* b = MenuButton(board, "LanguageButton" + std::to_string(i), LocalizationMenu::kLanguageNames[i],
                                   {0.5f, 0.5f}, {330.0f, 108.0f}, {x, y - 40.0f}, i == 0 ? kPrimary : kPlain, &languages,
                                   "SetLocalizationLanguage", vx::OpArg::Int(i));
        // Each name in the fonts of its own script.
        // (names stay as they are in every language; CJK, Devanagari and Arabic in their own fonts)
        vx::GameObject& name = b->GetTransform().Find("Text")->GetGameObject();
        // The word tables are read with the same index as the language names, so both lists must
        // keep one order. A table without a font of its own falls back to the body font.
        const std::string& family = content::BuiltInTables()[size_t(i)].font;
        name.GetComponent<vx::Text>()->font = family.empty() ? kBodyFont : family;
        // Marks the font as the label's own and stores it as the default, so that choosing a
        // language does not give all the names that language's font, which may lack the other
        // scripts.
        if (auto* word = name.GetComponent<LocalizationText>()) {
            word->_OwnFont = true;
            word->_DefaultFont = name.GetComponent<vx::Text>()->font;
        }
    }
    return panel;
}

}  // namespace

void BuildMenuScene(vx::Scene& scene) {
    std::string error;
    RegisterBattleTemplates(error);  // the figures' bodies; a failure leaves the stage without them
    RegisterSoundTemplates();
    looks::UseUnitIconPictures();
    // Lives until the function returns, so everything below is built inside it.
    vx::Scene::BuildScope scope(scene);

    // The hub: the sound table and the scene flow, which the menu's buttons lead through.
    vx::GameObject* hubObject = scene.CreateObject("GameController");
    // The sound table, the hub and the scene flow share one object. The flow is made this early
    // because the level, barracks and sandbox buttons take it as their target.
    auto* sounds = hubObject->AddComponent<AudioManager>();
    WireSoundTable(*sounds);
    auto* hub = hubObject->AddComponent<GameController>();
    hub->_AudioManager = sounds;
    auto* flow = hubObject->AddComponent<ScenesController>();
    hub->_ScenesController = flow;

    Stage stage = BuildStage(scene);
    // The stored graphics quality and sound, applied as in every scene; the grass is the camp's.
    if (Settings* settings = AddGraphicsSettings(scene, stage.camera, true))
        if (TerrainOptimizations* grass = settings->_TerrainOptimizations.Get()) grass->_Terrain = stage.ground;
    AddMusicManager(scene);

    vx::GameObject* menuObject = scene.CreateObject("Menu");
    auto* menu = menuObject->AddComponent<MenuController>();
    // Set before any panel is built: the side cards and the level selection read the armies from
    // the controller at once and would stay without flags and units.
    menu->_UkArmy = ArmyData::Default().FindArmy(ArmyData::kRomans);
    menu->_UsArmy = ArmyData::Default().FindArmy(ArmyData::kBarbarians);
    auto* records = menuObject->AddComponent<MainMenuManager>();
    // Gathers the units of both armies in one list, skipping an army that was not found. The list
    // has to be full before ApplyLanguage runs, which in turn comes before the panels that show
    // the names.
    for (Army* army : {menu->_UkArmy, menu->_UsArmy})
        if (army)
            for (Ranks* r : army->_AllRanks) records->_AllUnitsRecords.push_back(r);
    records->_InfoBoxes = ModeInfoBoxes();  // the battle screens' mode boxes
    records->ApplyLanguage();  // the panels below show the records' names in the stored language
    auto* languages = menuObject->AddComponent<LocalizationMenu>();

    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "MenuCanvas", 0);
    vx::GameObject* main = BuildMainMenu(canvas, *menu);
    vx::GameObject* levels = BuildLevelMenu(canvas, *menu, *flow);
    vx::GameObject* options = BuildOptionsMenu(canvas, *menu);
    vx::GameObject* quit = BuildQuitMenu(canvas, *menu);
    vx::GameObject* sides = BuildSideChoice(canvas, *menu);
    vx::GameObject* sandboxArmy = BuildSandboxArmyMenu(canvas, *menu);
    vx::GameObject* sandboxMaps = BuildSandboxMapMenu(canvas, *menu, *flow);
    vx::GameObject* language = BuildLanguageMenu(canvas, *languages);
    // The order of this list is a contract: OpenSubmenu is given a position in it. Counting from
    // 0, the sandbox army panel is number 5, as the main menu and the map panel's back button
    // expect, so a new panel belongs at the end.
    for (vx::GameObject* p : {main, levels, options, quit, sides, sandboxArmy, sandboxMaps}) {
        p->SetActive(false);
        menu->_Submenu.emplace_back(p);
    }
    // No panel is left open by the builder; which one shows first is up to the controllers.
    language->SetActive(false);
    menu->_MainMenu = main;
    menu->_LevelMenu = levels;
    menu->_OptionsMenu = options;
    menu->_QuitMenu = quit;
    menu->_ChoiseArmyMenu = sides;
    menu->_LanguageMenu = language;
    // The language panel and the main menu go to this controller too, as it leads from the one to
    // the other.
    languages->_LocalizationMenuCanvas = language;
    languages->_MainMenuCanvas = main;

    auto* arrange = menuObject->AddComponent<MenuStage>();
    arrange->_UkFigure = stage.ukFigure;
    arrange->_UsFigure = stage.usFigure;
    arrange->_SoloPlace = stage.solo;
    arrange->_UkChoicePlace = stage.ukChoice;
    arrange->_UsChoicePlace = stage.usChoice;
    // The panels on which a side is still being chosen, where both figures stand side by side
    // instead of one alone.
    arrange->_ChoicePanels = {sides, sandboxArmy};
    arrange->_UkObjects = stage.ukObjects;
    arrange->_UsObjects = stage.usObjects;
    // The level selection's army is the chosen side's.
    if (vx::Transform* roster = levels->GetTransform().Find("LevelBoard/RomanArmy")) arrange->_UkObjects.emplace_back(&roster->GetGameObject());
    // Found by the path of names given in BuildLevelMenu. If a board or roster is renamed there,
    // the lookup finds nothing without any message, and that roster is no longer switched with its
    // side.
    if (vx::Transform* roster = levels->GetTransform().Find("LevelBoard/TribalArmy")) arrange->_UsObjects.emplace_back(&roster->GetGameObject());

    BuildFadePanel(scene);
}

void RegisterMenuScene() {
    // Makes a second call do nothing, so the scene is registered once in the life of the process.
    // Only the builder is handed over here; nothing is built yet.
    static bool registered = false;
    if (registered) return;
    registered = true;
    vx::SceneRegistry::Register(kMenuScene, BuildMenuScene);
}

}  // namespace content
