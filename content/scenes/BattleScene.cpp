/*
 * Assembles a playable battle field in one pass: terrain, navigation setup, camera, two opposing
 * sides, the hub that links the controllers, screen and scenery. BuildBattleScene runs the steps
 * in dependency order, since the hub needs the camera and both sides, and the screen and scenery
 * need the hub. Terrain, navigation bounds, camera stops and scenery all derive from the same
 * clamped map size, centred on the origin. The navigation mesh itself is built later, when
 * BattleMapSetup wakes and reads the values left in its fields.
 */
#include "content/scenes/BattleScene.h"

#include "content/ArmyData.h"
#include "content/looks/BattleLook.h"
#include "content/templates/SoldierTemplates.h"
#include "content/ui/AdPanel.h"
#include "content/ui/BattleCanvas.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildEnemyFormation.h"
#include "game/terrain/LocalNavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {
namespace {

// Builds the navigation mesh over the plain once the terrain has joined the scene.
class BattleMapSetup : public vx::Behaviour {
public:
    float halfSize = 120.0f;
    float hillHeight = 3.0f;
    // Terrain heights start at 0, so the default of -2 cuts nothing away; a map raises it to
    // exclude its low ground.
    float walkableAbove = -2.0f;
    vx::Ref<LocalNavMeshBuilder> follower;  // takes the mesh over, when the ground may change

    void Awake() override {
        vx::NavSystem& nav = GetScene().GetOrCreateSystem<vx::NavSystem>();
        nav.SetDeterministic(true);
        const vx::NavBuildSettings settings = BattleNavSettings();
        nav.SetBuildSettings(settings);
        // The box reaches 4 units above the highest ground, leaving headroom for the agent of
        // height 2.2. With hills of 3 the top lies at 7.
        const vx::Vec3 mn(-halfSize, walkableAbove, -halfSize), mx(halfSize, hillHeight + 4.0f, halfSize);
        const vx::Bounds bounds = vx::Bounds::FromMinMax(mn, mx);
        // The follower takes over only a mesh that was really built, and with the same bounds. It
        // is null unless navFollowsGround was set.
        if (nav.BuildNavMesh(settings, bounds))
            if (LocalNavMeshBuilder* builder = follower.Get()) builder->AdoptNavMesh(bounds);
    }
};

// Height 0..1 of the rolling plain at normalised coordinates: long low swells.
float PlainHeight(float nx, float nz) {
    // 6.2831853 is a full turn, so this swell repeats 1.5 times across x and 1.1 times across z.
    const float a = std::sin(nx * 6.2831853f * 1.5f) * std::cos(nz * 6.2831853f * 1.1f);
    const float b = std::sin((nx + nz) * 6.2831853f * 0.7f + 1.3f);
    // The weights 0.3 and 0.2 around 0.5 keep the sum within 0 to 1. At (0, 0) a is 0 and b is
    // about 0.96, giving roughly 0.69, or 2.1 units on a hill height of 3.
    return std::clamp(0.5f + 0.3f * a + 0.2f * b, 0.0f, 1.0f);
}

vx::GameObject* BuildTerrain(vx::Scene& scene, const BattleSceneOptions& o) {
    const float size = std::clamp(o.mapSize, 20.0f, 4000.0f);
    const int res = std::clamp(o.terrainResolution, 17, 513);
    // Heights are stored as fractions of this value, so it must stay above zero for the division
    // below.
    const float top = std::max(o.hillHeight, 0.01f);
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(res);
    data->SetSize(vx::Vec3(size, top, size));
    std::vector<float> heights(static_cast<size_t>(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            // Dividing by res - 1 puts the last sample exactly on the far edge. With 65 samples on
            // 240 units they stand 3.75 units apart, and x = 32 falls on world 0.
            const float nx = x / float(res - 1), nz = z / float(res - 1);
            float h = 0.0f;
            // The map's function works in world units from the centre, so its result is scaled
            // down: 1.5 units under a top of 3 is stored as 0.5. Anything outside 0 to top is
            // flattened to the limit.
            if (o.ground) h = std::clamp(o.ground((nx - 0.5f) * size, (nz - 0.5f) * size) / top, 0.0f, 1.0f);
            else if (o.hillHeight > 0.0f) h = PlainHeight(nx, nz);
            heights[static_cast<size_t>(z) * res + x] = h;
        }
    data->SetHeights(0, 0, res, res, heights);

    vx::GameObject* ground = scene.CreateObject("Terrain");
    ground->SetLayer(o.terrainLayer);
    ground->SetTag("Ground");
    // Samples run from the terrain's corner, so shifting it by half the size centres the field on
    // the origin.
    ground->GetTransform().SetPosition(vx::Vec3(-size * 0.5f, 0.0f, -size * 0.5f));
    ground->AddComponent<vx::TerrainCollider>();
    ground->AddComponent<vx::Terrain>(data);
    ground->AddComponent<vx::NavMeshSourceTag>();
    return ground;
}

// Template names do not always mirror the field names: _HitSound takes "Sound_Hit".
void WireSounds(AudioManager& a) {
    a._Click = vx::Template("Sound_Click");
    a._Pop = vx::Template("Sound_Pop");
    a._StartBattle = vx::Template("Sound_StartBattle");
    a._ChangeChapter = vx::Template("Sound_ChangeChapter");
    a._DeleteSoldier = vx::Template("Sound_DeleteSoldier");
    a._FallBodyOnTheGrass = vx::Template("Sound_FallBody");
    a._Step = vx::Template("Sound_Step");
    a._Whoosh = vx::Template("Sound_Whoosh");
    a._DrawArrow = vx::Template("Sound_DrawArrow");
    a._ArrowRelease = vx::Template("Sound_ArrowRelease");
    a._HitSound = vx::Template("Sound_Hit");
    a._LeatherHitSound = vx::Template("Sound_LeatherHit");
}

}  // namespace

BattleSides BuildBattleSides(vx::Scene& scene) {
    vx::GameObject* allyObject = scene.CreateObject("Ally");
    auto* ally = allyObject->AddComponent<FactionController>();
    ally->_BattleCommands = allyObject->AddComponent<BattleCommands>();
    vx::GameObject* enemyObject = scene.CreateObject("Enemy");
    auto* enemy = enemyObject->AddComponent<FactionController>();
    enemy->_BattleCommands = enemyObject->AddComponent<EnemyBattleCommads>();
    // Both controllers must exist before they can be linked, so this comes last.
    ally->_Enemy = enemy;
    enemy->_Enemy = ally;
    return {ally, enemy};
}

vx::NavBuildSettings BattleNavSettings() {
    vx::NavBuildSettings settings;
    settings.agentRadius = 0.5f;
    settings.agentHeight = 2.2f;
    // A 240-unit field is 400 cells wide at this size; smaller cells raise the build cost with the
    // square of the change.
    settings.cellSize = 0.6f;
    settings.cellHeight = 0.25f;
    settings.tileSize = 64;
    settings.agentClimb = 0.6f;
    settings.maxEdgeLength = 24.0f;
    return settings;
}

void BuildBattleScene(vx::Scene& scene, const BattleSceneOptions& o) {
    vx::Scene::BuildScope scope(scene);
    // This must be the same clamp as in BuildTerrain, or the mesh, camera and scenery would
    // disagree with the ground.
    const float half = std::clamp(o.mapSize, 20.0f, 4000.0f) * 0.5f;

    BuildTerrain(scene, o);
    vx::GameObject* setupObject = scene.CreateObject("NavigationSetup");
    auto* setup = setupObject->AddComponent<BattleMapSetup>();
    // These fields are filled in after AddComponent, and Awake has to see them, or the mesh would
    // be built with the defaults.
    setup->halfSize = half;
    setup->hillHeight = o.hillHeight;
    setup->walkableAbove = o.walkableAbove;
    if (o.navFollowsGround) setup->follower = setupObject->AddComponent<LocalNavMeshBuilder>();

    // The strategy camera over the field, panning along the battle line.
    looks::StrategyCameraDef cameraDef;
    // The camera stops 45 units short of each edge: 75 either way on a 240-unit map. On maps of 90
    // units or less both stops are 0.
    cameraDef.leftStop = -std::max(half - 45.0f, 0.0f);
    cameraDef.rightStop = std::max(half - 45.0f, 0.0f);
    CameraControls* cameraControls = looks::AddStrategyCamera(scene, cameraDef);
    vx::Camera* camera = cameraControls->_Camera.Get();

    const auto [ally, enemy] = BuildBattleSides(scene);

    // The hub and the controllers it reaches.
    vx::GameObject* hubObject = scene.CreateObject("GameController");
    auto* sounds = hubObject->AddComponent<AudioManager>();
    WireSounds(*sounds);
    auto* modes = hubObject->AddComponent<ModeManager>();
    modes->_RtsCamera = camera;
    modes->_Sandbox = false;
    hubObject->AddComponent<WinLossChecker>();
    auto* builder = hubObject->AddComponent<BuildEnemyFormation>();
    // The field names do not match their contents: the Romans go into _BritishArmy and the
    // barbarians into _ContinentalArmy, whichever faction the player chose.
    builder->_BritishArmy = ArmyData::Default().FindArmy(ArmyData::kRomans);
    builder->_ContinentalArmy = ArmyData::Default().FindArmy(ArmyData::kBarbarians);
    auto* hub = hubObject->AddComponent<GameController>();
    hub->_ModeManager = modes;
    hub->_Ally = ally;
    hub->_Enemy = enemy;
    hub->_BuildEnemyFormation = builder;
    hub->_AudioManager = sounds;
    hub->_BloodTemplate = vx::Template(kBloodTemplate);
    hub->_PointerParticleTemplate = vx::Template(kMarkerTemplate);
    hub->_PointerParticleAttackTemplate = vx::Template(kAttackMarkerTemplate);
    // The order buttons, banners, question menus, notification line, sounds and music.
    AddBattleScreen(scene, *hub);
    // The advertising stand-in: the camp notice board after some victories and in the sandbox.
    AddAdManager(scene, *hub);
    // The group-drag line, the camera in the hub, and scenery around the field.
    looks::SceneryLayout scenery;
    scenery.halfSize = half;
    // The open area shrinks with small maps: a half size of 120 gives 70 by 35, one of 60 gives 36
    // by 18.
    scenery.clearHalfX = std::min(70.0f, half * 0.6f);
    scenery.clearHalfZ = std::min(35.0f, half * 0.3f);
    const vx::Terrain* ground = scene.FindObjectOfType<vx::Terrain>(true);
    // The function holds a bare pointer to the terrain, so it may be called only while that
    // terrain exists.
    scenery.groundHeight = [ground](float x, float z) { return ground ? ground->SampleHeight(vx::Vec3(x, 0.0f, z)) : 0.0f; };
    // The player's camp and banners stand behind the player's line at -X, as on the campaign maps.
    scenery.westSide = SavedValues::_Faction == 1 ? looks::Side::Barbarian : looks::Side::Roman;
    looks::AddBattleLook(scene, *hub, cameraControls, o.scenery ? &scenery : nullptr);

    if (o.levelCommandOffense) {
        vx::GameObject* levelObject = scene.CreateObject("LevelCommand");
        levelObject->AddComponent<LevelCommand>()->_Command = LevelCommand::Command::Offense;
    }
}

}  // namespace content
