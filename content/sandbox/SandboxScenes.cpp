#include "content/sandbox/SandboxScenes.h"

#include "content/levels/CampaignUi.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Looks.h"
#include "content/looks/WeatherLook.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "content/sandbox/SandboxUi.h"
#include "content/sandbox/TerrainEditorUi.h"
#include "content/scenes/BattleScene.h"
#include "content/templates/SoldierTemplates.h"
#include "content/looks/Lcg.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "game/battle/ModeManager.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/ScenesController.h"
#include "game/frontend/PauseController.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxSelector.h"
#include "game/sandbox/SandboxWeatherManager.h"
#include "game/terrain/LocalNavMeshBuilder.h"
#include "game/terrain/SandboxTerrainEditor.h"
#include "game/terrain/TerrainSaving.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace content {
namespace {

constexpr float kMapSize = 260.0f;     // side of a sandbox map, world units
constexpr float kGroundTop = 24.0f;    // highest ground a map may have
constexpr int kWaterLayer = 4;         // the built-in "Water"
constexpr float kCameraTilt = 38.0f;   // degrees below the horizon: the far bank and the hills in view

float SmoothStep(float a, float b, float v) {
    const float t = vx::Clamp01((v - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

using looks::Lcg;

// Green ground at least `share` lush grass, so that the tufts, which grow from the lush paint,
// stand all over the meadows; the meadow layer's colour is chosen so that the blend of the two
// shows `meadow` where the ground used to be plain meadow.
void LushAllOver(looks::GroundLook& g, vx::Color meadow, float share) {
    g.grassFollowsPaint = true;
    g.lushFloor = share;
    auto part = [&](float m, float l) { return vx::Clamp01((m - share * l) / (1.0f - share)); };
    g.meadow = {part(meadow.r, g.lush.r), part(meadow.g, g.lush.g), part(meadow.b, g.lush.b), 1.0f};
}

// ---- the river valley -------------------------------------------------------------------------

constexpr float kValleyWater = 3.0f;

float RiverX(float z) { return 6.0f * std::sin(z / 35.0f) + 3.0f * std::sin(z / 13.0f + 1.0f); }
float RiverDistance(float x, float z) { return std::fabs(x - RiverX(z)); }

float ValleyGround(float x, float z) {
    const float d = RiverDistance(x, z);
    const float hills = 10.0f * SmoothStep(50.0f, 128.0f, std::fabs(x)) * (0.75f + 0.25f * std::sin(z / 23.0f + x / 40.0f));
    const float back = 7.0f * SmoothStep(30.0f, 128.0f, z);
    const float rolls = 0.6f * (1.0f + std::sin(x / 17.0f) * std::cos(z / 21.0f)) + 0.3f * (1.0f + std::sin((x + z) / 9.0f));
    const float land = kValleyWater + 0.9f + hills + back + rolls * SmoothStep(12.0f, 40.0f, d);
    // The river: deep along its course, shallow at the ford, with banks that rise to the meadows.
    const float ford = 1.0f - SmoothStep(5.0f, 13.0f, std::fabs(z - 6.0f));
    const float bed = kValleyWater - 2.4f + ford * 2.05f;
    return bed + (land - bed) * SmoothStep(5.5f, 12.0f, d);
}

looks::GroundLook ValleyLook() {
    looks::GroundLook g;
    g.lush = {0.25f, 0.45f, 0.17f, 1};
    LushAllOver(g, {0.36f, 0.55f, 0.22f, 1}, 0.5f);
    g.dry = {0.56f, 0.56f, 0.31f, 1};
    g.earth = {0.35f, 0.28f, 0.19f, 1};
    g.seed = 61u;
    g.trackZ = 66.0f;
    g.wornPatches = 3;
    g.grassPerUnit = 1.1f;
    g.extraEarth = [](float x, float z) { return 1.0f - SmoothStep(8.5f, 12.5f, RiverDistance(x, z)); };
    g.extraDry = [](float x, float z) { return 0.8f * SmoothStep(11.0f, 18.0f, ValleyGround(x, z)); };
    g.grassFactor = [](float x, float z) { return SmoothStep(9.0f, 13.0f, RiverDistance(x, z)); };
    return g;
}

// ---- the coast ----------------------------------------------------------------------------------

constexpr float kCoastWater = 7.0f;

float CoastX(float z) { return 38.0f + 14.0f * std::sin(z / 45.0f) + 5.0f * std::sin(z / 17.0f + 2.0f); }
// Signed distance across the shore line: negative inland, positive out at sea.
float SeaSide(float x, float z) { return x - CoastX(z); }

float CoastGround(float x, float z) {
    const float s = SeaSide(x, z);
    const float inland = SmoothStep(-14.0f, -125.0f, s);
    float land = kCoastWater + 1.4f + 9.0f * inland * (0.65f + 0.35f * std::sin(z / 31.0f)) +
                 0.5f * (1.0f + std::sin(x / 13.0f) * std::cos(z / 17.0f)) * inland;
    land += 1.6f * SmoothStep(-34.0f, -20.0f, s) * (1.0f - SmoothStep(-20.0f, -11.0f, s)) * (0.6f + 0.4f * std::sin(z / 7.0f));
    // The beach falls to the water line and on under the sea.
    float h = land + (kCoastWater - 0.1f - land) * SmoothStep(-14.0f, 0.0f, s);
    if (s > 0.0f) h = kCoastWater - 0.1f - std::min(s * 0.22f, 6.5f);
    // A rocky islet off the shore.
    const float dx = x - 96.0f, dz = z - 48.0f;
    h = std::max(h, kCoastWater + 3.2f - 0.035f * (dx * dx + dz * dz));
    return h;
}

looks::GroundLook CoastLook() {
    looks::GroundLook g;
    g.lush = {0.33f, 0.47f, 0.21f, 1};
    LushAllOver(g, {0.48f, 0.57f, 0.29f, 1}, 0.5f);
    g.dry = {0.86f, 0.78f, 0.56f, 1};   // sand
    g.earth = {0.60f, 0.54f, 0.42f, 1};  // wet sand
    g.seed = 83u;
    g.trackWidth = 0.0f;
    g.wornPatches = 0;
    g.grassPerUnit = 0.9f;
    g.extraDry = [](float x, float z) { return SmoothStep(-26.0f, -13.0f, SeaSide(x, z)); };
    g.extraEarth = [](float x, float z) { return 0.9f * SmoothStep(-5.0f, -0.5f, SeaSide(x, z)); };
    g.grassFactor = [](float x, float z) { return 1.0f - SmoothStep(-24.0f, -15.0f, SeaSide(x, z)); };
    return g;
}

// ---- maps ---------------------------------------------------------------------------------------

struct SandboxMap {
    const char* scene;
    std::function<float(float, float)> ground;
    std::function<looks::GroundLook()> look;
    float water;             // water level
    float walkableDepth;     // how far below the water the ground is still walked on
    vx::Color waterColor;
    vx::Vec3 camera;         // x, (height ignored), z of the camera's home
    float leftStop, rightStop, frontStop, backStop;
    void (*dress)(vx::Scene&, const vx::Terrain*);
};

float Ground(const vx::Terrain* t, float x, float z) {
    return t && t->ContainsXZ({x, 0, z}) ? t->SampleHeight({x, 0, z}) : 0.0f;
}

vx::GameObject* Place(vx::Scene& scene, vx::GameObject* root, const char* name, vx::Vec3 at, float yaw, float scale) {
    vx::GameObject* o = vx::Instantiate(scene, vx::Template(name), at, vx::Euler(0.0f, yaw, 0.0f));
    if (!o) return nullptr;
    o->GetTransform().SetLocalScale(vx::Vec3(scale));
    o->GetTransform().SetParent(&root->GetTransform(), true);
    return o;
}

// Reeds: bundles of thin stalks standing in the shallows.
vx::GameObject* Reeds(vx::Scene& scene, vx::GameObject* root, vx::Vec3 at, float yaw) {
    static const vx::MeshPtr mesh = [] {
        vx::Mesh m;
        const vx::Color stalk{0.46f, 0.50f, 0.24f, 1.0f}, tip{0.55f, 0.42f, 0.22f, 1.0f};
        for (int i = 0; i < 7; ++i) {
            const float a = float(i) * 0.9f, r = 0.12f + 0.05f * float(i % 3);
            const float h = 1.3f + 0.25f * float((i * 5) % 3);
            m.Append(vx::MeshBuilder::Box({0.05f, h, 0.05f}, stalk),
                     vx::TRS({r * std::cos(a), h * 0.5f, r * std::sin(a)}, vx::Euler(6.0f * std::cos(a), 0, 6.0f * std::sin(a)), vx::Vec3(1)));
            m.Append(vx::MeshBuilder::Capsule(0.05f, 0.3f, 6, 2, tip), vx::TRS({r * std::cos(a), h, r * std::sin(a)}, vx::IdentityQuat(), vx::Vec3(1)));
        }
        return vx::MakeMesh(std::move(m));
    }();
    vx::GameObject* o = scene.CreateObject("Reeds", root);
    o->GetTransform().SetPositionAndRotation(at, vx::Euler(0.0f, yaw, 0.0f));
    o->AddComponent<vx::MeshRenderer>(mesh);
    return o;
}

// The valley's dressing: woods on the hills and at the back, rocks and reeds along the river,
// bushes on the meadows; the middle of the valley left open for the player.
void DressValley(vx::Scene& scene, const vx::Terrain* terrain) {
    vx::GameObject* root = scene.CreateObject("MapScenery");
    Lcg rng{211u};
    auto open = [](float x, float z) { return std::fabs(x) < 72.0f && z > -70.0f && z < 60.0f; };
    for (int clump = 0; clump < 26; ++clump) {
        float cx = rng.Range(-122.0f, 122.0f), cz = rng.Range(-80.0f, 122.0f);
        if (open(cx, cz) || RiverDistance(cx, cz) < 16.0f) continue;
        const int trees = 3 + int(rng.Range(0.0f, 5.0f));
        for (int t = 0; t < trees; ++t) {
            const float x = cx + rng.Range(-10.0f, 10.0f), z = cz + rng.Range(-10.0f, 10.0f);
            if (open(x, z) || RiverDistance(x, z) < 14.0f || std::fabs(x) > 126.0f || std::fabs(z) > 126.0f) continue;
            const bool oak = rng.Next() < (std::fabs(x) > 95.0f ? 0.35f : 0.7f);
            Place(scene, root, oak ? looks::kOakTemplate : looks::kPineTemplate, {x, Ground(terrain, x, z), z},
                  rng.Range(0.0f, 360.0f), rng.Range(0.85f, 1.45f));
        }
    }
    for (int i = 0; i < 70; ++i) {
        const float z = rng.Range(-125.0f, 125.0f);
        const float side = rng.Next() < 0.5f ? -1.0f : 1.0f;
        const float d = rng.Range(5.6f, 7.4f);
        const float x = RiverX(z) + side * d;
        if (std::fabs(z - 6.0f) < 12.0f) continue;  // the ford stays clear
        Reeds(scene, root, {x, Ground(terrain, x, z) - 0.1f, z}, rng.Range(0.0f, 360.0f));
    }
    for (int i = 0; i < 16; ++i) {
        const float z = rng.Range(-120.0f, 120.0f);
        const float x = RiverX(z) + (rng.Next() < 0.5f ? -1.0f : 1.0f) * rng.Range(10.0f, 15.0f);
        if (open(x, z) && std::fabs(z) < 45.0f) continue;
        Place(scene, root, looks::kRockTemplate, {x, Ground(terrain, x, z), z}, rng.Range(0.0f, 360.0f), rng.Range(0.6f, 1.4f));
    }
    for (int i = 0; i < 30; ++i) {
        const float x = rng.Range(-118.0f, 118.0f), z = rng.Range(-110.0f, 118.0f);
        if (open(x, z) || RiverDistance(x, z) < 13.0f) continue;
        Place(scene, root, looks::kBushTemplate, {x, Ground(terrain, x, z), z}, rng.Range(0.0f, 360.0f), rng.Range(0.8f, 1.5f));
    }
}

// The coast's dressing: pine woods and bushes inland, grass-tufted dunes, rocks on the beach
// and on the islet, a boat drawn up on the sand.
void DressCoast(vx::Scene& scene, const vx::Terrain* terrain) {
    vx::GameObject* root = scene.CreateObject("MapScenery");
    Lcg rng{307u};
    auto open = [](float x, float z) { return x > -75.0f && z > -70.0f && z < 60.0f; };
    for (int clump = 0; clump < 24; ++clump) {
        const float cx = rng.Range(-124.0f, 20.0f), cz = rng.Range(-90.0f, 124.0f);
        if (open(cx, cz) || SeaSide(cx, cz) > -40.0f) continue;
        const int trees = 3 + int(rng.Range(0.0f, 6.0f));
        for (int t = 0; t < trees; ++t) {
            const float x = cx + rng.Range(-11.0f, 11.0f), z = cz + rng.Range(-11.0f, 11.0f);
            if (open(x, z) || SeaSide(x, z) > -36.0f || std::fabs(x) > 126.0f || std::fabs(z) > 126.0f) continue;
            const bool pine = rng.Next() < 0.75f;
            Place(scene, root, pine ? looks::kPineTemplate : looks::kOakTemplate, {x, Ground(terrain, x, z), z},
                  rng.Range(0.0f, 360.0f), rng.Range(0.8f, 1.5f));
        }
    }
    for (int i = 0; i < 40; ++i) {
        const float z = rng.Range(-125.0f, 125.0f);
        const float x = CoastX(z) + rng.Range(-34.0f, -20.0f);
        if (open(x, z) && std::fabs(z) < 40.0f && i % 2) continue;
        Place(scene, root, looks::kBushTemplate, {x, Ground(terrain, x, z), z}, rng.Range(0.0f, 360.0f), rng.Range(0.6f, 1.2f));
    }
    for (int i = 0; i < 22; ++i) {
        const float z = rng.Range(-125.0f, 125.0f);
        const float x = CoastX(z) + rng.Range(-6.0f, 9.0f);
        if (std::fabs(z) < 30.0f) continue;
        Place(scene, root, looks::kRockTemplate, {x, Ground(terrain, x, z) - 0.2f, z}, rng.Range(0.0f, 360.0f), rng.Range(0.7f, 1.8f));
    }
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * 1.05f;
        const float x = 96.0f + 5.5f * std::cos(a), z = 48.0f + 5.5f * std::sin(a);
        Place(scene, root, looks::kRockTemplate, {x, Ground(terrain, x, z) - 0.3f, z}, a * 57.0f, 1.2f + 0.2f * float(i % 3));
    }
    Place(scene, root, looks::kPineTemplate, {96.0f, Ground(terrain, 96.0f, 48.0f), 48.0f}, 20.0f, 1.1f);
    {
        const float z = -88.0f, x = CoastX(z) - 6.0f;
        vx::GameObject* boat = Place(scene, root, looks::kBoatTemplate, {x, Ground(terrain, x, z) + 0.1f, z}, 30.0f, 1.0f);
        if (boat) boat->GetTransform().SetRotation(vx::Euler(0.0f, 30.0f, 8.0f));
    }
}

const SandboxMap kMaps[] = {
    {kSandboxScene, ValleyGround, ValleyLook, kValleyWater, 0.9f, {0.17f, 0.35f, 0.41f, 1.0f}, {0.0f, 0.0f, -76.0f},
     -95.0f, 95.0f, -150.0f, 15.0f, DressValley},
    {kSandboxCoastScene, CoastGround, CoastLook, kCoastWater, 0.6f, {0.10f, 0.33f, 0.49f, 1.0f}, {14.0f, 0.0f, -76.0f},
     -95.0f, 90.0f, -150.0f, 15.0f, DressCoast},
};

const SandboxMap* FindMap(const std::string& name) {
    for (const SandboxMap& m : kMaps)
        if (name == m.scene) return &m;
    return nullptr;
}

// The water plane: drawn over the whole map (the ground hides it where it stands higher),
// with a collider on the layer "Water" that the placement rays read.
vx::GameObject* AddWater(vx::Scene& scene, const SandboxMap& map) {
    static std::map<const SandboxMap*, vx::MeshPtr> meshes;
    vx::MeshPtr& mesh = meshes[&map];
    if (!mesh) {
        vx::Mesh m = vx::MeshBuilder::Plane(kMapSize, kMapSize, 48, 48, map.waterColor);
        Lcg rng{19u};
        for (vx::MeshVertex& v : m.vertices) {
            const float k = 0.9f + 0.2f * rng.Next() + 0.05f * std::sin(v.position.x / 6.0f + v.position.z / 9.0f);
            v.color = {map.waterColor.r * k, map.waterColor.g * k, map.waterColor.b * (0.95f + 0.1f * k), 1.0f};
        }
        mesh = vx::MakeMesh(std::move(m));
    }
    vx::GameObject* water = scene.CreateObject("Water");
    water->SetLayer(kWaterLayer);
    water->GetTransform().SetPosition({0.0f, map.water, 0.0f});
    auto* r = water->AddComponent<vx::MeshRenderer>(mesh);
    r->castShadows = false;
    auto* box = water->AddComponent<vx::BoxCollider>();
    box->SetSize({kMapSize, 0.1f, kMapSize});
    box->SetCenter({0.0f, -0.05f, 0.0f});
    return water;
}

}  // namespace

std::vector<std::string> SandboxSceneNames() { return {kSandboxScene, kSandboxCoastScene}; }

bool BuildSandboxScene(vx::Scene& scene, const std::string& sceneName) {
    const SandboxMap* map = FindMap(sceneName);
    if (map == nullptr) return false;
    vx::Scene::BuildScope scope(scene);

    // The battle scene on the map's own ground.
    BattleSceneOptions options;
    options.mapSize = kMapSize;
    options.hillHeight = kGroundTop;
    options.scenery = false;
    options.ground = map->ground;
    options.terrainResolution = 129;
    options.terrainLayer = kTerrainLayer;
    options.walkableAbove = map->water - map->walkableDepth;
    options.navFollowsGround = true;
    BuildBattleScene(scene, options);

    GameController* hub = scene.FindObjectOfType<GameController>(true);
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    CameraControls* controls = hub ? hub->_CameraControls.Get() : nullptr;
    vx::Camera* camera = controls ? controls->_Camera.Get() : nullptr;
    vx::Terrain* terrain = scene.FindObjectOfType<vx::Terrain>(true);
    if (!hub || !modes || !controls || !camera || !terrain) {
        vx::Log::Error("sandbox scene: the battle scene has no hub, mode manager, camera or terrain");
        return true;
    }
    modes->_Sandbox = true;

    // The strategy camera looks down on the map from high above, as the sandbox wants it.
    vx::GameObject& cameraObject = camera->GetGameObject();
    cameraObject.SetName("RTS Camera");
    const float cameraHeight = Ground(terrain, map->camera.x, map->camera.z) + CameraControls::kHeightAboveTerrain;
    cameraObject.GetTransform().SetPosition({map->camera.x, cameraHeight, map->camera.z});
    cameraObject.GetTransform().SetRotation(vx::Euler(kCameraTilt, 0.0f, 0.0f));
    controls->SetStop(map->leftStop, map->rightStop);
    controls->_FrontStop = map->frontStop;
    controls->_BackStop = map->backStop;

    // Ground, water and the map's dressing.
    looks::DressGround(*terrain, map->look());
    vx::GameObject* water = AddWater(scene, *map);
    map->dress(scene, terrain);

    // Weather, with the sandbox's buttons.
    auto* weather = static_cast<SandboxWeatherManager*>(looks::DressWeather(scene, &cameraObject, true));
    const SandboxCatalogue& catalogue = SandboxCatalogue::Default();

    // The sandbox controller with the catalogue, and the selector of placed scenery.
    vx::GameObject* sandboxObject = scene.CreateObject("SandboxController");
    auto* sandbox = sandboxObject->AddComponent<SandboxController>();
    sandbox->_ListOfSandboxItem = catalogue.Entries();
    sandbox->_PlacementLayerMask = 1u << kTerrainLayer;
    sandbox->_PlacementLayerWaterMask = 1u << kWaterLayer;
    sandbox->_Water = water;
    sandbox->_SandboxWeatherManager = weather;
    sandbox->_SandboxScenes = SandboxSceneNames();
    // The terrain is kept beside each saved scene and the autosave.
    auto* setter = terrain->GetGameObject().AddComponent<Groundwright::TerrainSetter>();
    setter->_Terrain = terrain;
    // The ground as dressed is the template of every imported one; its grass follows the paint.
    if (const vx::TerrainData* dressed = terrain->GetTerrainData()) {
        setter->_DefaultTerrainTemplate = std::make_shared<const vx::TerrainData>(*dressed);
        setter->_IsCustomLevelVariant = true;
        setter->_DetailPrototypeLayers = dressed->GetDetailLayerCount();
        setter->_DetailResolution = dressed->GetDetailResolution();
        setter->_DetailResolutionPerPatch = dressed->GetDetailResolutionPerPatch();
    }
    auto* terrainFiles = sandboxObject->AddComponent<Groundwright::TerrainSaving>();
    terrainFiles->_Terrain = setter;
    sandbox->_TerrainSaving = terrainFiles;
    auto* selector = sandboxObject->AddComponent<SandboxSelector>();
    selector->_RtsCamera = camera;
    selector->_ClickableLayers = 1u << GetBattleLayers().sandboxItem;
    hub->_SandboxController = sandbox;

    // The sandbox screen, the way back from the battle, the fade and the scene flow.
    vx::GameObject* sandboxCanvas = BuildSandboxUi(scene, *sandbox, modes, weather, catalogue);
    Groundwright::SandboxTerrainEditor* editor =
        BuildTerrainEditor(scene, *sandbox, *terrain, *setter, *camera, *sandboxCanvas, 1u << kTerrainLayer);
    editor->_NavMeshBuilder = scene.FindObjectOfType<LocalNavMeshBuilder>(true);
    AddBackToSandboxButton(scene, *modes);
    // The catalogue bar holds the top while building; the speeds come with the battle.
    if (::PauseController* pause = hub->_PauseController.Get()) pause->_TimeScaleWhileBuilding = false;
    hub->_ScenesController = BuildSceneFlow(scene);
    return true;
}

bool RegisterSandboxScenes(std::string& error) {
    if (!RegisterSandboxTemplates(error)) return false;
    static bool registered = false;
    if (registered) return true;
    registered = true;
    vx::Layers::SetLayerName(kTerrainLayer, "Terrain");
    for (const std::string& name : SandboxSceneNames())
        vx::SceneRegistry::Register(name, [name](vx::Scene& s) { BuildSandboxScene(s, name); });
    return true;
}

}  // namespace content
