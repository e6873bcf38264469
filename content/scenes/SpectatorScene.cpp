/*
 * Lays out a battle that runs without the player: a rolling field, a hub object with the battle's
 * managers, cameras, a carried banner, sunlight, scenery and optional buttons. Soldiers are not
 * made while the scene is built. BackdropDirector makes them in Start, half a second later starts
 * the battle, and then lets the follow view pick a soldier. The builder hands the director its
 * references to the banner and the follow view, while the mode manager is reached through
 * GameController. Ground heights come from the generated terrain, so the field has to exist before
 * anything is stood on it.
 */
#include "content/scenes/SpectatorScene.h"

#include "content/ArmyData.h"
#include "content/looks/GroundLook.h"
#include "content/looks/Lcg.h"
#include "content/looks/Looks.h"
#include "content/scenes/BattleScene.h"
#include "content/sounds/SoundTemplates.h"
#include "content/templates/SoldierTemplates.h"
#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/cameras/FollowTransform.h"
#include "game/cameras/FreeviewCamera.h"
#include "game/cameras/GoToSoldier.h"
#include "game/cameras/RotateObject.h"
#include "game/core/Army.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {
namespace {

// The field: between X 60 and 340, Z -100 and 100; the armies meet around X 200.
constexpr float kFieldMinX = 60.0f, kFieldMinZ = -100.0f;
constexpr float kFieldSizeX = 280.0f, kFieldSizeZ = 200.0f;
constexpr float kMiddleX = 200.0f;
constexpr float kHills = 2.0f;
// Puts the front ranks at X 178 and X 222, 44 units apart.
constexpr float kLineGap = 22.0f;  // each army's front from the middle
constexpr float kSpacing = 2.0f;

// Takes the height from the first terrain whose X and Z extent holds the point; a point off the
// terrain gets 0, so it is placed at Y 0 rather than rejected.
float GroundAt(vx::Scene& scene, float x, float z) {
    for (vx::Terrain* t : scene.FindObjectsOfType<vx::Terrain>(true))
        if (t->ContainsXZ(vx::Vec3(x, 0.0f, z))) return t->SampleHeight(vx::Vec3(x, 0.0f, z));
    return 0.0f;
}

// Builds the navigation mesh over the field once the terrain has joined the scene.
class BackdropNavigation : public vx::Behaviour {
public:
    void Awake() override {
        vx::NavSystem& nav = GetScene().GetOrCreateSystem<vx::NavSystem>();
        nav.SetDeterministic(true);
        const vx::NavBuildSettings settings = BattleNavSettings();
        nav.SetBuildSettings(settings);
        // The box runs from Y -2 to Y 6, which leaves room below and above hills that stay between
        // 0 and kHills. It is derived from the field constants, so moving or resizing the field
        // moves the box with it.
        nav.BuildNavMesh(settings, vx::Bounds::FromMinMax({kFieldMinX, -2.0f, kFieldMinZ},
                                                          {kFieldMinX + kFieldSizeX, kHills + 4.0f, kFieldMinZ + kFieldSizeZ}));
    }
};

// Draws both armies up at the first frame, hands the eagle to the legion's first soldier, and
// starts the battle half a second later, when the follow view chooses its soldier.
class BackdropDirector : public vx::Behaviour {
    // Start schedules BeginBattle by its name as a string, so the name listed here, the method and
    // that string have to change together.
    VX_OPERATIONS(BackdropDirector, vx::Behaviour, VX_OP(BeginBattle))
public:
    // BuildBattleBackdrop overwrites this with a clamped count. 36 makes three full rows of 12,
    // one for each rank in Start.
    int perSide = 36;
    vx::Ref<FollowTransform> standard;
    // Null when the backdrop is built without the follow view; BeginBattle tests for that.
    vx::Ref<GoToSoldier> follow;

    // Leaves the field empty and schedules no battle when the hub, its mode manager or either army
    // cannot be found.
    void Start() override {
        GameController* hub = GameController::_I.Get();
        ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
        if (!modes) return;
        ArmyData& armies = ArmyData::Default();
        // Faction 0 plays the Romans and any other value the barbarians; the other army becomes
        // the foe. The banner in BuildBattleBackdrop is chosen by the same test, so the two must
        // agree.
        const bool romans = SavedValues::_Faction == 0;
        const Army* own = armies.FindArmy(romans ? ArmyData::kRomans : ArmyData::kBarbarians);
        const Army* foe = armies.FindArmy(romans ? ArmyData::kBarbarians : ArmyData::kRomans);
        if (!own || !foe) return;
        vx::Scene& scene = GetScene();
        // Infantry in front, archers behind: rows of up to 12.
        const GlobalEnums::Rank ranks[] = {GlobalEnums::Rank::Peasant, GlobalEnums::Rank::Pikeman,
                                           GlobalEnums::Rank::Archer};
        const int columns = 12;
        for (int side = 0; side < 2; ++side) {
            const Army* army = side == 0 ? own : foe;
            // The player's side stands at the lower X and is turned 90 degrees, the other side
            // -90, so that the two fronts look at each other across the middle.
            const float facing = side == 0 ? 90.0f : -90.0f;
            const float direction = side == 0 ? -1.0f : 1.0f;
            for (int i = 0; i < perSide; ++i) {
                // Fills row by row: soldier 25 is in row 2, column 1. An incomplete last row is
                // filled from the low Z end and is not centred.
                const int row = i / columns, column = i % columns;
                // The rank's enum value serves as the index into _AllRanks. Capping the row at 2
                // keeps the lookup inside ranks, so with 200 a side rows 2 to 16 are all archers.
                const size_t rank = static_cast<size_t>(ranks[std::min(row, 2)]);
                // A rank the army lacks leaves its places empty; the other rows keep their
                // positions.
                const Ranks* unit = rank < army->_AllRanks.size() ? army->_AllRanks[rank] : nullptr;
                if (!unit) continue;
                // Rows are 3 units apart and step away from the enemy: the player's rows stand at
                // X 178, 175 and 172, the enemy's at 222, 225 and 228. Even row 16 reaches only X
                // 130 or 270, still well inside the field.
                const float x = kMiddleX + direction * (kLineGap + row * kSpacing * 1.5f);
                // Centres a full row on Z 0: column 0 gives (0 - 5.5) * 2 = -11 and column 11
                // gives +11.
                const float z = (column - (columns - 1) * 0.5f) * kSpacing;
                const vx::Vec3 p(x, GroundAt(scene, x, z), z);
                // The player's soldiers go through the mode manager with their column and row,
                // while the enemy's are spawned straight from a record with enemy strength. The
                // first call takes no rotation, which is why the facing is set afterwards.
                Soldier* s = side == 0 ? modes->CreateSoldierAt(*unit, p, column, row, nullptr)
                                       : SpawnSoldierOfRecord(scene, *unit, GlobalEnums::Faction::Enemy,
                                                              UnitStrength::OfEnemy(), p, vx::Euler(0.0f, facing, 0.0f));
                if (s) s->GetTransform().SetRotation(vx::Euler(0.0f, facing, 0.0f));
                // Only the player's very first soldier gets the banner. If he could not be
                // created, no other soldier takes his place as its target.
                if (s && side == 0 && i == 0)
                    if (FollowTransform* f = standard.Get()) f->targetTransform = s->GetGameObject().GetRef();
            }
        }
        // Scheduled after both armies have been placed, so the battle never starts on a
        // half-filled field.
        Invoke("BeginBattle", 0.5f);
    }

    void BeginBattle() {
        GameController* hub = GameController::_I.Get();
        // The hub is looked up again instead of being kept from Start, so a hub that has gone in
        // the meantime just means no start.
        if (ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr) modes->StartBattle();
        if (GoToSoldier* f = follow.Get()) f->MoveToSoldier();
    }
};

vx::GameObject* BuildField(vx::Scene& scene) {
    // 65 samples a side make 64 cells, each 4.375 units along X and 3.125 along Z.
    const int res = 65;
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(res);
    data->SetSize(vx::Vec3(kFieldSizeX, kHills, kFieldSizeZ));
    std::vector<float> heights(static_cast<size_t>(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            // Dividing by res - 1 makes the last sample exactly 1, so the wave pattern spans the
            // whole field from edge to edge.
            const float nx = x / float(res - 1), nz = z / float(res - 1);
            // Samples are stored row by row along Z. The waves swing at most 0.45 around 0.5,
            // giving 0.05 to 0.95, or 0.1 to 1.9 units once scaled by kHills; the clamp matters
            // only if the amplitudes are raised.
            heights[static_cast<size_t>(z) * res + x] =
                std::clamp(0.5f + 0.3f * std::sin(nx * 7.0f + 0.4f) * std::cos(nz * 5.0f) + 0.15f * std::sin((nx - nz) * 9.0f), 0.0f, 1.0f);
        }
    data->SetHeights(0, 0, res, res, heights);
    vx::GameObject* ground = scene.CreateObject("Terrain");
    ground->SetTag("Ground");
    // The terrain is positioned by its low corner, not its centre, which makes it cover the same X
    // and Z range as the navigation bounds.
    ground->GetTransform().SetPosition({kFieldMinX, 0.0f, kFieldMinZ});
    ground->AddComponent<vx::TerrainCollider>();
    ground->AddComponent<vx::Terrain>(data);
    ground->AddComponent<vx::NavMeshSourceTag>();
    scene.CreateObject("NavigationSetup")->AddComponent<BackdropNavigation>();
    return ground;
}

// Trees and rocks on the field's far side and flanks, never on the fighting ground.
void PlaceScenery(vx::Scene& scene) {
    looks::RegisterSceneryTemplates();
    // The fixed seed repeats the same layout at each build. Draws are taken in sequence, so
    // adding, removing or reordering one shifts all the scenery after it.
    looks::Lcg rng{17u};
    for (int i = 0; i < 46; ++i) {
        const float x = kFieldMinX + 8.0f + rng.Next() * (kFieldSizeX - 16.0f);
        // Every third item goes to the camera's side, between Z -60 and -90; the others go to the
        // far side, between Z 40 and 90. The armies' rows, 11 units either way from Z 0, lie
        // between the two bands.
        const float z = i % 3 == 0 ? -60.0f - rng.Next() * 30.0f : 40.0f + rng.Next() * 50.0f;
        if (z < -60.0f && std::fabs(x - kMiddleX) < 40.0f) continue;  // the camera's side stays open
        // The second draw happens only when the first does not give a rock: about 20% rocks, 0.8 *
        // 0.55 = 44% oaks and the remaining 36% pines.
        const char* kind = rng.Next() < 0.2f ? looks::kRockTemplate : rng.Next() < 0.55f ? looks::kOakTemplate : looks::kPineTemplate;
        if (vx::GameObject* o = vx::Instantiate(scene, vx::Template(kind), {x, GroundAt(scene, x, z), z},
                                                vx::Euler(0.0f, rng.Next() * 360.0f, 0.0f)))
            o->GetTransform().SetLocalScale(vx::Vec3(0.8f + 0.5f * rng.Next()));
    }
}

}  // namespace

void BuildBattleBackdrop(vx::Scene& scene, const BattleBackdropOptions& o) {
    // Lives until the function returns, so the early return for a backdrop without buttons closes
    // it as well.
    vx::Scene::BuildScope scope(scene);
    vx::GameObject* ground = BuildField(scene);

    // The two sides and the hub.
    const auto [ally, enemy] = BuildBattleSides(scene);
    vx::GameObject* hubObject = scene.CreateObject("GameController");
    auto* sounds = hubObject->AddComponent<AudioManager>();
    WireSoundTable(*sounds);
    auto* modes = hubObject->AddComponent<ModeManager>();
    auto* hub = hubObject->AddComponent<GameController>();
    // BackdropDirector finds the mode manager through this reference; left unset, it would place
    // no soldiers and start nothing.
    hub->_ModeManager = modes;
    hub->_Ally = ally;
    hub->_Enemy = enemy;
    hub->_AudioManager = sounds;
    hub->_BloodTemplate = vx::Template(kBloodTemplate);

    // The free view over the middle of the field, looking along +Z.
    vx::GameObject* viewObject = scene.CreateObject(kSpectatorCamera);
    viewObject->SetTag("MainCamera");
    // From a height of 24, a 17 degree tilt meets level ground about 78 units ahead, near Z 8,
    // which centres the view close to the two armies.
    viewObject->GetTransform().SetPositionAndRotation({kMiddleX, 24.0f, -70.0f}, vx::Euler(17.0f, 0.0f, 0.0f));
    auto* camera = viewObject->AddComponent<vx::Camera>();
    camera->fieldOfView = FreeviewCamera::kHomeFov;
    camera->farClipPlane = 900.0f;
    auto* view = viewObject->AddComponent<FreeviewCamera>();
    view->_Camera = camera;
    viewObject->AddComponent<vx::AudioListener>();
    modes->_RtsCamera = camera;

    // The small view trailing one of the player's soldiers.
    GoToSoldier* follow = nullptr;
    // Without this view follow stays null, and both the director and the button wiring below check
    // for it.
    if (o.followView) {
        vx::GameObject* followObject = scene.CreateObject(kFollowCamera);
        followObject->GetTransform().SetPositionAndRotation({kMiddleX, 12.0f, -20.0f}, vx::Euler(42.0f, 0.0f, 0.0f));
        auto* small = followObject->AddComponent<vx::Camera>();
        small->fieldOfView = 45.0f;
        small->depth = 1.0f;
        // Covers 0.7 to 0.98 of the width and 0.66 to 0.96 of the height, so a thin margin remains
        // at the edges.
        small->rect = {0.7f, 0.66f, 0.28f, 0.3f};
        follow = followObject->AddComponent<GoToSoldier>();
    }

    // The eagle carried beside the legion's first soldier (the director names him).
    vx::GameObject* standard = scene.CreateObject("Standard");
    auto* carried = standard->AddComponent<FollowTransform>();
    carried->faceForward = true;
    // Needed here because the banner is instantiated by template name before PlaceScenery makes
    // the same call.
    looks::RegisterSceneryTemplates();
    const bool romans = SavedValues::_Faction == 0;
    if (vx::GameObject* eagle = vx::Instantiate(scene, vx::Template(romans ? looks::kRomanBannerTemplate : looks::kBarbarianBannerTemplate),
                                                {0.0f, 0.0f, 0.0f}, vx::IdentityQuat(), standard)) {
        // The banner is a child of the following object, so this offset holds him clear of it, to
        // one side and slightly behind, as he moves and turns.
        eagle->GetTransform().SetLocalPosition({0.7f, 0.0f, -0.6f});
        eagle->GetTransform().SetLocalScale(vx::Vec3(0.8f));
        // The banner moves among the soldiers, and its colliders would otherwise take part in
        // physics there.
        for (vx::Collider* c : eagle->GetComponentsInChildren<vx::Collider>(true)) c->SetEnabled(false);
    }
    auto* director = scene.CreateObject("BackdropDirector")->AddComponent<BackdropDirector>();
    // Limits whatever the options ask for: 1000 becomes 200, which is 16 full rows and one of 8.
    director->perSide = std::clamp(o.soldiersPerSide, 4, 200);
    director->standard = carried;
    director->follow = follow;

    // Daylight, with the sun wheeling slowly round the sky.
    vx::GameObject* sunRig = scene.CreateObject("SunRig");
    // Turning only about Y swings the child sun's direction round while its height above the
    // horizon, about 46 degrees, stays the same.
    sunRig->AddComponent<RotateObject>()->_RotateAngles = {0.0f, 1.5f, 0.0f};
    vx::GameObject* sun = scene.CreateObject("Sun", sunRig);
    sun->GetTransform().SetLocalRotation(vx::LookRotation(vx::Normalize(vx::Vec3(0.62f, -0.72f, 0.3f))));
    sun->AddComponent<vx::Light>();
    looks::LightOpenPlain(scene);
    if (vx::Terrain* terrain = ground->GetComponent<vx::Terrain>()) {
        looks::GroundLook look;
        look.wornPatches = 0;
        look.trackWidth = 0.0f;
        looks::DressGround(*terrain, look);
    }
    // Has to come after BuildField: with no terrain in the scene GroundAt would answer 0 and trees
    // would stand at Y 0 instead of on the hills.
    PlaceScenery(scene);

    // Everything a menu backdrop needs must be built above this point.
    if (!o.buttons) return;
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "SpectatorCanvas", 10);
    // The two buttons are 420 wide with their positions 460 apart, leaving a gap of 40 between
    // them.
    vx::GameObject* followButton =
        vx::UiBuilder::CreateButton(canvas, kFollowSoldierButton, "Follow another", {0.5f, 0.0f}, {420.0f, 120.0f}, {-230.0f, 110.0f});
    StyleBattleButton(followButton, {0.35f, 0.27f, 0.14f, 1.0f}, 46);
    LocalizeChild(followButton, "spectator.follow");
    vx::GameObject* flyButton =
        vx::UiBuilder::CreateButton(canvas, kFlyToSoldierButton, "Fly to him", {0.5f, 0.0f}, {420.0f, 120.0f}, {230.0f, 110.0f});
    StyleBattleButton(flyButton, {0.18f, 0.32f, 0.55f, 1.0f}, 46);
    LocalizeChild(flyButton, "spectator.fly_to");
    // Both buttons act through the follow view, so they are connected only when it was built.
    if (follow) {
        followButton->GetComponent<vx::Button>()->AddOperation(follow, "MoveToSoldier");
        // The listener keeps references rather than raw pointers and resolves them at each press.
        // A press does nothing if the view is gone or no soldier is being followed.
        const vx::Ref<GoToSoldier> followed = follow;
        const vx::Ref<FreeviewCamera> free = view;
        flyButton->GetComponent<vx::Button>()->AddListener([followed, free] {
            const GoToSoldier* f = followed.Get();
            const Soldier* s = f ? f->_Target.Get() : nullptr;
            if (FreeviewCamera* v = free.Get(); v && s) v->SetSoldierTarget(s->GetTransform());
        });
    }
}

void BuildSpectatorScene(vx::Scene& scene) { BuildBattleBackdrop(scene, BattleBackdropOptions{}); }

}  // namespace content
