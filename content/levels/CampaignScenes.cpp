#include "content/levels/CampaignScenes.h"

#include "content/ArmyData.h"
#include "content/levels/CampaignCutscene.h"
#include "content/levels/CampaignLevels.h"
#include "content/levels/CampaignUi.h"
#include "content/ui/BattleCanvas.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Looks.h"
#include "content/looks/WeatherLook.h"
#include "content/scenes/BattleScene.h"
#include "content/ui/BattleCanvas.h"
#include "content/ui/InfoPanels.h"
#include "content/ui/TutorialPanel.h"
#include "content/looks/Lcg.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "game/audio/AnimationWater.h"
#include "game/audio/SoundBehaviours.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/LevelSetup.h"
#include "game/deployment/StartBattleLock.h"
#include "game/sandbox/LevelWeatherManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content {
namespace {

constexpr const char* kSlotTemplate = "BuildSlot";
constexpr int kSlotLayer = 12;           // deployment slots: pointer rays, not their own settling
constexpr float kGridHeight = 25.0f;     // grids are authored above the ground and settle onto it
constexpr float kSlotSize = 2.2f;        // side of a slot's square picture
constexpr float kSlotPictureDepth = 2.0f;  // the picture lies this far below the slot (near the ground)
constexpr float kHornDelay = 2.5f;       // the enemy's horn after the scene starts, seconds

// ---- maps -----------------------------------------------------------------------------------

enum class Scenery { Meadow, Forest, Hills, Marsh };

struct MapLook {
    const char* scene;
    float hillHeight;
    // The ground's four paint layers: meadow, lush and dry grass, bare earth.
    vx::Color meadow, lush, dry, earth;
    float grassPerUnit, grassHeight;  // tufts per square unit over full meadow; tallest tuft
    Scenery scenery;
    uint32_t seed;
    vx::Color bloom;  // the tint of the camera's glow at the higher graphics qualities
};

// Each map keeps its own ground: a bright open meadow, dark woodland floor with leaf litter,
// dry yellowed hill grass over pale stony earth, and sodden olive marsh over black mud.
const MapLook kMaps[] = {
    {"Scene_Battle_Meadow", 2.5f, {0.38f, 0.58f, 0.24f, 1}, {0.27f, 0.48f, 0.18f, 1}, {0.57f, 0.60f, 0.31f, 1},
     {0.48f, 0.39f, 0.26f, 1}, 1.1f, 0.75f, Scenery::Meadow, 11u, {1.0f, 0.93f, 0.78f, 1}},
    {"Scene_Battle_Forest", 3.5f, {0.24f, 0.41f, 0.18f, 1}, {0.17f, 0.33f, 0.14f, 1}, {0.38f, 0.34f, 0.21f, 1},
     {0.33f, 0.27f, 0.18f, 1}, 0.8f, 0.65f, Scenery::Forest, 23u, {0.86f, 1.0f, 0.82f, 1}},
    {"Scene_Battle_Hills", 8.0f, {0.48f, 0.51f, 0.30f, 1}, {0.38f, 0.47f, 0.25f, 1}, {0.62f, 0.56f, 0.38f, 1},
     {0.54f, 0.47f, 0.36f, 1}, 0.6f, 0.5f, Scenery::Hills, 37u, {1.0f, 0.86f, 0.66f, 1}},
    {"Scene_Battle_Marsh", 1.2f, {0.29f, 0.39f, 0.22f, 1}, {0.20f, 0.33f, 0.18f, 1}, {0.37f, 0.39f, 0.23f, 1},
     {0.26f, 0.23f, 0.16f, 1}, 1.4f, 0.95f, Scenery::Marsh, 53u, {0.78f, 0.90f, 1.0f, 1}},
};

const MapLook* FindMap(const std::string& scene) {
    for (const MapLook& m : kMaps)
        if (scene == m.scene) return &m;
    return nullptr;
}

using looks::Lcg;

vx::MeshPtr SharedMesh(int kind) {
    static vx::MeshPtr meshes[4];
    if (!meshes[kind]) {
        using namespace vx::MeshBuilder;
        switch (kind) {
            case 0: meshes[kind] = vx::MakeMesh(Sphere(1.0f, 10, 6)); break;  // bush, star
            case 1: meshes[kind] = vx::MakeMesh(Box(vx::Vec3(1.0f))); break;  // reeds
            default: meshes[kind] = vx::MakeMesh(Plane(1.0f, 1.0f)); break;   // water
        }
    }
    return meshes[kind];
}
enum Shape : int { kSphere = 0, kBox = 1, kPlane = 2 };

// A pool's surface: a flat, irregular disc of diameter about 1 facing up, with its texture
// laid flat (uv = x, z across the disc), so that stretched to a pool's size its ripples stay
// level with the ground.
vx::MeshPtr PoolMesh() {
    static vx::MeshPtr mesh;
    if (mesh) return mesh;
    constexpr int kRim = 28;
    constexpr float kTau = 6.2831853f;
    vx::Mesh m;
    m.vertices.push_back({vx::Vec3(0.0f), vx::Vec3s::Up, vx::Color{}, {0.5f, 0.5f}});
    for (int i = 0; i < kRim; ++i) {
        const float a = kTau * float(i) / kRim;
        const float r = 0.5f * (0.86f + 0.09f * std::sin(3.0f * a + 0.6f) + 0.05f * std::sin(7.0f * a + 2.1f));
        const vx::Vec3 p(r * std::cos(a), 0.0f, r * std::sin(a));
        m.vertices.push_back({p, vx::Vec3s::Up, vx::Color{}, {p.x + 0.5f, p.z + 0.5f}});
    }
    // Wound so that each triangle faces up (see Mesh.h).
    for (uint32_t i = 0; i < kRim; ++i) m.indices.insert(m.indices.end(), {0u, 1u + (i + 1) % kRim, 1u + i});
    m.RecalculateBounds();
    mesh = vx::MakeMesh(std::move(m));
    return mesh;
}

vx::GameObject* Prop(vx::Scene& scene, vx::GameObject* parent, const char* name, int mesh, vx::Vec3 position,
                     vx::Vec3 scale, vx::Color color, float yaw = 0.0f) {
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetRotation(vx::Euler(0.0f, yaw, 0.0f));
    o->GetTransform().SetLocalScale(scale);
    o->AddComponent<vx::MeshRenderer>(SharedMesh(mesh), color);
    return o;
}

vx::Terrain* FindTerrain(vx::Scene& scene) {
    for (vx::GameObject* o : scene.GetAllObjects())
        if (vx::Terrain* t = o->GetComponent<vx::Terrain>()) return t;
    return nullptr;
}

float Ground(const vx::Terrain* terrain, float x, float z) {
    return terrain && terrain->ContainsXZ(vx::Vec3(x, 0, z)) ? terrain->SampleHeight(vx::Vec3(x, 0, z)) : 0.0f;
}

// ---- water -----------------------------------------------------------------------------------

// Ripples on still water, light over dark, that tile seamlessly (whole waves across the image).
vx::TextureHandle WaterTexture() {
    static vx::TextureHandle texture;
    if (texture) return texture;
    constexpr int kSize = 64;
    constexpr float kTau = 6.2831853f;
    vx::Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = float(x) / kSize, v = float(y) / kSize;
            const float waves = std::sin(kTau * (3.0f * u + 1.0f * v)) + 0.7f * std::sin(kTau * (-2.0f * u + 4.0f * v)) +
                                0.45f * std::sin(kTau * (5.0f * u + 3.0f * v));
            const float ripple = 0.5f + 0.5f * waves / 2.15f;                        // 0..1
            const float glint = std::pow(std::max(0.0f, ripple - 0.72f) / 0.28f, 2.0f);  // light on the crests
            const float value = 0.62f + 0.26f * ripple + 0.12f * glint;
            const auto c = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
            image.Set(x, y, {c(value), c(value + 0.02f), c(value + 0.04f), 255});
        }
    vx::TextureDef def;
    def.repeat = true;
    texture = vx::Renderer::CreateTexture(image, def);
    return texture;
}

// A marsh pool: a sheet of water whose ripples drift (AnimationWater), tiled about every
// eight units.
void MakeWater(vx::GameObject& pool, vx::Vec3 size) {
    auto* surface = pool.GetComponent<vx::MeshRenderer>();
    surface->mesh = PoolMesh();
    surface->texture = WaterTexture();
    surface->textureScale = {size.x / 8.0f, size.z / 8.0f};
    surface->castShadows = false;
    auto* water = pool.AddComponent<AnimationWater>();
    water->rend = surface;
    water->scrollSpeedY = 0.035f;
    water->scrollSpeedX = 0.02f;
}

// ---- scenery ---------------------------------------------------------------------------------

// The fighting ground in the middle of every map: nothing stands there. It holds every level's
// deployment grids (x -40..-22, |z| <= 20) and enemy blocks (x 22..61, |z| <= 17).
constexpr float kClearHalfX = 75.0f, kClearHalfZ = 42.0f;
constexpr float kGridMargin = 3.0f;  // room kept around a deployment grid, world units

// A map's mix of the scenery templates: open meadow with scattered oaks, dense pine woods,
// rocky hills, a marsh with few trees.
void MixOf(Scenery kind, looks::SceneryLayout& l) {
    switch (kind) {
        case Scenery::Meadow:
            l.treeClumps = 12, l.oakShare = 0.85f, l.rocks = 6;
            break;
        case Scenery::Forest:
            l.treeClumps = 36, l.oakShare = 0.3f, l.treeScaleMin = 1.0f, l.treeScaleMax = 1.7f, l.rocks = 8;
            break;
        case Scenery::Hills:
            l.treeClumps = 4, l.oakShare = 0.5f, l.treeScaleMin = 0.7f, l.treeScaleMax = 1.1f;
            l.rocks = 60, l.rockScaleMin = 1.0f, l.rockScaleMax = 3.5f;
            break;
        case Scenery::Marsh:
            l.treeClumps = 8, l.oakShare = 0.6f, l.treeScaleMin = 0.7f, l.treeScaleMax = 1.2f, l.rocks = 4;
            break;
    }
}

// The ground of a grid's slots, with a margin.
looks::GroundArea GridArea(const CampaignSide& s) {
    const float depth = float(s.rows - 1) * s.spacing, width = float(s.columns - 1) * s.spacing;
    return {s.gridOrigin.x - kGridMargin, s.gridOrigin.y - kGridMargin, s.gridOrigin.x + depth + kGridMargin,
            s.gridOrigin.y + width + kGridMargin};
}

// The map's ground in its own colours: worn patches over the fighting ground, a track on the
// far side from the camera, and trampled earth under the player's deployment grid.
void DressMapGround(vx::Terrain& terrain, const MapLook& map, const CampaignLevel* requested) {
    looks::GroundLook look;
    look.meadow = map.meadow;
    look.lush = map.lush;
    look.dry = map.dry;
    look.earth = map.earth;
    look.seed = map.seed + 4u;
    look.grassPerUnit = map.grassPerUnit;
    look.grassHeight = map.grassHeight;
    look.fieldHalfX = kClearHalfX * 0.8f;
    look.fieldHalfZ = kClearHalfZ * 0.8f;
    bool cameraOnPlusZ = false;
    if (requested != nullptr) {
        const CampaignSide& player = SavedValues::_Faction == 1 ? requested->barbarians : requested->romans;
        cameraOnPlusZ = player.cameraPosition.z > 0.0f;
        look.worn.push_back(GridArea(player));
    }
    look.trackZ = (cameraOnPlusZ ? -1.0f : 1.0f) * (kClearHalfZ + 12.0f);
    looks::DressGround(terrain, look);
}

// The map's scenery, one set: the looks' templates in the map's mix (trees, rocks, the two
// sides' camps and banners, the player's side at -X as the levels place it, the camera's side
// open), then what only this map has - bushes on the meadow, pools and reeds in the marsh -
// kept off the fighting ground, the grids and the camps.
void AddScenery(vx::Scene& scene, const MapLook& map, const vx::Terrain* terrain, const std::vector<const CampaignLevel*>& hosted,
                const CampaignLevel* requested) {
    const bool barbarians = SavedValues::_Faction == 1;
    looks::SceneryLayout layout;
    layout.halfSize = 120.0f;
    layout.clearHalfX = kClearHalfX;
    layout.clearHalfZ = kClearHalfZ;
    layout.seed = map.seed;
    layout.groundHeight = [terrain](float x, float z) { return Ground(terrain, x, z); };
    MixOf(map.scenery, layout);
    layout.westSide = barbarians ? looks::Side::Barbarian : looks::Side::Roman;
    if (requested != nullptr)
        layout.cameraOnPlusZ = (barbarians ? requested->barbarians : requested->romans).cameraPosition.z > 0.0f;
    for (const CampaignLevel* l : hosted) {
        layout.keepClear.push_back(GridArea(l->romans));
        layout.keepClear.push_back(GridArea(l->barbarians));
    }
    const std::vector<vx::GameObject*> placed = looks::PlaceBattlefieldScenery(scene, layout);

    std::vector<vx::Vec2> camp;
    for (vx::GameObject* o : placed)
        if (looks::IsCampTemplate(o->GetName())) {
            const vx::Vec3 p = o->GetTransform().GetPosition();
            camp.emplace_back(p.x, p.z);
        }
    const float side = layout.cameraOnPlusZ ? -1.0f : 1.0f;  // +1: the camera's open side is -Z
    // A spot for a thing of `radius`: outside the fighting ground, off the camera's side and
    // clear of the camps.
    Lcg rng{map.seed * 7919u + 1u};
    auto spot = [&](float radius, float& x, float& z) {
        for (int tries = 0; tries < 40; ++tries) {
            x = rng.Range(-112.0f, 112.0f);
            z = rng.Range(-112.0f, 112.0f);
            if (side * z - radius < layout.nearEdgeZ) continue;
            if (std::abs(x) - radius < kClearHalfX && std::abs(z) - radius < kClearHalfZ) continue;
            bool nearCamp = false;
            for (const vx::Vec2& c : camp) nearCamp = nearCamp || vx::Length(vx::Vec2(x, z) - c) < radius + 7.0f;
            if (!nearCamp) return true;
        }
        return false;
    };
    vx::GameObject* root = scene.CreateObject("MapScenery");
    float x = 0, z = 0;
    switch (map.scenery) {
        case Scenery::Meadow:
            for (int i = 0; i < 40; ++i) {
                const float s = rng.Range(0.8f, 1.6f);
                if (spot(s, x, z))
                    Prop(scene, root, "Bush", kSphere, {x, Ground(terrain, x, z) + 0.4f * s, z}, {s, 0.75f * s, s},
                         {0.30f, 0.52f, 0.20f, 1});
            }
            break;
        case Scenery::Marsh:
            for (int i = 0; i < 8; ++i) {
                const vx::Vec3 size{rng.Range(12.0f, 30.0f), 1.0f, rng.Range(10.0f, 24.0f)};
                if (spot(0.5f * std::max(size.x, size.z), x, z))
                    MakeWater(*Prop(scene, root, "Pool", kPlane, {x, Ground(terrain, x, z) + 0.15f, z}, size,
                                    {0.34f, 0.48f, 0.56f, 1}),
                              size);
            }
            for (int i = 0; i < 90; ++i)
                if (spot(0.5f, x, z))
                    Prop(scene, root, "Reeds", kBox, {x, Ground(terrain, x, z) + 0.8f, z}, {0.25f, 1.6f, 0.25f},
                         {0.45f, 0.45f, 0.22f, 1}, rng.Range(0.0f, 90.0f));
            break;
        case Scenery::Forest:
        case Scenery::Hills:
            break;
    }
}

// ---- weather -----------------------------------------------------------------------------

void AddWeather(vx::Scene& scene, vx::GameObject* cameraObject) { looks::DressWeather(scene, cameraObject, false); }

// ---- the deployment slot template -----------------------------------------------------------

// A slot's picture in the unit square of its picture object (thin along local Z): an open
// frame with heavier corners, so the grid reads as places waiting to be filled and the ground
// shows through. Soft cream: the slot's white tint leaves it cream, its green tint turns it green.
vx::MeshPtr SlotFrameMesh() {
    static vx::MeshPtr mesh;
    if (!mesh) {
        constexpr float kEdge = 0.09f;    // the frame's width
        constexpr float kCorner = 0.16f;  // the corners' width
        constexpr float kArm = 0.3f;      // the corners' arm length
        const vx::Color cream{0.94f, 0.90f, 0.74f, 1.0f};
        vx::Mesh m;
        auto bar = [&](float cx, float cy, float w, float h) {
            m.Append(vx::MeshBuilder::Box(vx::Vec3(w, h, 1.0f), cream), vx::TRS({cx, cy, 0.0f}, vx::Quat(1, 0, 0, 0), vx::Vec3(1.0f)));
        };
        const float e = 0.5f - kEdge * 0.5f;
        bar(0.0f, e, 1.0f, kEdge);
        bar(0.0f, -e, 1.0f, kEdge);
        bar(e, 0.0f, kEdge, 1.0f - 2.0f * kEdge);
        bar(-e, 0.0f, kEdge, 1.0f - 2.0f * kEdge);
        const float c = 0.5f - kCorner * 0.5f, a = 0.5f - kArm * 0.5f;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                bar(sx * a, sy * c, kArm, kCorner);
                bar(sx * c, sy * a, kCorner, kArm);
            }
        mesh = vx::MakeMesh(std::move(m));
    }
    return mesh;
}

void RegisterSlotTemplate() {
    vx::Layers::SetLayerName(kSlotLayer, "BuildSlot");
    vx::TemplateRegistry::Register(kSlotTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject(kSlotTemplate);
        o->SetLayer(kSlotLayer);
        auto* slot = o->AddComponent<BuildSlot>();
        slot->_CreateSurfacesLayermask = vx::Layers::GetMask({"Default"});
        vx::GameObject* picture = scene.CreateObject("Picture", o);
        picture->SetLayer(kSlotLayer);
        // The slot faces up once settled; its picture is a thin square frame lying near the ground,
        // and the whole square takes the pointer.
        picture->GetTransform().SetLocalPosition({0.0f, 0.0f, -kSlotPictureDepth});
        picture->GetTransform().SetLocalScale({kSlotSize, kSlotSize, 0.06f});
        auto* mesh = picture->AddComponent<vx::MeshRenderer>(SlotFrameMesh(), BuildSlot::kWhite);
        mesh->unlit = true;
        mesh->castShadows = false;
        auto* hit = picture->AddComponent<vx::BoxCollider>();
        hit->SetTrigger(true);
        slot->_SlotPicture = mesh;
        return o;
    });
}

// ---- levels -----------------------------------------------------------------------------------

Army* PlayerArmy() {
    return ArmyData::Default().FindArmy(SavedValues::_Faction == 1 ? ArmyData::kBarbarians : ArmyData::kRomans);
}
Army* OpposingArmy() {
    return ArmyData::Default().FindArmy(SavedValues::_Faction == 1 ? ArmyData::kRomans : ArmyData::kBarbarians);
}

// Where a side's strategy camera stands for the deployment: its authored place, drawn back
// and down as far as needed for the whole grid - the slots' outer edges, and the soldiers
// standing on the far ones - to show above the deployment panel on this screen, at the
// camera's home field of view (its widest zoom). `panelTop` is the panel's top edge, 0..1 of
// the screen height.
vx::Vec3 DeploymentView(const CampaignSide& s, const vx::Terrain* terrain, float panelTop) {
    constexpr float kSide = 0.02f, kAbovePanel = 0.02f, kTop = 0.03f;  // margins, 0..1 of the screen
    constexpr float kStanding = 2.2f;                                   // a soldier's height
    constexpr float kSlotLift = BuildSlot::kSettleLift - kSlotPictureDepth;      // slot picture over the ground
    std::vector<vx::Vec3> points;
    const float h = 0.5f * kSlotSize;
    for (int r : {0, s.rows - 1})
        for (int c : {0, s.columns - 1})
            for (float dx : {-h, h})
                for (float dz : {-h, h}) {
                    const float x = s.gridOrigin.x + float(r) * s.spacing + dx;
                    const float z = s.gridOrigin.y + float(c) * s.spacing + dz;
                    const float ground = Ground(terrain, x, z) + kSlotLift;
                    points.emplace_back(x, ground, z);
                    points.emplace_back(x, ground + kStanding, z);
                }
    const float aspect = float(vx::Camera::ScreenWidth()) / float(vx::Camera::ScreenHeight());
    const float bottom = std::clamp(panelTop, 0.0f, 0.8f) + kAbovePanel;
    const vx::Rect band{kSide, bottom, 1.0f - 2.0f * kSide, std::max(1.0f - kTop - bottom, 0.05f)};
    return vx::FramePointsInView(vx::Euler(s.cameraEuler.x, s.cameraEuler.y, s.cameraEuler.z), CameraControls::kHomeFov,
                                 aspect, band, points, s.cameraPosition);
}

vx::GameObject* Marker(vx::Scene& scene, vx::GameObject* parent, const std::string& name, const CampaignSide& s,
                       vx::Vec3 position) {
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetEulerAngles(s.cameraEuler);
    return o;
}

BuildArray* Grid(vx::Scene& scene, vx::GameObject* parent, const std::string& name, const CampaignSide& s) {
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition({s.gridOrigin.x, kGridHeight, s.gridOrigin.y});
    o->GetTransform().SetRotation(vx::Euler(90.0f, 0.0f, 0.0f));  // right: +X (rows), up: +Z (columns)
    auto* grid = o->AddComponent<BuildArray>();
    grid->_ArrayWidth = s.rows;
    grid->_ArrayHeight = s.columns;
    grid->_SpaceBetweenTiles = s.spacing;
    grid->_BuildSlotTemplate = vx::Template(kSlotTemplate);
    grid->_ArrayAutoAlligning = true;
    return grid;
}

void AddEnemy(vx::Scene& scene, vx::GameObject* parent, const CampaignLevel& level, const vx::Terrain* terrain) {
    Army* army = OpposingArmy();
    if (army == nullptr) return;
    for (const EnemyBlock& b : level.enemy) {
        const size_t r = static_cast<size_t>(b.rank);
        if (r >= army->_AllRanks.size() || army->_AllRanks[r] == nullptr) continue;
        // Placed with the record as authored; the enemy army builder replaces each one by the
        // same unit type scaled by the difficulty multiplier shortly after the start.
        const Ranks& record = *army->_AllRanks[r];
        for (int row = 0; row < b.rows; ++row)
            for (int col = 0; col < b.columns; ++col) {
                const float x = b.at.x + row * b.spacing;
                const float z = b.at.y + (col - (b.columns - 1) * 0.5f) * b.spacing;
                SpawnSoldierOfRecord(scene, record, GlobalEnums::Faction::Enemy, UnitStrength::Base(),
                                     {x, Ground(terrain, x, z), z}, vx::Euler(0, -90.0f, 0), parent);
            }
    }
}

// ---- guidance ---------------------------------------------------------------------------------

vx::RectTransform* RectNamed(vx::Scene& scene, const char* name) {
    vx::GameObject* o = scene.FindIncludingInactive(name);
    return o ? o->GetComponent<vx::RectTransform>() : nullptr;
}

// The information boxes with their buttons, the mission badges, and on the first level the
// tutorial (which removes itself at the start once it has ended). Built after the deployment
// panel, so that the start button's own lock has kept its authored colours when the tutorial
// greys it.
void AddGuidance(vx::Scene& scene, GameController& hub, const CampaignUi& ui, const CampaignLevel* requested,
                 const vx::Terrain* terrain) {
    InfoController* info = BuildInfoPanels(scene, hub);
    vx::GameObject* strategy = scene.FindIncludingInactive(kStrategyCanvas);
    if (ui.deploymentCanvas) {
        AddMissionBadge(ui.deploymentCanvas, {-170.0f, -65.0f});
        AddModeInfoButton(ui.deploymentCanvas, info, "Build mode", {-240.0f, -180.0f});
    }
    if (strategy) {
        AddMissionBadge(strategy, {-170.0f, -65.0f});
        AddModeInfoButton(strategy, info, "Strategy mode", {-240.0f, -180.0f});
        AddModeInfoButton(strategy, info, "FPS mode", {-240.0f, -286.0f});
    }
    if (requested == nullptr || requested->number != 1) return;

    const CampaignSide& side = SavedValues::_Faction == 1 ? requested->barbarians : requested->romans;
    TutorialTargets targets;
    targets.startButton = scene.FindIncludingInactive("StartBattleButton");
    if (targets.startButton)
        if (const auto* lock = targets.startButton->GetComponent<StartBattleLock>()) targets.lockedPlate = lock->_LockedPlateColor;
    targets.unitButton = RectNamed(scene, "UnitButton0");
    targets.attackButton = RectNamed(scene, kAttackButton);
    targets.holdButton = RectNamed(scene, kHoldButton);
    const float x = side.gridOrigin.x + 0.5f * float(side.rows - 1) * side.spacing;
    const float z = side.gridOrigin.y + 0.5f * float(side.columns - 1) * side.spacing;
    targets.gridPoint = scene.CreateObject("TutorialGridPoint");
    targets.gridPoint->GetTransform().SetPosition({x, Ground(terrain, x, z), z});
    const GameController* h = &hub;
    if (const ModeManager* modes = h->_ModeManager.Get()) targets.camera = modes->_RtsCamera.Get();
    BuildTutorial(scene, hub, targets);
}

}  // namespace

// ---- scenes -----------------------------------------------------------------------------------

bool BuildCampaignScene(vx::Scene& scene, const std::string& sceneName) {
    const MapLook* map = FindMap(sceneName);
    if (map == nullptr) return false;
    const CampaignLevels& levels = CampaignLevels::Default();
    const CampaignLevel* requested = levels.Find(SavedValues::_LevelToLoad);
    if (requested != nullptr && requested->scene != sceneName) requested = nullptr;

    vx::Scene::BuildScope scope(scene);
    BattleSceneOptions options;
    options.hillHeight = map->hillHeight;
    options.scenery = false;  // the map's own below
    options.levelCommandOffense = requested != nullptr && requested->enemyOffense;
    BuildBattleScene(scene, options);

    GameController* hub = scene.FindObjectOfType<GameController>(true);
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    vx::Camera* camera = modes ? modes->_RtsCamera.Get() : nullptr;
    if (!hub || !modes || !camera) {
        vx::Log::Error("campaign scene: the battle scene has no hub, mode manager or camera");
        return true;
    }
    vx::Terrain* terrain = FindTerrain(scene);

    // The level setup first: it starts before the grids and the scene flow (see LevelSetup).
    vx::GameObject* setupObject = scene.CreateObject("LevelSetup");
    auto* setup = setupObject->AddComponent<LevelSetup>();
    setup->_PlayerFactionColor = GlobalEnums::FactionColor::Red;
    setup->_LevelMoneyBudget = 250;
    setup->_NumberOfLevel = requested ? requested->NumberInChapter() : 0;

    // The map's ground, scenery and weather. The strategy camera and its controls are the
    // battle scene's; the level setup puts them at the level's marker within its pan limits.
    if (terrain) DressMapGround(*terrain, *map, requested);
    AddScenery(scene, *map, terrain, levels.HostedBy(sceneName), requested);
    AddWeather(scene, &camera->GetGameObject());

    // The enemy's horn and drums sound from behind their line as the deployment begins.
    {
        vx::GameObject* horn = scene.CreateObject("EnemyCampHorn");
        const float x = 95.0f, z = 0.0f;
        horn->GetTransform().SetPosition({x, Ground(terrain, x, z) + 3.0f, z});
        auto* call = horn->AddComponent<NewInstanceAudioSource>();
        call->_SecondToNewInstance = kHornDelay;
        call->_TemplateAudioSource = vx::Template("Sound_CommandFire");
        call->_TemplateAudioSourceList = {vx::Template("Sound_March")};
    }
    setup->_LevelBloomColor = map->bloom;

    // The deployment panel, its controller and the money; the battle screen's order buttons
    // wait for the battle (see BattleScreen).
    const CampaignUi ui = BuildCampaignUi(scene, *hub, PlayerArmy());
    const vx::Vec2 screen(static_cast<float>(vx::Camera::ScreenWidth()), static_cast<float>(vx::Camera::ScreenHeight()));
    const float panelTop = DeploymentPanelTop(ui, screen) / screen.y;
    AddGuidance(scene, *hub, ui, requested, terrain);

    // One configuration per hosted level; the objects of the level being started.
    vx::GameObject* levelRoot = scene.CreateObject("Levels");
    for (const CampaignLevel* l : levels.HostedBy(sceneName)) {
        LevelConfiguration c;
        c._NameOfLevel = l->name;
        c._LevelMoneyBudget = l->budget;
        c._NextLevel = l->nextLevel;
        c._NextScene = l->nextScene;
        c._Daytime = l->daytime;
        c._Fog = l->fog;
        c._Rain = l->rain;
        c._MapMinXpositionROMANS = l->romans.panMin;
        c._MapMaxXpositionROMANS = l->romans.panMax;
        c._MapMinXpositionBARBARIAN = l->barbarians.panMin;
        c._MapMaxXpositionBARBARIAN = l->barbarians.panMax;
        c._CameraPositionROMANS =
            Marker(scene, levelRoot, l->name + "_CameraRomans", l->romans, DeploymentView(l->romans, terrain, panelTop));
        c._CameraPositionBARBARIANS = Marker(scene, levelRoot, l->name + "_CameraBarbarians", l->barbarians,
                                             DeploymentView(l->barbarians, terrain, panelTop));

        vx::GameObject* romans = scene.CreateObject(l->name + "_Romans", levelRoot);
        vx::GameObject* barbarians = scene.CreateObject(l->name + "_Barbarians", levelRoot);
        c._BuildArrayRomans = Grid(scene, romans, l->name + "_GridRomans", l->romans);
        c._BuildArrayBarbarians = Grid(scene, barbarians, l->name + "_GridBarbarians", l->barbarians);
        c._RomansActivate.push_back(romans);
        c._BarbariansActivate.push_back(barbarians);
        if (l == requested) {
            // The enemy stands for either side: listed in both arrays, it survives on both.
            vx::GameObject* enemy = scene.CreateObject(l->name + "_Enemy", levelRoot);
            AddEnemy(scene, enemy, *l, terrain);
            c._RomansActivate.push_back(enemy);
            c._BarbariansActivate.push_back(enemy);
        }
        if (l == requested && l->cutscene) {
            // The flight ends where the deployment begins: the played side's camera marker.
            const vx::GameObject* marker =
                (SavedValues::_Faction == 1 ? c._CameraPositionBARBARIANS : c._CameraPositionROMANS).Get();
            CutsceneDef cut;
            cut.level = l;
            cut.terrain = terrain;
            cut.strategyCamera = camera;
            for (const char* name : {"DeploymentCanvas", "PauseButtonCanvas", kStrategyCanvas})
                if (vx::GameObject* o = scene.Find(name))
                    if (auto* canvas = o->GetComponent<vx::Canvas>()) cut.hiddenCanvases.push_back(canvas);
            if (marker) {
                cut.endEye = marker->GetTransform().GetPosition();
                cut.endLook = cut.endEye + marker->GetTransform().GetForward() * 60.0f;
            }
            AddCampaignCutscene(scene, cut);
        }
        setup->_LevelConfigurations.push_back(std::move(c));
    }

    // The scene flow last: its start has the last word on the scene after a chapter's end.
    vx::GameObject* flowObject = scene.CreateObject("ScenesController");
    // The battle screen's question menus reach it through the hub (next level, restart, menu).
    hub->_ScenesController = flowObject->AddComponent<ScenesController>();
    return true;
}

std::string SceneOfLevel(const std::string& level) {
    const CampaignLevel* l = CampaignLevels::Default().Find(level);
    return l ? l->scene : std::string();
}

std::vector<std::string> LevelsOfScene(const std::string& sceneName) {
    std::vector<std::string> names;
    for (const CampaignLevel* l : CampaignLevels::Default().HostedBy(sceneName)) names.push_back(l->name);
    return names;
}

bool RegisterCampaignScenes(std::string& error) {
    const vx::Status& st = CampaignLevels::DefaultStatus();
    if (!st.ok()) {
        error = st.error();
        return false;
    }
    static bool registered = false;
    if (registered) return true;
    registered = true;
    RegisterSlotTemplate();
    for (const std::string& name : CampaignSceneNames())
        vx::SceneRegistry::Register(name, [name](vx::Scene& s) { BuildCampaignScene(s, name); });
    vx::SceneRegistry::Register(kLobbyScene, [](vx::Scene& s) { BuildLobbyScene(s); });
    return true;
}

}  // namespace content

bool StartCampaignLevel(const std::string& level, const std::string& side, std::string& error, std::string* hostScene) {
    const content::CampaignLevel* l = content::CampaignLevels::Default().Find(level);
    if (l == nullptr) {
        const vx::Status& st = content::CampaignLevels::DefaultStatus();
        error = st.ok() ? "no campaign level named '" + level + "' (Level1 to Level54)" : st.error();
        return false;
    }
    int32_t faction;
    if (side == "romans") faction = 0;
    else if (side == "barbarians") faction = 1;
    else {
        error = "unknown side '" + side + "' (romans or barbarians)";
        return false;
    }
    Army* army = ArmyData::Default().FindArmy(faction == 1 ? ArmyData::kBarbarians : ArmyData::kRomans);
    if (army == nullptr) {
        error = "the army data could not be read";
        return false;
    }
    // As the lobby does: the stored progress first, then the hand-over of the level selection.
    SaveGame::Load();
    SavedValues::_LevelToLoad = l->name;
    SavedValues::_ActualLevelPlayingIndex = l->number;
    SavedValues::_Faction = faction;
    SavedValues::_SetArmy = army;
    if (hostScene) *hostScene = l->scene;
    if (vx::Scene* current = vx::Scene::Current()) current->RequestLoad(l->scene);
    return true;
}
