#pragma once
// The look of the battle, generated in code: soldiers dressed in their side's colours with the
// helmet, shield and weapon of their unit type, arrows, and battlefield scenery (trees, rocks,
// fences, huts, banners). No art files: every mesh is assembled from primitive shapes.
//
// Romans wear red and gold with steel helmets and long red shields; barbarians wear blue and
// brown, bare-headed or in caps and horned helmets, with round wooden shields. Within a side
// the unit types differ by silhouette: spears, bows, crossbows and slings, crests and plumes,
// capes, and the siege engines of the artillery.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

namespace content::looks {

enum class Side : uint8_t { Roman, Barbarian };

// What a unit type carries; chosen from its unit id ("roman_legionary", ...).
enum class Helmet : uint8_t { None, Galea, CrestedGalea, PlumedGalea, GeneralGalea, Conical, LeatherCap, Hood,
                              Horned, Headband, FurCap };
enum class Weapon : uint8_t { Gladius, Spear, Bow, Crossbow, Sling, Axe, LongSword, GreatAxe, Stone, None };
enum class Shield : uint8_t { None, Scutum, Round, SmallRound, LargeRound };
enum class Machine : uint8_t { None, Scorpio, Onager };

struct UnitLook {
    Side side = Side::Roman;
    Helmet helmet = Helmet::Galea;
    Weapon weapon = Weapon::Gladius;
    Shield shield = Shield::Scutum;
    Machine machine = Machine::None;
    bool armour = false;  // plate bands (Romans) or mail (barbarians) over the tunic
    bool cape = false;
    bool quiver = false;
};

// The look of a unit id; ids starting with "roman" are Romans, the rest barbarians. An
// unknown id gets its side's plain infantry look.
UnitLook LookOfUnit(std::string_view unitId);

// Gives a soldier built from the body-part template its unit's look: each body part's mesh is
// replaced by a dressed one (helmet on the head, weapon in the right hand, shield or bow in
// the left, armour on the chest), and an artillery unit gets its engine in front of it. Parts
// are found by name ("Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"); missing parts
// are skipped. The meshes are shared by every soldier of the unit type.
void DressSoldier(vx::GameObject& soldierRoot, std::string_view unitId);

// Clothing variety in the ranks: gives a dressed soldier a RandomPantsTexture that lays one
// cloth of its side over its trousers (barbarians: both legs and the hips) or its tunic skirt
// (Romans: the hips) when the soldier starts. Missing parts are skipped.
void AddClothingVariety(vx::GameObject& soldierRoot, std::string_view unitId);

// The cloths of a side, made once for the process: light patterns that shade the part's own
// colours - plain, sun-faded, a darker dye and a fine weave, and for the tribes stripes and
// checks as well.
const std::vector<vx::TextureHandle>& ClothTextures(Side side);

// The dressed mesh of one body part of a unit type (empty name: nullptr).
vx::MeshPtr PartMesh(std::string_view unitId, std::string_view partName);

// An arrow along +Z: shaft, iron head at +Z and fletching at -Z, `length` long in all.
vx::MeshPtr ArrowMesh(float length);

// Gives an arrow object (with its Rigidbody) its picture: a child "ArrowModel" drawing the
// arrow mesh, turned along the arrow's flight every frame so it arcs nose first and sticks
// at the angle it came in. The physics body itself is never turned.
void AddArrowModel(vx::GameObject& arrow, float length);

// The marker of a group order, drawn 2 units above the ordered point: an arrow pointing down
// at it and a ring on the ground around it; green for a move, red for an attack.
vx::MeshPtr OrderMarkerMesh(bool attack);

// ---- scenery ----------------------------------------------------------------------------
inline constexpr const char* kOakTemplate = "Scenery_Oak";
inline constexpr const char* kPineTemplate = "Scenery_Pine";
inline constexpr const char* kRockTemplate = "Scenery_Rock";
inline constexpr const char* kFenceTemplate = "Scenery_Fence";
inline constexpr const char* kHutTemplate = "Scenery_Hut";
inline constexpr const char* kTentTemplate = "Scenery_Tent";
inline constexpr const char* kRomanBannerTemplate = "Scenery_Banner_Roman";
inline constexpr const char* kBarbarianBannerTemplate = "Scenery_Banner_Barbarian";
inline constexpr const char* kBushTemplate = "Scenery_Bush";
inline constexpr const char* kPalisadeTemplate = "Scenery_Palisade";
inline constexpr const char* kStakesTemplate = "Scenery_Stakes";
inline constexpr const char* kWatchtowerTemplate = "Scenery_Watchtower";
inline constexpr const char* kSiegeTowerTemplate = "Scenery_SiegeTower";
inline constexpr const char* kRamTemplate = "Scenery_Ram";
inline constexpr const char* kBoatTemplate = "Scenery_Boat";        // rides on water, hull half under
inline constexpr const char* kWaypointTemplate = "Scenery_Waypoint";

// Registers the scenery templates (idempotent): each is a root object with the mesh and a
// box collider around its solid part.
void RegisterSceneryTemplates();
std::vector<std::string> SceneryTemplateNames();

// The shape of a scenery template: its shared mesh and the box of its solid part (in the
// object's frame). An empty mesh for a name that is no scenery template.
struct SceneryShape {
    vx::MeshPtr mesh;
    vx::Vec3 colliderSize{1.0f};
    vx::Vec3 colliderCenter{0.0f};
};
SceneryShape ShapeOfScenery(std::string_view templateName);

// A copy of a mesh in plain white (its shape only), for previews tinted as ghosts; made once
// per mesh and shared.
vx::MeshPtr GhostMesh(const vx::MeshPtr& mesh);

// The whole standing figure of a unit type as one mesh: its dressed body parts at their rest
// places (`partOrigins`: part name -> place in the soldier's frame) and its engine, if any.
vx::MeshPtr FigureMesh(std::string_view unitId, const std::vector<std::pair<std::string, vx::Vec3>>& partOrigins);

// A rectangle of the ground in world X and Z.
struct GroundArea {
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    bool Overlaps(float x, float z, float radius) const {
        return x + radius > minX && x - radius < maxX && z + radius > minZ && z - radius < maxZ;
    }
};

// Where scenery may stand around a battlefield, and what stands there. The defaults dress an
// open plain; a map changes the mix (dense woods, rocky hills) and keeps further areas clear.
struct SceneryLayout {
    float halfSize = 120.0f;     // half the side of the square field, world units
    float clearHalfX = 70.0f;    // the fighting ground |x| < clearHalfX, |z| < clearHalfZ stays empty
    float clearHalfZ = 35.0f;
    float nearEdgeZ = -30.0f;    // nothing stands at smaller Z (the strategy camera looks along +Z)
    uint32_t seed = 7;           // the same seed gives the same placement
    std::function<float(float x, float z)> groundHeight;  // world height of the ground; null: 0

    // ---- the mix ----------------------------------------------------------------------------
    int treeClumps = 14;                              // clumps of three to seven trees
    float oakShare = 0.55f;                           // the share of oaks; the rest are pines
    float treeScaleMin = 0.8f, treeScaleMax = 1.35f;
    int rocks = 12;
    float rockScaleMin = 0.6f, rockScaleMax = 1.6f;

    // ---- which way round --------------------------------------------------------------------
    Side westSide = Side::Roman;  // whose camp and banners stand at -X (the other side's at +X)
    bool cameraOnPlusZ = false;   // the strategy camera looks from +Z along -Z: the layout is
                                  // mirrored in Z, so that side stays open and banners face it
    std::vector<GroundArea> keepClear;  // world areas nothing stands on (deployment grids)
};

// Places trees, rocks, fences, huts and tents around the battlefield, and banners behind
// each side's line (by default Romans at -X, barbarians at +X). Nothing whose footprint
// touches a keep-clear area is placed. Returns the objects made.
std::vector<vx::GameObject*> PlaceBattlefieldScenery(vx::Scene& scene, const SceneryLayout& layout);

// Whether a template name is one of the camp's (huts, tents, fences, banners).
bool IsCampTemplate(std::string_view name);

}  // namespace content::looks
