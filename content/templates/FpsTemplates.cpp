/*
 * Turns first_person.json and the army lists into templates that build playable first-person
 * characters and the missiles they shoot. RegisterFpsTemplates runs first: it fills the shared
 * Data(), sets the layer collisions and registers one builder per missile and per unit that has a
 * first-person template name and stats. When a template is instantiated, BuildCharacter assembles
 * body, cameras and weapon holder, and BuildWeapon adds each weapon from the rest poses of RigOf.
 * The clips and state machines work on the same part names, so rig paths, object names and clip
 * tracks have to agree. Controllers are cached per weapon and read Data() once, so the data must
 * be loaded before anything is built.
 */
#include "content/templates/FpsTemplates.h"

#include "content/ArmyData.h"
#include "content/looks/FpsLooks.h"
#include "content/looks/Looks.h"
#include "content/looks/MeshKit.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Json.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/Firearm.h"
#include "game/battle/Projectile.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/Ranks.h"
#include "game/core/Weapons.h"
#include "game/fps/CamFpsHandsFollow.h"
#include "game/fps/FpsController.h"
#include "game/fps/FpsGunAnimations.h"
#include "game/fps/FpsGunMovement.h"
#include "game/fps/WeaponKickBack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace content {
namespace {

using looks::Hands;
using vx::Vec3;
using WeaponKind = GlobalEnums::Weapons;

// ---- authored numbers -------------------------------------------------------------------------

struct WeaponData {
    // Set once the weapon's record has passed its checks. ParseData uses it both to refuse a
    // second record for the same weapon and to find weapons that have none.
    bool known = false;
    WeaponKind kind = WeaponKind::Sword;
    float meleeDistance = 4.0f, fpsRange = 60.0f;
    // BuildWeapon copies these four to the weapon's record. BuildCharacter then hands the first
    // weapon's values to the kicked holder, so the character starts with the kick of the weapon it
    // holds.
    float kickback = -0.05f, verticalKickback = 0.02f, meleeKickback = -0.05f, meleeVerticalKickback = 0.02f;
    float attack = 0.5f;   // length of the strike or shot clip
    float hit = 0.25f;     // melee: the hit frame
    float release = 0.0f;  // ranged: the moment the missile leaves
    float reload = 0.0f;   // ranged: length of the reload clip
};

// One missile as its template builds it. The name has to be one that MissileOf returns for a
// weapon to find the record; size is the full trigger box, and its z is also the length of an
// arrow or bolt model.
struct MissileData {
    std::string name, look;
    int32_t damage = 50;
    float mass = 1.0f;
    Vec3 size{0.06f, 0.06f, 0.8f};
};

// Everything read from the data file. Capsule and eye heights are measured up from the feet, while
// pivotHeight says how far the character's origin lies above them; the builders subtract it to get
// local positions. The weapons array is indexed by the Hands value and has a slot for each of
// them.
struct FpsData {
    float capsuleRadius = 0.45f, capsuleHeight = 2.0f, stepOffset = 0.4f, pivotHeight = 2.5f, eyeHeight = 1.85f;
    float fieldOfView = 60.0f, farPlane = 700.0f, zeroingDistance = 30.0f;
    float speedInfantry = 1.25f, speedHeavy = 1.1f, speedSiege = 0.6f;
    float zoomInfantry = 30.0f, zoomArcher = 35.0f, zoomOfficer = 15.0f, zoomSiege = 25.0f;
    std::array<WeaponData, looks::kHandsCount> weapons;
    std::vector<MissileData> missiles;
};

// Decides which weapons need release and reload times, which one supplies the character's missile,
// and where the aiming marker sits. The drum and the spyglass are neither ranged nor melee, so
// they need neither a hit frame nor a release.
bool IsRanged(Hands h) {
    return h == Hands::Bow || h == Hands::Crossbow || h == Hands::Sling || h == Hands::Scorpio || h == Hands::Onager;
}
bool IsMelee(Hands h) {
    return h == Hands::Gladius || h == Hands::Axe || h == Hands::LongSword || h == Hands::GreatAxe || h == Hands::Spear;
}

// Exact, case-sensitive lookup of a kind's name. On an unknown name it returns false and leaves
// out as it was, so the caller has to report the error itself.
bool WeaponKindFromName(const std::string& name, WeaponKind& out) {
    static const std::pair<const char*, WeaponKind> kinds[] = {
        {"None", WeaponKind::None},         {"Rifle", WeaponKind::Rifle},       {"Sword", WeaponKind::Sword},
        {"Pistol", WeaponKind::Pistol},     {"Monoculare", WeaponKind::Monoculare}, {"Spontoon", WeaponKind::Spontoon},
        {"Drum", WeaponKind::Drum},         {"Cannon", WeaponKind::Cannon},
    };
    for (const auto& [n, k] : kinds)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

// Reads and checks the whole document, stopping at the first record that fails. Values go straight
// into d as they are read, so after a failure d may be partly filled; a caller that must keep its
// old data has to parse into a spare copy, as ParseDataText does.
vx::Status ParseData(const vx::JsonDocument& doc, FpsData& d) {
    vx::JsonRecord root(doc, "");
    root.OnlyFields({"comment", "character", "speeds", "zoom", "weapons", "missiles"});
    vx::JsonRecord body = root.Child("character");
    body.Float("capsule_radius", d.capsuleRadius);
    body.Float("capsule_height", d.capsuleHeight);
    body.Float("step_offset", d.stepOffset);
    body.Float("pivot_height", d.pivotHeight);
    body.Float("eye_height", d.eyeHeight);
    body.Float("field_of_view", d.fieldOfView);
    body.Float("far_plane", d.farPlane);
    body.Float("zeroing_distance", d.zeroingDistance);
    body.OnlyFields({"capsule_radius", "capsule_height", "step_offset", "pivot_height", "eye_height", "field_of_view",
                     "far_plane", "zeroing_distance"});
    // A capsule is two half spheres with a cylinder between them, so its height cannot be less
    // than twice the radius. The starting values pass: 2.0 against 2 * 0.45 = 0.9. Each check asks
    // ok() first, so an earlier reading error is the one reported.
    if (body.ok() && (d.capsuleRadius <= 0.0f || d.capsuleHeight < 2.0f * d.capsuleRadius))
        body.Fail("capsule_height", "must be at least twice capsule_radius, both above 0");
    // ZeroingAngle takes the arc tangent of drop over this distance and divides it by the launch
    // speed to get a flight time, so zero or less would give no usable angle.
    if (body.ok() && d.zeroingDistance <= 0.0f) body.Fail("zeroing_distance", "must be above 0");
    if (body.ok() && (d.eyeHeight <= 0.0f || d.eyeHeight > d.capsuleHeight))
        body.Fail("eye_height", "must lie within the capsule's height");
    vx::JsonRecord speeds = root.Child("speeds");
    speeds.Float("infantry", d.speedInfantry);
    speeds.Float("heavy", d.speedHeavy);
    speeds.Float("siege", d.speedSiege);
    speeds.OnlyFields({"infantry", "heavy", "siege"});
    vx::JsonRecord zoom = root.Child("zoom");
    zoom.Float("infantry", d.zoomInfantry);
    zoom.Float("archer", d.zoomArcher);
    zoom.Float("officer", d.zoomOfficer);
    zoom.Float("siege", d.zoomSiege);
    zoom.OnlyFields({"infantry", "archer", "officer", "siege"});
    // The four records collect their own errors, so each is asked here before the lists are read.
    // The order decides which error is reported when several records are wrong.
    for (const vx::JsonRecord* r : {&root, &body, &speeds, &zoom})
        if (!r->ok()) return r->status();

    std::vector<vx::JsonRecord> weapons;
    root.Records("weapons", weapons);
    if (!root.ok()) return root.status();
    for (vx::JsonRecord& w : weapons) {
        std::string handsName, kindName;
        w.String("hands", handsName);
        Hands hands = Hands::Gladius;
        if (w.ok() && !looks::HandsFromName(handsName, hands))
            w.Fail("hands", "unknown weapon \"" + handsName + "\"");
        if (!w.ok()) return w.status();
        // The Hands value is the index, so the order of records in the file does not matter.
        WeaponData& data = d.weapons[static_cast<size_t>(hands)];
        // A duplicate is refused instead of overwriting the first record. The failure stays on w
        // and is returned by the check at the end of the loop body; the range checks in between
        // are skipped because they ask ok() first.
        if (data.known) w.Fail("hands", "\"" + handsName + "\" is given twice");
        w.String("kind", kindName);
        if (w.ok() && !WeaponKindFromName(kindName, data.kind))
            w.Fail("kind", "unknown weapon kind \"" + kindName + "\" (None, Rifle, Sword, Pistol, Monoculare, Spontoon, Drum, Cannon)");
        w.Float("melee_distance", data.meleeDistance);
        w.Float("fps_range", data.fpsRange);
        w.Float("kickback", data.kickback);
        w.Float("vertical_kickback", data.verticalKickback);
        w.Float("melee_kickback", data.meleeKickback);
        w.Float("melee_vertical_kickback", data.meleeVerticalKickback);
        w.Float("attack", data.attack);
        // The hit frame is read for melee weapons only, and release and reload for ranged ones
        // only. Other weapons keep the starting values of WeaponData, which their clips do not
        // use.
        if (IsMelee(hands)) w.Float("hit", data.hit);
        if (IsRanged(hands)) {
            w.Float("release", data.release);
            w.Float("reload", data.reload);
        }
        w.OnlyFields({"hands", "kind", "melee_distance", "fps_range", "kickback", "vertical_kickback", "melee_kickback",
                      "melee_vertical_kickback", "attack", "hit", "release", "reload"});
        if (w.ok() && data.attack <= 0.0f) w.Fail("attack", "must be above 0 seconds");
        // The strike needs time before the hit for the wind-up and after it for the return. With
        // an attack of 0.5 s, a hit at 0.25 passes, while 0 or 0.5 is refused. The same rule holds
        // for the release of a missile below.
        if (w.ok() && IsMelee(hands) && (data.hit <= 0.0f || data.hit >= data.attack))
            w.Fail("hit", "must lie within the attack's length");
        if (w.ok() && IsRanged(hands) && (data.release <= 0.0f || data.release >= data.attack))
            w.Fail("release", "must lie within the attack's length");
        // ReloadClip and the string's Load clip both take their length from this value, and their
        // keys are fractions of it; at zero all of them would fall on the same moment.
        if (w.ok() && IsRanged(hands) && data.reload <= 0.0f) w.Fail("reload", "must be above 0 seconds");
        if (!w.ok()) return w.status();
        data.known = true;
    }
    // Every weapon must have a record, even one that no unit carries. After a successful parse the
    // builders can therefore index the array with any Hands value without asking whether it was
    // filled.
    for (int i = 0; i < looks::kHandsCount; ++i)
        if (!d.weapons[static_cast<size_t>(i)].known)
            return vx::Status::Fail(doc.Where("/weapons") + ": field \"weapons\": no record for \"" +
                                    looks::HandsName(static_cast<Hands>(i)) + "\"");

    std::vector<vx::JsonRecord> missiles;
    root.Records("missiles", missiles);
    if (!root.ok()) return root.status();
    for (vx::JsonRecord& m : missiles) {
        MissileData data;
        // Left unset on purpose of the reader: it is copied to data.size only when Floats reports
        // that it got all three numbers, otherwise the starting size stays.
        float size[3];
        m.String("name", data.name);
        m.String("look", data.look);
        m.Int("damage", data.damage);
        m.Float("mass", data.mass);
        if (m.Floats("size", size, 3)) data.size = {size[0], size[1], size[2]};
        m.OnlyFields({"name", "look", "damage", "mass", "size"});
        // The look picks the model in BuildMissile, which treats everything other than arrow and
        // bolt as a round stone. Unknown words are stopped here, so a misspelt arrow cannot turn
        // into a sphere.
        if (m.ok() && data.look != "arrow" && data.look != "bolt" && data.look != "stone" && data.look != "boulder")
            m.Fail("look", "unknown look \"" + data.look + "\" (arrow, bolt, stone or boulder)");
        // ZeroingAngle divides the launch push by the mass, so zero has to be refused here.
        if (m.ok() && data.mass <= 0.0f) m.Fail("mass", "must be above 0");
        if (!m.ok()) return m.status();
        d.missiles.push_back(data);
    }
    return vx::Status::Ok();
}

// Parses into a local copy and moves it to out only when everything passed, so out keeps its old
// contents on any error. The file name is handed to the parser along with the text.
vx::Status ParseDataText(std::string_view text, const std::string& fileName, FpsData& out) {
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Parse(text, fileName, doc); !st) return st;
    FpsData d;
    if (vx::Status st = ParseData(doc, d); !st) return st;
    out = std::move(d);
    return vx::Status::Ok();
}

// The one shared set of data, created with its starting values on first use and filled by
// RegisterFpsTemplates. The builders and the cached controllers read it directly, so changing it
// later would not alter controllers that have already been made.
FpsData& Data() {
    static FpsData d;
    return d;
}

// The layer numbers for the character's body and for its hands. Cameras, collision rules and
// builders all take them from here, which keeps the masks and the objects' layers in step.
FpsLayers& LayersStore() {
    static FpsLayers l{12, 13};
    return l;
}

// The missile a weapon looses.
const char* MissileOf(Hands h) {
    // The names must match missile records in the data file, since FindMissile and the template
    // lookup both go by name. Weapons that shoot nothing fall to the arrow, so a swordsman's
    // character also gets a valid template name and a zeroing angle.
    switch (h) {
        case Hands::Bow: return "FpsArrow";
        case Hands::Crossbow: return "FpsBolt";
        case Hands::Sling: return "FpsSlingStone";
        case Hands::Scorpio: return "FpsScorpioBolt";
        case Hands::Onager: return "FpsBoulder";
        default: return "FpsArrow";
    }
}

// ---- poses and clips --------------------------------------------------------------------------

// A part's place in the weapon's frame (the eye's, give or take the weapon's lag).
struct Pose {
    Vec3 pos{0.0f};
    Vec3 euler{0.0f};
};

// Also the length of the lever on which an arm turns: the arm object's origin is the elbow, and
// turning it swings the fist around that point. Fist goes the other way: with no rotation, a fist
// at z 0.5 puts the elbow at z 0.18.
constexpr float kFistReach = 0.32f;  // elbow to fist along an arm's +Z

// The pose of an arm whose fist is at `fist`, the forearm turned by `euler`.
Pose Fist(Vec3 fist, Vec3 euler) { return {fist - vx::Euler(euler) * Vec3(0.0f, 0.0f, kFistReach), euler}; }

// One moment of a part's movement. The pose is absolute in the parent's frame, not a shift from
// rest; Moves converts shifts into this form.
struct Key {
    float t;
    Pose pose;
};
// The keys of one part. The path is relative to the weapon's root object, where the Animator sits,
// with a slash between parent and child, as in "Onager/ThrowArm".
struct Track {
    std::string path;
    std::vector<Key> keys;
};
// A named call at a moment of a clip. FpsGunAnimations is put on the same object as the Animator
// to take part in these, so the names form a contract between the clips and that component.
struct Event {
    float t;
    const char* op;
};

// The moving parts of one weapon with their rest poses; the clips move these.
struct Rig {
    // Holds the parts that a clip gives keys to. Strings, the missile in the hand and other
    // attached pieces are not listed; they ride along with their parent or have an animator of
    // their own.
    std::vector<std::pair<std::string, Pose>> parts;
    Pose Rest(const std::string& path) const {
        for (const auto& [p, pose] : parts)
            if (p == path) return pose;
        // An unknown path gives a zero pose, not an error, so a misspelt name in a clip would put
        // the part at the weapon's origin.
        return {};
    }
};

// A clip over the rig: explicitly keyed parts follow their keys, every other part holds its
// rest pose shifted by `offset(t)` (a sway, a bob, the draw from below).
vx::AnimationClipPtr MakeClip(const char* name, float length, bool loop, const Rig& rig, const std::vector<Track>& tracks,
                              const std::vector<Event>& events,
                              const std::vector<std::pair<float, Pose>>& offsets = {{0.0f, {}}}) {
    auto clip = std::make_shared<vx::AnimationClip>(name, length, loop);
    for (const auto& [path, rest] : rig.parts) {
        const Track* keyed = nullptr;
        // The loop runs to the end, so if two tracks name the same part the later one wins. A part
        // found here ignores the offsets altogether.
        for (const Track& t : tracks) keyed = t.path == path ? &t : keyed;
        if (keyed) {
            for (const Key& k : keyed->keys) {
                clip->AddPositionKey(path, k.t, k.pose.pos);
                clip->AddEulerKey(path, k.t, k.pose.euler);
            }
            continue;
        }
        // A part carried by another moving part goes along with it and keeps its own pose.
        if (path.find('/') != std::string::npos) {
            // One key at the start is enough to hold it at rest. Adding the offset here as well
            // would count it twice, because the parent has already been moved: the onager's arm
            // would sink 0.64 instead of 0.32 at the start of the draw.
            clip->AddPositionKey(path, 0.0f, rest.pos);
            clip->AddEulerKey(path, 0.0f, rest.euler);
            continue;
        }
        // Each offset is added to the part's own rest pose, so all unkeyed top-level parts shift
        // by the same amount at the same times and the weapon keeps its shape in the hands. The
        // default single zero offset simply holds them at rest.
        for (const auto& [t, off] : offsets) {
            clip->AddPositionKey(path, t, rest.pos + off.pos);
            clip->AddEulerKey(path, t, rest.euler + off.euler);
        }
    }
    for (const Event& e : events) clip->AddEvent(e.t, e.op);
    return clip;
}

// Keys of one part relative to its rest pose.
Track Moves(const Rig& rig, const std::string& path, std::vector<std::pair<float, Pose>> deltas) {
    Track t{path, {}};
    const Pose rest = rig.Rest(path);
    // Angles are added component by component, not combined as rotations. The axe arm rests at -25
    // degrees about x, so a shift of 55 at the hit gives a key of 30. The position moves the
    // elbow; the fist goes further because the arm turns as well.
    for (const auto& [time, d] : deltas) t.keys.push_back({time, {rest.pos + d.pos, rest.euler + d.euler}});
    return t;
}

// Keys of one part at absolute poses.
Track Poses(const std::string& path, std::vector<Key> keys) { return {path, std::move(keys)}; }

// The rest poses of each weapon's parts.
Rig RigOf(Hands h) {
    // All poses are in the eye's frame: x to the right, y up, z forward, in angles of degrees.
    // BuildWeapon places the objects with these same values, so the first frame of a clip that
    // starts at rest matches what was built.
    Rig r;
    auto add = [&r](const char* path, Pose p) { r.parts.emplace_back(path, p); };
    // Shared by the gladius, the long sword, the axe and the spear, so the shield stays in the
    // same place whichever of them is drawn.
    const Pose shieldArm = Fist({-0.4f, -0.3f, 0.52f}, {-14.0f, 16.0f, 0.0f});
    switch (h) {
        case Hands::Gladius:
        case Hands::LongSword:
            add("ArmR", Fist({0.25f, -0.25f, 0.55f}, {-22.0f, -14.0f, 6.0f}));
            add("ArmL", shieldArm);
            break;
        case Hands::Axe:
            add("ArmR", Fist({0.26f, -0.25f, 0.52f}, {-25.0f, -12.0f, 8.0f}));
            add("ArmL", shieldArm);
            break;
        case Hands::GreatAxe:
            add("ArmR", Fist({0.3f, -0.36f, 0.62f}, {-16.0f, -14.0f, 14.0f}));
            add("ArmL", Fist({-0.26f, -0.32f, 0.5f}, {-20.0f, 14.0f, 0.0f}));
            break;
        case Hands::Spear:
            add("ArmR", Fist({0.22f, -0.22f, 0.42f}, {-4.0f, -8.0f, 0.0f}));
            add("ArmL", shieldArm);
            break;
        case Hands::Bow:
            // The bow's origin and the left fist are given the same point and the same roll, which
            // keeps the grip inside the hand. Moving one means moving the other.
            add("Bow", {{-0.16f, -0.08f, 0.7f}, {0.0f, 0.0f, -12.0f}});
            add("ArmL", Fist({-0.16f, -0.08f, 0.7f}, {-38.0f, 14.0f, -12.0f}));
            add("ArmR", Fist({0.3f, -0.3f, 0.45f}, {-10.0f, -40.0f, 0.0f}));
            add("ArrowInBow", {{-0.13f, -0.015f, 0.93f}, {0.0f, 0.0f, 0.0f}});
            break;
        case Hands::Crossbow:
            add("Crossbow", {{0.08f, -0.2f, 0.36f}, {-2.0f, -3.0f, 0.0f}});
            add("ArmR", Fist({0.08f, -0.29f, 0.36f}, {-15.0f, -10.0f, 0.0f}));
            add("ArmL", Fist({-0.02f, -0.26f, 0.72f}, {-30.0f, 22.0f, 0.0f}));
            add("ArrowInBow", {{0.08f, -0.138f, 0.55f}, {0.0f, 0.0f, 0.0f}});
            break;
        case Hands::Sling:
            add("ArmR", Fist({0.26f, -0.12f, 0.58f}, {-55.0f, -12.0f, 0.0f}));
            add("ArmL", Fist({-0.22f, -0.26f, 0.46f}, {-25.0f, 15.0f, 0.0f}));
            break;
        case Hands::Spyglass:
            add("Spyglass", {{-0.2f, -0.22f, 0.3f}, {-10.0f, 8.0f, 0.0f}});
            add("ArmL", Fist({-0.19f, -0.25f, 0.52f}, {-25.0f, 10.0f, 0.0f}));
            add("ArmR", Fist({0.28f, -0.28f, 0.38f}, {-20.0f, -10.0f, 0.0f}));
            break;
        case Hands::Drum:
            add("Drum", {{-0.1f, -0.4f, 0.62f}, {28.0f, 0.0f, 0.0f}});
            add("ArmL", Fist({-0.34f, -0.3f, 0.6f}, {-10.0f, 30.0f, 0.0f}));
            add("ArmR", Fist({0.18f, -0.2f, 0.56f}, {22.0f, -22.0f, 0.0f}));
            break;
        case Hands::Scorpio:
            add("Scorpio", {{0.0f, -0.62f, 0.95f}, {0.0f, 0.0f, 0.0f}});
            add("ArmR", Fist({0.3f, -0.42f, 0.5f}, {-20.0f, -10.0f, 0.0f}));
            add("ArmL", Fist({-0.3f, -0.42f, 0.5f}, {-20.0f, 10.0f, 0.0f}));
            add("ArrowInBow", {{0.0f, -0.53f, 1.35f}, {0.0f, 0.0f, 0.0f}});
            break;
        case Hands::Onager:
            add("Onager", {{0.0f, -1.05f, 1.9f}, {0.0f, 0.0f, 0.0f}});
            // Child of the frame, so its position is relative to the onager. The -78 degrees are
            // the cocked position that the shot starts from and the reload returns to.
            add("Onager/ThrowArm", {{0.0f, 0.0f, 0.0f}, {-78.0f, 0.0f, 0.0f}});
            add("ArmR", Fist({0.3f, -0.38f, 0.5f}, {-20.0f, -10.0f, 0.0f}));
            add("ArmL", Fist({-0.3f, -0.38f, 0.5f}, {-20.0f, 10.0f, 0.0f}));
            break;
    }
    return r;
}

// The draw of a weapon change: everything comes up from below.
vx::AnimationClipPtr StartUpClip(const Rig& rig) {
    // The offsets start low and tilted, are nearly home at 0.6 of the length (0.27 s) and reach
    // rest at 0.45 s. The event sits on the last moment, so the end of the draw is announced only
    // when the hands have arrived.
    constexpr float kLength = 0.45f;
    return MakeClip("StartUp", kLength, false, rig, {}, {{kLength, "StopStartUpAnimation"}},
                    {{0.0f, {{0.0f, -0.32f, -0.05f}, {35.0f, 0.0f, 0.0f}}},
                     {kLength * 0.6f, {{0.0f, -0.04f, 0.0f}, {4.0f, 0.0f, 0.0f}}},
                     {kLength, {}}});
}

// Standing still: a slow breathing sway.
vx::AnimationClipPtr IdleClip(const Rig& rig) {
    // The first and last offsets are both zero, so the loop closes without a jump; the sway is
    // furthest out halfway, at 1.2 s.
    return MakeClip("Idle", 2.4f, true, rig, {}, {},
                    {{0.0f, {}}, {1.2f, {{0.004f, -0.009f, 0.0f}, {1.2f, 0.0f, 0.6f}}}, {2.4f, {}}});
}

// Walking: the hands bob with the steps.
vx::AnimationClipPtr WalkClip(const Rig& rig) {
    // One loop holds two steps of 0.3 s. The hands dip by 0.024 on both, while the sideways shift
    // and the roll change sign, giving a swing from side to side. It starts and ends at rest so
    // that the loop has no seam.
    return MakeClip("Walk", 0.6f, true, rig, {}, {},
                    {{0.0f, {}},
                     {0.15f, {{0.012f, -0.024f, 0.0f}, {1.5f, 0.0f, 1.5f}}},
                     {0.3f, {}},
                     {0.45f, {{-0.012f, -0.024f, 0.0f}, {1.5f, 0.0f, -1.5f}}},
                     {0.6f, {}}});
}

// The strike, the shot or the beat of each weapon.
vx::AnimationClipPtr AttackClip(Hands h, const Rig& rig, const WeaponData& w) {
    // The cases place their keys around the hit or release time, so the blow or shot in the data
    // file can be retimed without touching the poses. Sounds, damage and kick are events at those
    // same times and move with them.
    const float L = w.attack;
    switch (h) {
        case Hands::Gladius: {  // a thrust from behind the shield
            // With a hit at 0.25 s and a length of 0.5 s, the arm is pulled back until 0.1375 s,
            // the whoosh comes at 0.15, the thrust is fully out at 0.25 together with damage and
            // kick, and the arm is back at rest at 0.5.
            const float hit = w.hit;
            return MakeClip("Attack", L, false, rig,
                            {Moves(rig, "ArmR", {{0.0f, {}},
                                                 {hit * 0.55f, {{0.05f, 0.05f, -0.12f}, {-12.0f, 10.0f, 20.0f}}},
                                                 {hit, {{-0.16f, 0.1f, 0.3f}, {28.0f, 12.0f, -10.0f}}},
                                                 {hit + 0.08f, {{-0.14f, 0.09f, 0.26f}, {24.0f, 10.0f, -8.0f}}},
                                                 {L, {}}}),
                             Moves(rig, "ArmL", {{0.0f, {}}, {hit, {{-0.04f, 0.0f, -0.03f}, {0.0f, -6.0f, 0.0f}}}, {L, {}}})},
                            {{hit * 0.6f, "WhooshSoundFps"}, {hit, "TakeFPSdamageAnimKey"}, {hit, "KickMelee"}});
        }
        case Hands::Axe:
        case Hands::LongSword:
        case Hands::GreatAxe: {  // a chop from above the shoulder
            const float hit = w.hit;
            // Scales only the swing about x: the great axe winds up to -54 degrees instead of -45
            // and comes down to 66 and then 72 instead of 55 and 60.
            const float heavy = h == Hands::GreatAxe ? 1.2f : 1.0f;
            return MakeClip("Attack", L, false, rig,
                            {Moves(rig, "ArmR", {{0.0f, {}},
                                                 {hit * 0.5f, {{0.04f, 0.16f, -0.08f}, {-45.0f * heavy, 5.0f, 25.0f}}},
                                                 {hit, {{-0.2f, -0.02f, 0.22f}, {55.0f * heavy, 15.0f, -35.0f}}},
                                                 {hit + 0.1f, {{-0.22f, -0.08f, 0.18f}, {60.0f * heavy, 15.0f, -40.0f}}},
                                                 {L, {}}}),
                             Moves(rig, "ArmL", {{0.0f, {}}, {hit, {{-0.05f, -0.02f, 0.0f}, {5.0f, -8.0f, 0.0f}}}, {L, {}}})},
                            {{hit * 0.55f, "WhooshSoundFps"}, {hit, "TakeFPSdamageAnimKey"}, {hit, "KickMelee"}});
        }
        case Hands::Spear: {  // a long thrust
            // Reaches further than the gladius, 0.42 forward at the hit against 0.3, with hardly
            // any turn of the arm, so the shaft stays on the line of the thrust.
            const float hit = w.hit;
            return MakeClip("Attack", L, false, rig,
                            {Moves(rig, "ArmR", {{0.0f, {}},
                                                 {hit * 0.5f, {{0.02f, 0.02f, -0.16f}, {-3.0f, 2.0f, 0.0f}}},
                                                 {hit, {{-0.06f, 0.04f, 0.42f}, {2.0f, 4.0f, 0.0f}}},
                                                 {hit + 0.1f, {{-0.05f, 0.03f, 0.36f}, {2.0f, 4.0f, 0.0f}}},
                                                 {L, {}}}),
                             Moves(rig, "ArmL", {{0.0f, {}}, {hit, {{-0.03f, 0.0f, -0.04f}, {0.0f, -5.0f, 0.0f}}}, {L, {}}})},
                            {{hit * 0.6f, "WhooshSoundFps"}, {hit, "TakeFPSdamageAnimKey"}, {hit, "KickMelee"}});
        }
        case Hands::Bow: {  // nock, draw to the cheek, loose
            // The string is held drawn for the last 0.05 s before the release. With a release at
            // 0.8 s the nock is at 0.2, the full draw at 0.75 and the shot at 0.8.
            const float nock = 0.2f, drawn = w.release - 0.05f, rel = w.release;
            const Pose arrow = rig.Rest("ArrowInBow");
            // The arrow goes back 0.31, exactly as far as the right fist does between the nock and
            // the full draw (z 0.53 to 0.22), so the fingers stay on the nock. Change both
            // together.
            const Pose arrowDrawn{arrow.pos + Vec3(0.0f, 0.0f, -0.31f), arrow.euler};
            // The last key of the right arm is not the rest pose but the first pose of the bow's
            // Reload clip, so the hand carries straight on into fetching the next arrow. Bow and
            // left arm have no track and hold still during the shot.
            return MakeClip("Attack", L, false, rig,
                            {Poses("ArmR", {{0.0f, rig.Rest("ArmR")},
                                            {nock, Fist({-0.11f, -0.04f, 0.53f}, {-10.0f, -20.0f, 0.0f})},
                                            {drawn, Fist({-0.1f, -0.05f, 0.22f}, {0.0f, -60.0f, 0.0f})},
                                            {rel, Fist({-0.1f, -0.05f, 0.22f}, {0.0f, -60.0f, 0.0f})},
                                            {rel + 0.08f, Fist({0.02f, -0.05f, 0.02f}, {5.0f, -70.0f, 0.0f})},
                                            {L, Fist({0.18f, -0.24f, 0.22f}, {-10.0f, -40.0f, 0.0f})}}),
                             Poses("ArrowInBow", {{0.0f, arrow}, {nock, arrow}, {drawn, arrowDrawn}, {rel, arrowDrawn}, {L, arrow}})},
                            {{nock, "ActivateArrowInBow"}, {nock, "LoadFireArm"}, {nock, "DrawArrowSound"},
                             {rel, "FireFirearm"}, {rel, "ReleaseArrowSound"}, {rel, "DeactivateArrows"}, {rel, "KickShot"}});
        }
        case Hands::Crossbow:
        case Hands::Scorpio: {  // the trigger: the string snaps forward, the bolt leaves
            // The part's name is both the object's name in BuildWeapon and the path in the rig.
            // Only the body recoils; the string runs on the body's own animator, started by the
            // events.
            const char* body = h == Hands::Crossbow ? "Crossbow" : "Scorpio";
            const float rel = w.release;
            return MakeClip("Attack", L, false, rig,
                            {Moves(rig, body, {{0.0f, {}}, {rel + 0.04f, {{0.0f, 0.02f, -0.05f}, {-4.0f, 0.0f, 0.0f}}}, {L, {}}})},
                            {{rel, "FireFirearm"}, {rel, "ReleaseArrowSound"}, {rel, "DeactivateArrows"}, {rel, "KickShot"}});
        }
        case Hands::Sling: {  // two whirls over the head, then the cast
            const float rel = w.release;
            // The first key is the rest pose, so the whirl starts from wherever Idle holds the
            // hand.
            std::vector<Key> whirl{{0.0f, rig.Rest("ArmR")}};
            const Pose up = Fist({0.2f, 0.0f, 0.45f}, {-60.0f, -10.0f, 0.0f});
            for (int i = 1; i <= 6; ++i) {
                Pose p = up;
                // Six steps of 120 degrees make two full turns by the release. With a release at
                // 0.6 s there is a key every 0.1 s, at 120, 240 and so on up to 720.
                p.euler.z += float(i) * 120.0f;
                whirl.push_back({rel * float(i) / 6.0f, p});
            }
            whirl.push_back({rel + 0.08f, Fist({0.12f, -0.04f, 0.62f}, {-20.0f, -6.0f, 720.0f})});
            // The end is the rest pose with 720 degrees added, which looks the same as 0. Keeping
            // the count there means the angles never run backwards; a return to 0 would ask for
            // two turns the other way during the follow-through.
            whirl.push_back({L, Pose{rig.Rest("ArmR").pos, rig.Rest("ArmR").euler + Vec3(0.0f, 0.0f, 720.0f)}});
            // The sling has no Firearm component, so its missile is sent off by ShootArrow and not
            // by FireFirearm. The onager below does the same.
            return MakeClip("Attack", L, false, rig, {Poses("ArmR", whirl)},
                            {{rel * 0.4f, "WhooshSoundFps"}, {rel * 0.8f, "WhooshSoundFps"}, {rel, "ShootArrow"},
                             {rel, "ActivateArrowInBow"}, {rel, "ReleaseArrowSound"}, {rel, "KickShot"}});
        }
        case Hands::Onager: {  // the arm flies up against the stop beam
            const float rel = w.release;
            const Pose cocked = rig.Rest("Onager/ThrowArm");
            // The arm flies from -78 to 8 degrees at the release, springs back to 2 and settles at
            // 4. The reload starts from that 4, so the two clips join without a jump.
            return MakeClip("Attack", L, false, rig,
                            {Poses("Onager/ThrowArm", {{0.0f, cocked},
                                                       {rel, {cocked.pos, {8.0f, 0.0f, 0.0f}}},
                                                       {rel + 0.08f, {cocked.pos, {2.0f, 0.0f, 0.0f}}},
                                                       {L, {cocked.pos, {4.0f, 0.0f, 0.0f}}}})},
                            {{rel * 0.5f, "WhooshSoundFps"}, {rel, "ShootArrow"}, {rel, "ActivateArrowInBow"},
                             {rel, "ReleaseArrowSound"}, {rel, "KickShot"}});
        }
        case Hands::Drum: {  // one beat
            return MakeClip("Attack", L, false, rig,
                            {Moves(rig, "ArmR", {{0.0f, {}}, {L * 0.4f, {{0.0f, -0.05f, 0.02f}, {30.0f, 0.0f, 0.0f}}}, {L, {}}})},
                            {});
        }
        case Hands::Spyglass:
            break;
    }
    // The spyglass has no strike. HandsController takes the null clip to mean that no Attack state
    // is made at all.
    return nullptr;
}

// What follows a shot: a fresh arrow, stone or bolt.
vx::AnimationClipPtr ReloadClip(Hands h, const Rig& rig, const WeaponData& w) {
    // Keys and events are fractions of the reload time, so a slower weapon in the data stretches
    // the whole movement evenly.
    const float L = w.reload;
    switch (h) {
        case Hands::Bow:
            // Starts at the pose where the shot ended, dips out of view to fetch the arrow, and
            // ends at rest. The new arrow is switched on at half the time, just after the lowest
            // point at 0.45.
            return MakeClip("Reload", L, false, rig,
                            {Poses("ArmR", {{0.0f, Fist({0.18f, -0.24f, 0.22f}, {-10.0f, -40.0f, 0.0f})},
                                            {L * 0.45f, Fist({0.36f, -0.5f, 0.05f}, {20.0f, -40.0f, 0.0f})},
                                            {L, rig.Rest("ArmR")}})},
                            {{L * 0.5f, "ActivateArrowInHand"}});
        case Hands::Sling:
            return MakeClip("Reload", L, false, rig,
                            {Moves(rig, "ArmR", {{0.0f, {}}, {L * 0.45f, {{0.06f, -0.3f, -0.1f}, {30.0f, 0.0f, 0.0f}}}, {L, {}}})},
                            {{L * 0.5f, "ActivateArrowInHand"}});
        case Hands::Crossbow:
        case Hands::Scorpio: {  // the string is wound back and a bolt laid on
            const char* body = h == Hands::Crossbow ? "Crossbow" : "Scorpio";
            const float tilt = h == Hands::Crossbow ? 28.0f : 6.0f;
            std::vector<std::pair<float, Pose>> crank{{0.0f, {}}};
            // Odd keys push the left hand up, back and round, even keys bring it home, giving
            // three turns of the crank in 0.85 of the time. For a reload of 3 s the keys are 0.425
            // s apart and the last one falls at 2.55 s.
            for (int i = 1; i <= 6; ++i)
                crank.push_back({L * 0.85f * float(i) / 6.0f, {{0.0f, (i % 2) ? 0.05f : 0.0f, (i % 2) ? -0.04f : 0.0f},
                                                               {(i % 2) ? 18.0f : 0.0f, 0.0f, 0.0f}}});
            crank.push_back({L, {}});
            // The winding starts at 0.1 of the time, and FirearmController makes the string's Load
            // clip 0.7 of the reload long, so the string is back at about 0.8. The bolt appears at
            // 0.85, after that. Changing one of these numbers means checking the others.
            return MakeClip("Reload", L, false, rig,
                            {Moves(rig, body, {{0.0f, {}}, {L * 0.2f, {{0.0f, -0.06f, 0.0f}, {tilt, 0.0f, 0.0f}}},
                                               {L * 0.8f, {{0.0f, -0.06f, 0.0f}, {tilt, 0.0f, 0.0f}}}, {L, {}}}),
                             Moves(rig, "ArmL", crank)},
                            {{L * 0.1f, "LoadFireArm"}, {L * 0.1f, "DrawArrowSound"}, {L * 0.85f, "ActivateArrowInBow"}});
        }
        case Hands::Onager: {  // the arm is wound down again and a boulder laid in the cup
            const Pose cocked = rig.Rest("Onager/ThrowArm");
            std::vector<std::pair<float, Pose>> crank{{0.0f, {}}};
            // Eight keys over 0.9 of the time make four strokes, and both arms share them. The
            // throwing arm reaches its cocked position at the same 0.9, so the boulder, switched
            // on at 0.92, is laid into an arm that no longer moves.
            for (int i = 1; i <= 8; ++i)
                crank.push_back({L * 0.9f * float(i) / 8.0f, {{0.0f, (i % 2) ? 0.06f : 0.0f, 0.0f}, {(i % 2) ? 25.0f : 0.0f, 0.0f, 0.0f}}});
            crank.push_back({L, {}});
            return MakeClip("Reload", L, false, rig,
                            {Poses("Onager/ThrowArm", {{0.0f, {cocked.pos, {4.0f, 0.0f, 0.0f}}}, {L * 0.9f, cocked}, {L, cocked}}),
                             Moves(rig, "ArmR", crank), Moves(rig, "ArmL", crank)},
                            {{L * 0.05f, "DrawArrowSound"}, {L * 0.92f, "ActivateArrowInHand"}});
        }
        default:
            // A weapon without a reload goes from its strike straight back to Idle.
            return nullptr;
    }
}

// The officer's spyglass raised to the eye (and held there).
vx::AnimationClipPtr AimClip(const Rig& rig) {
    // Does not loop, so the last key, with the glass almost on the eye's axis, is held until the
    // aiming flag is dropped. The left fist follows the glass; the right arm has no track and
    // keeps its rest pose.
    return MakeClip("Aim", 0.4f, false, rig,
                    {Poses("Spyglass", {{0.0f, rig.Rest("Spyglass")}, {0.4f, {{0.0f, -0.004f, 0.012f}, {0.0f, 0.0f, 0.0f}}}}),
                     Poses("ArmL", {{0.0f, rig.Rest("ArmL")}, {0.4f, Fist({0.0f, -0.06f, 0.2f}, {-50.0f, 0.0f, 0.0f})}})},
                    {});
}

// The drummer's beat, over and over.
vx::AnimationClipPtr DrummingClip(const Rig& rig) {
    // The right hand strikes at 0.16 s, presses on until 0.21 and is back up at 0.42, where the
    // loop starts again from the same pose. The left hand barely moves.
    return MakeClip("Drumming", 0.42f, true, rig,
                    {Moves(rig, "ArmR", {{0.0f, {}}, {0.16f, {{0.0f, -0.06f, 0.02f}, {32.0f, 0.0f, 0.0f}}},
                                         {0.21f, {{0.0f, -0.07f, 0.02f}, {36.0f, 0.0f, 0.0f}}}, {0.42f, {}}}),
                     Moves(rig, "ArmL", {{0.0f, {}}, {0.21f, {{0.0f, -0.01f, 0.0f}, {2.0f, 0.0f, 0.0f}}}, {0.42f, {}}})},
                    {});
}

// The state machine of a weapon's hands: drawn on entry and on every change ("startUp"),
// idle and walking ("walking"), striking or shooting ("attack", then the reload), the spyglass
// ("aiming") and the drum ("druming").
vx::AnimatorControllerPtr HandsController(Hands h) {
    // One controller per weapon, shared by all units that carry it. That works because poses and
    // timings depend on the weapon alone; what differs between units is the meshes. The clips take
    // their times from Data() at the first call, so this must not run before the data is loaded.
    static std::map<Hands, vx::AnimatorControllerPtr> cache;
    if (auto it = cache.find(h); it != cache.end()) return it->second;
    const Rig rig = RigOf(h);
    const WeaponData& w = Data().weapons[static_cast<size_t>(h)];
    auto c = std::make_shared<vx::AnimatorController>(std::string("Hands_") + looks::HandsName(h));
    c->AddBool("walking");
    c->AddBool("attack");
    c->AddBool("aiming");
    c->AddBool("startUp");
    c->AddBool("hit");
    if (h == Hands::Drum) c->AddBool("druming");
    const int startUp = c->AddState("StartUp", StartUpClip(rig));  // the default state: drawn at the take-over
    const int idle = c->AddState("Idle", IdleClip(rig));
    const int walk = c->AddState("Walk", WalkClip(rig));
    // Leads into the draw from whatever state is running, so a weapon change need not wait for a
    // strike or a reload to end.
    c->AddAnyStateTransition(startUp).If("startUp");
    // Waits for the whole draw before Idle. The strike has no transition from StartUp, so a weapon
    // cannot hit while it is being drawn.
    c->AddTransition(startUp, idle).SetExitTime(1.0f).SetDuration(0.05f);
    c->AddTransition(idle, walk).If("walking").SetDuration(0.15f);
    c->AddTransition(walk, idle).IfNot("walking").SetDuration(0.15f);
    if (vx::AnimationClipPtr attackClip = AttackClip(h, rig, w)) {
        const int attack = c->AddState("Attack", attackClip);
        // Idle and Walk are the only ways into the strike. A further attack during the strike or
        // the reload therefore has to wait until the hands are back in Idle.
        c->AddTransition(idle, attack).If("attack").SetDuration(0.05f);
        c->AddTransition(walk, attack).If("attack").SetDuration(0.05f);
        if (vx::AnimationClipPtr reloadClip = ReloadClip(h, rig, w)) {
            const int reload = c->AddState("Reload", reloadClip);
            // No blend time is set here: the reload clips begin in the pose where their shots end,
            // such as the onager's arm at 4 degrees or the bow hand's last key.
            c->AddTransition(attack, reload).SetExitTime(1.0f);
            c->AddTransition(reload, idle).SetExitTime(1.0f).SetDuration(0.05f);
        } else {
            c->AddTransition(attack, idle).SetExitTime(0.98f).SetDuration(0.05f);
        }
    }
    if (h == Hands::Spyglass) {
        const int aim = c->AddState("Aim", AimClip(rig));
        // Raised from standing or walking, but lowered into Idle in both cases; a character that
        // is still walking gets to Walk from there.
        c->AddTransition(idle, aim).If("aiming").SetDuration(0.05f);
        c->AddTransition(walk, aim).If("aiming").SetDuration(0.05f);
        c->AddTransition(aim, idle).IfNot("aiming").SetDuration(0.15f);
    }
    if (h == Hands::Drum) {
        const int drumming = c->AddState("Drumming", DrummingClip(rig));
        c->AddTransition(idle, drumming).If("druming").SetDuration(0.05f);
        c->AddTransition(walk, drumming).If("druming").SetDuration(0.05f);
        c->AddTransition(drumming, idle).IfNot("druming").SetDuration(0.1f);
    }
    return cache[h] = c;
}

// The own animation of a bow, hand-ballista or bolt-thrower: its string drawn ("Load") and
// loosed ("Fire").
vx::AnimatorControllerPtr FirearmController(Hands h) {
    // Cached like the hands' controllers and with the same need for loaded data. It is meant for
    // the bow, crossbow and scorpio; every weapon other than the bow is handled as one with a
    // sliding string.
    static std::map<Hands, vx::AnimatorControllerPtr> cache;
    if (auto it = cache.find(h); it != cache.end()) return it->second;
    const WeaponData& w = Data().weapons[static_cast<size_t>(h)];
    // The bow's string takes a fixed 0.35 s from the nock, while the other two follow the reload
    // time: a reload of 3 s gives 2.1 s of winding.
    auto load = std::make_shared<vx::AnimationClip>("Load", h == Hands::Bow ? 0.35f : w.reload * 0.7f, false);
    auto fire = std::make_shared<vx::AnimationClip>("Fire", 0.05f, false);
    if (h == Hands::Bow) {
        // The two halves of the string turn back about the limbs' tips as the nock is drawn.
        for (const auto& [path, angle] : {std::pair<const char*, float>{"StringTop", 29.0f}, {"StringBottom", -29.0f}}) {
            // The two halves hang from opposite tips, so they need opposite angles for their free
            // ends to move to the same side. Fire begins at the angle where Load ended and snaps
            // back in 0.05 s.
            load->AddEulerKey(path, 0.0f, {0.0f, 0.0f, 0.0f}).AddEulerKey(path, load->GetLength(), {angle, 0.0f, 0.0f});
            fire->AddEulerKey(path, 0.0f, {angle, 0.0f, 0.0f}).AddEulerKey(path, fire->GetLength(), {0.0f, 0.0f, 0.0f});
        }
    } else {
        const char* path = h == Hands::Crossbow ? "CrossbowString" : "ScorpioString";
        // These must equal the string's place in BuildWeapon, or the string would jump when the
        // first Load starts. The crossbow's string slides back 0.40 (z 0.56 to 0.16), the
        // scorpio's 0.70 (0.62 to -0.08).
        const Vec3 loosed = h == Hands::Crossbow ? Vec3(0.0f, 0.065f, 0.56f) : Vec3(0.0f, 0.07f, 0.62f);
        const Vec3 cocked = h == Hands::Crossbow ? Vec3(0.0f, 0.065f, 0.16f) : Vec3(0.0f, 0.07f, -0.08f);
        load->AddPositionKey(path, 0.0f, loosed).AddPositionKey(path, load->GetLength(), cocked);
        fire->AddPositionKey(path, 0.0f, cocked).AddPositionKey(path, fire->GetLength(), loosed);
    }
    auto c = std::make_shared<vx::AnimatorController>(std::string("Firearm_") + looks::HandsName(h));
    c->AddBool("Fire");
    c->AddBool("Load");
    // No clip: the string stays as it was built until the first Load.
    const int rest = c->AddState("Rest", nullptr);
    const int loading = c->AddState("Load", load);
    const int firing = c->AddState("Fire", fire);
    c->AddTransition(rest, loading).If("Load");
    // No exit time is set, so a drawn string stays drawn at the end of the Load clip until Fire
    // comes. Fire is entered from Load alone, and Load again from Fire.
    c->AddTransition(loading, firing).If("Fire");
    c->AddTransition(firing, loading).If("Load");
    return cache[h] = c;
}

// ---- builders ---------------------------------------------------------------------------------

// A drawn part under `parent` (no shadows: the hands are drawn by the weapon camera alone).
vx::GameObject* Part(vx::Scene& scene, vx::GameObject* parent, const char* name, vx::MeshPtr mesh, Pose pose = {}) {
    // The name is more than a label: the clips find the part by it, so it must be the same as in
    // RigOf or in the string's clip.
    vx::GameObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(pose.pos);
    o->GetTransform().SetLocalRotation(vx::Euler(pose.euler));
    // A missing mesh leaves an object without a renderer. Clips and child parts still work on it,
    // it just is not drawn.
    if (mesh) {
        auto* r = o->AddComponent<vx::MeshRenderer>(std::move(mesh));
        r->castShadows = false;
        r->receiveShadows = false;
    }
    return o;
}

// How far above the sight a missile leaves so that it falls back onto the sight at the
// zeroing distance, degrees (gravity 9.81, launch speed of the arrow's push on its mass).
float ZeroingAngle(const MissileData* missile) {
    // Speed is push divided by mass. An unknown missile counts as mass 1, and the lower limit of 1
    // on the speed below keeps the flight time finite.
    const float speed = Projectile::kLaunchImpulse / (missile ? missile->mass : 1.0f);
    const float range = Data().zeroingDistance;
    const float t = range / std::max(speed, 1.0f);
    // The drop over the flight is g * t * t / 2. At a speed of 30 over 30 m, t is 1 s and the drop
    // 4.905 m, so the angle is atan(4.905 / 30), about 9.3 degrees. Callers subtract it from the
    // rotation about x, since a negative angle there points up.
    return std::atan2(0.5f * 9.81f * t * t, range) * vx::kRad2Deg;
}

// Returns a pointer into Data(), valid as long as the missile list is not changed, or null when no
// record has the name.
const MissileData* FindMissile(const std::string& name) {
    for (const MissileData& m : Data().missiles)
        if (m.name == name) return &m;
    return nullptr;
}

// One weapon of the character: its hands, their animation and events, and its record.
Weapons* BuildWeapon(vx::Scene& scene, vx::GameObject* model, Hands h, const std::string& unitId, Soldier_FPS* soldier,
                     vx::GameObject* shootingDirection) {
    // Builds the objects under a root of their own, which is what the character switches on and
    // off when changing weapons. The soldier and the shooting direction must exist already,
    // because the event component keeps links to them.
    const WeaponData& w = Data().weapons[static_cast<size_t>(h)];
    const Rig rig = RigOf(h);
    vx::GameObject* root = scene.CreateObject(std::string("Weapon_") + looks::HandsName(h), model);
    auto mesh = [&](const char* part) { return looks::FpsPartMesh(h, unitId, part); };

    // Kept in a variable because the bow's arrow and the sling's stone are hung on this arm, so
    // that they follow the hand through shot and reload.
    vx::GameObject* armR = Part(scene, root, "ArmR", mesh("ArmR"), rig.Rest("ArmR"));
    Part(scene, root, "ArmL", mesh("ArmL"), rig.Rest("ArmL"));
    // Sits on the weapon's root, so the clip paths are relative to it.
    auto* animator = root->AddComponent<vx::Animator>(HandsController(h));
    auto* events = root->AddComponent<FpsGunAnimations>();
    events->_HandsAnimator = animator;
    events->_SoldierFps = soldier;
    events->_ShootingDirection = shootingDirection->GetRef();
    const float zero = ZeroingAngle(FindMissile(MissileOf(h)));

    switch (h) {
        case Hands::Bow: {
            vx::GameObject* bow = Part(scene, root, "Bow", mesh("Bow"), rig.Rest("Bow"));
            Part(scene, bow, "StringTop", mesh("StringTop"), {{0.0f, 0.56f, -0.17f}, {}});
            Part(scene, bow, "StringBottom", mesh("StringBottom"), {{0.0f, -0.56f, -0.17f}, {}});
            // A second animator on the bow itself, whose paths start at the bow: "StringTop", not
            // "Bow/StringTop". The hands' clip moves the bow as a whole while this one moves the
            // string, and the Firearm component links the two.
            auto* bowAnimator = bow->AddComponent<vx::Animator>(FirearmController(h));
            auto* firearm = bow->AddComponent<Firearm>();
            firearm->_WeaponAnimator = bowAnimator;
            events->_FireArm = firearm;
            Pose nocked = rig.Rest("ArrowInBow");
            nocked.euler.x -= zero;
            vx::GameObject* inBow = Part(scene, root, "ArrowInBow", mesh("Arrow"), nocked);
            // The arrow starts in the hand, not on the string. The clips' events swap the two:
            // onto the bow at the nock, and a new one in the hand during the reload.
            inBow->SetActive(false);
            events->_ArrowInBow = inBow->GetRef();
            vx::GameObject* inHand = Part(scene, armR, "ArrowInHand", mesh("Arrow"), {{0.0f, 0.02f, 0.3f}, {-8.0f, 0.0f, 0.0f}});
            events->_ArrowInHand = inHand->GetRef();
            break;
        }
        case Hands::Crossbow:
        case Hands::Scorpio: {
            const bool hand = h == Hands::Crossbow;
            vx::GameObject* body = Part(scene, root, hand ? "Crossbow" : "Scorpio", mesh(hand ? "Crossbow" : "Scorpio"),
                                        rig.Rest(hand ? "Crossbow" : "Scorpio"));
            Part(scene, body, hand ? "CrossbowString" : "ScorpioString", mesh(hand ? "CrossbowString" : "ScorpioString"),
                 {hand ? Vec3(0.0f, 0.065f, 0.56f) : Vec3(0.0f, 0.07f, 0.62f), {}});
            auto* bodyAnimator = body->AddComponent<vx::Animator>(FirearmController(h));
            auto* firearm = body->AddComponent<Firearm>();
            firearm->_WeaponAnimator = bodyAnimator;
            events->_FireArm = firearm;
            Pose laid = rig.Rest("ArrowInBow");
            laid.euler.x -= zero;
            // Unlike the bow, this one starts with the bolt already lying on the stock and
            // visible, and has no second missile in the hand, since the reload lays it straight in
            // place.
            events->_ArrowInBow = Part(scene, root, "ArrowInBow", mesh("Arrow"), laid)->GetRef();
            break;
        }
        case Hands::Sling:
            events->_ArrowInHand = Part(scene, armR, "ArrowInHand", mesh("Stone"), {{0.0f, -0.34f, 0.32f}, {}})->GetRef();
            break;
        case Hands::Onager: {
            vx::GameObject* frame = Part(scene, root, "Onager", mesh("Onager"), rig.Rest("Onager"));
            vx::GameObject* arm = Part(scene, frame, "ThrowArm", mesh("ThrowArm"), rig.Rest("Onager/ThrowArm"));
            // Child of the throwing arm, so the boulder swings with it and needs no keys of its
            // own.
            events->_ArrowInHand = Part(scene, arm, "ArrowInHand", mesh("Boulder"), {{0.0f, 1.44f, 0.0f}, {}})->GetRef();
            break;
        }
        case Hands::Spyglass:
            Part(scene, root, "Spyglass", mesh("Spyglass"), rig.Rest("Spyglass"));
            break;
        case Hands::Drum:
            Part(scene, root, "Drum", mesh("Drum"), rig.Rest("Drum"));
            break;
        default:
            break;
    }

    // The record from which the controller later takes ranges, kick and animator. BuildCharacter
    // reads the first one back for its starting values, so it must be complete before this
    // function returns.
    auto* record = root->AddComponent<Weapons>();
    record->_Weapon = w.kind;
    record->_MeleeDistance = w.meleeDistance;
    record->_FpsRange = w.fpsRange;
    record->_Kickback = w.kickback;
    record->_Vertkickback = w.verticalKickback;
    record->_MeleeKickback = w.meleeKickback;
    record->_MeleeVertkickback = w.meleeVerticalKickback;
    record->_WeaponAnimator = animator;
    // Has to come after all parts have been made. A part added later would stay off the hands'
    // layer and be drawn by the main camera instead of the weapon camera.
    root->SetLayerRecursively(LayersStore().hands);
    return record;
}

// The first-person character of a unit type.
vx::GameObject* BuildCharacter(vx::Scene& scene, const std::string& name, const Ranks& unit, const std::string& unitId,
                               const UnitSoldierStats& stats) {
    const FpsData& d = Data();
    // Must hold at least one weapon, since the first is taken without a check. Its order matters
    // too: the first entry is the weapon in hand at the start.
    const std::vector<Hands> hands = looks::HandsOfUnit(unitId);
    Hands ranged = hands.front();
    // The last ranged weapon in the list wins. Without one, the first weapon stays, and MissileOf
    // gives the arrow for it.
    for (Hands h : hands) ranged = IsRanged(h) ? h : ranged;

    vx::GameObject* root = scene.CreateObject(name);
    root->SetLayer(LayersStore().character);
    root->SetTag("Player");
    auto* mover = root->AddComponent<vx::CharacterController>();
    // With the starting values the capsule's centre lies at 2.0 / 2 - 2.5 = -1.5, so it reaches
    // from -2.5, the feet, up to -0.5. The origin floats above the head, which is why the eye
    // below gets a negative height as well.
    mover->SetRadius(d.capsuleRadius);
    mover->SetHeight(d.capsuleHeight);
    mover->SetStepOffset(d.stepOffset);
    // The capsule stands on the feet, pivot_height below the character's origin.
    mover->SetCenter({0.0f, d.capsuleHeight * 0.5f - d.pivotHeight, 0.0f});

    auto* soldier = root->AddComponent<Soldier_FPS>();
    // Keeps the address of the army's own record, not a copy, so that record has to live as long
    // as the character.
    soldier->_Rank = &unit;
    soldier->_Faction = GlobalEnums::Faction::Ally;
    soldier->_Range = stats.range;
    soldier->_IsLeather = stats.leather;
    soldier->_Projectile = vx::Template(MissileOf(ranged));
    auto* controller = root->AddComponent<FpsController>();
    root->AddComponent<CamFpsHandsFollow>();

    // The eye, and the weapon camera drawing the hands over the view.
    vx::GameObject* eye = scene.CreateObject("FpsCamera", root);
    eye->SetTag("MainCamera");
    // Turns a height above the feet into one relative to the origin: 1.85 - 2.5 = -0.65.
    eye->GetTransform().SetLocalPosition({0.0f, d.eyeHeight - d.pivotHeight, 0.0f});
    auto* camera = eye->AddComponent<vx::Camera>();
    camera->fieldOfView = d.fieldOfView;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = d.farPlane;
    // Everything but the hands. The weapon camera's mask is the exact opposite, so each object is
    // drawn by one of the two cameras and not by both.
    camera->cullingMask = ~(1u << LayersStore().hands);
    eye->AddComponent<vx::AudioListener>();
    vx::GameObject* weaponEye = scene.CreateObject("WeaponCamera", eye);
    weaponEye->SetTag("WeaponCamera");
    auto* weaponCamera = weaponEye->AddComponent<vx::Camera>();
    weaponCamera->fieldOfView = d.fieldOfView;
    weaponCamera->nearClipPlane = 0.02f;
    weaponCamera->farClipPlane = 6.0f;
    weaponCamera->depth = 1.0f;
    // Clears the depth but keeps the picture, so the hands are drawn over the world and do not
    // sink into a wall that is closer than the blade. The short near and far planes fit things
    // held at arm's length.
    weaponCamera->clearFlags = vx::CameraClear::DepthOnly;
    weaponCamera->cullingMask = 1u << LayersStore().hands;

    // Where shots leave: along the sight, raised to meet it at the zeroing distance.
    vx::GameObject* shooting = scene.CreateObject("ShootingDirection", eye);
    // A little ahead of the eye. As a child of the eye it turns with the view, and its upward tilt
    // uses the missile of the ranged weapon picked above.
    shooting->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.3f});
    shooting->GetTransform().SetLocalRotation(vx::Euler(-ZeroingAngle(FindMissile(MissileOf(ranged))), 0.0f, 0.0f));

    // The weapon rig: markers, the aim pivot, the kicked holder and the lagging model.
    vx::GameObject* normal = scene.CreateObject("WeaponNormalPosition", eye);
    vx::GameObject* aiming = scene.CreateObject("WeaponAimingPosition", eye);
    const bool missile = IsRanged(hands.front());
    // The marker for aimed weapons depends on the first weapon, not on the ranged one picked
    // above. The normal marker stays at the eye's origin.
    aiming->GetTransform().SetLocalPosition(missile ? Vec3(0.1f, 0.06f, 0.02f) : Vec3(-0.06f, 0.04f, 0.0f));
    // Aim pivot, holder and model are nested so that each carries one movement: the shift to the
    // aiming marker, the kick, and the lag behind the view. On a single object they would
    // overwrite one another; nested, they add up.
    vx::GameObject* aim = scene.CreateObject("WeaponAim", eye);
    vx::GameObject* holder = scene.CreateObject("WeaponHolder", aim);
    auto* kick = holder->AddComponent<WeaponKickBack>();
    vx::GameObject* model = scene.CreateObject("WeaponModel", holder);
    model->AddComponent<FpsGunMovement>()->_Camera = eye->GetRef();

    std::vector<vx::Ref<Weapons>> weapons;
    for (Hands h : hands) weapons.emplace_back(BuildWeapon(scene, model, h, unitId, soldier, shooting));
    // Starts at 1, which matches the index 0 given to the controller below: exactly one weapon is
    // switched on, and it is the one the controller believes to be in hand.
    for (size_t i = 1; i < weapons.size(); ++i) weapons[i]->GetGameObject().SetActive(false);

    // The controller starts with the first weapon in hand, as if it had just been changed to.
    const Weapons& first = *weapons.front();
    // The rank picks speed and zoom. Siege is asked first, then heavy. A king counts as heavy for
    // speed but has the officer's zoom: 1.1 and 15 with the starting values, where an archer gets
    // 1.25 and 35.
    const bool siege = unit._Rank == GlobalEnums::Rank::Cannon;
    const bool heavy = unit._Rank == GlobalEnums::Rank::Knight || unit._Rank == GlobalEnums::Rank::King;
    const bool archer = unit._Rank == GlobalEnums::Rank::Archer || unit._Rank == GlobalEnums::Rank::Crossbowman;
    controller->cameraTransform = eye->GetRef();
    controller->_CharacterMover = mover;
    controller->_HandsAnimator = first._WeaponAnimator;
    controller->_Speed = siege ? d.speedSiege : heavy ? d.speedHeavy : d.speedInfantry;
    controller->_WeaponCamera = weaponCamera;
    // Both fields point to the same component, the one on the weapon holder.
    controller->_GunMover = kick;
    controller->_GunKickBack = kick;
    controller->_WeaponAim = aim->GetRef();
    controller->_WeaponAimingPosition = aiming->GetRef();
    controller->_WeaponNormalPosition = normal->GetRef();
    controller->_ZoomedFieldOfView = siege                                      ? d.zoomSiege
                                     : unit._Rank == GlobalEnums::Rank::King ? d.zoomOfficer
                                     : archer                                   ? d.zoomArcher
                                                                                : d.zoomInfantry;
    controller->_Soldier = soldier;
    controller->_MeleeDistance = first._MeleeDistance;
    controller->_FpsRange = first._FpsRange;
    controller->_Weapons = weapons;
    controller->_ActualWeaponIndex = 0;
    // The number of the weapon's kind, not its place in the list; the place is the index set just
    // before.
    controller->_FpsWeaponIndex = static_cast<int32_t>(first._Weapon);
    // Copied from the first weapon, as the ranges were above. The holder is shared by all weapons,
    // so its values belong to whichever is in hand.
    kick->_Kickback = first._Kickback;
    kick->_Vertkickback = first._Vertkickback;
    kick->_MeleeKickback = first._MeleeKickback;
    kick->_MeleeVertkickback = first._MeleeVertkickback;
    return root;
}

// A missile of the first person: a trigger box on a body, pushed off at its first frame.
vx::GameObject* BuildMissile(vx::Scene& scene, const MissileData& m) {
    vx::GameObject* root = scene.CreateObject(m.name);
    // The projectile layer belongs to the battle, not to this file's own layers, so first-person
    // missiles follow the same collision rules as others on it.
    root->SetLayer(GetBattleLayers().projectile);
    auto* rb = root->AddComponent<vx::Rigidbody>();
    rb->SetMass(m.mass);
    // A thin missile can cover more than its own length between two physics steps; sweeping its
    // path keeps it from passing through a body unnoticed.
    rb->SetContinuousCollision(true);
    auto* box = root->AddComponent<vx::BoxCollider>();
    box->SetSize(m.size);
    // A trigger reports what it touches but is not stopped or pushed aside by it; what happens on
    // a hit is left to Projectile.
    box->SetTrigger(true);
    auto* p = root->AddComponent<Projectile>();
    p->_Rb = rb;
    p->_Damage = m.damage;
    p->_ImpactSources = {vx::Template("Sound_ArrowHitBody"), vx::Template("Sound_ArrowHitGround")};
    if (m.look == "arrow" || m.look == "bolt") {
        looks::AddArrowModel(*root, m.size.z);
    } else {
        vx::GameObject* model = scene.CreateObject("Model", root);
        model->SetLayer(root->GetLayer());
        // The sphere is sized by the longest side of the box: 0.2 gives a radius of 0.1. With
        // unequal sides the model would stick out of the trigger box on the shorter ones.
        const float r = 0.5f * std::max({m.size.x, m.size.y, m.size.z});
        auto* renderer = model->AddComponent<vx::MeshRenderer>(
            vx::MakeMesh(vx::MeshBuilder::Sphere(r, 10, 6, looks::Colors::Stone)));
        renderer->castShadows = m.look == "boulder";
    }
    return root;
}

}  // namespace

// Gives the layer numbers at any time, even before the templates are registered.
const FpsLayers& GetFpsLayers() { return LayersStore(); }

// Runs the same reading and checks as the real load, but on a throwaway copy, so it changes
// neither the shared data nor the registered templates.
vx::Status CheckFirstPersonData(std::string_view text, const std::string& fileName) {
    FpsData unused;
    return ParseDataText(text, fileName, unused);
}

// Does its work once. Later calls repeat the first result, including a failure and its message,
// without reading the file again. The return value tells whether the templates are there; on a
// first success error is left as it was.
bool RegisterFpsTemplates(std::string& error) {
    static bool done = false;
    static std::string firstError;
    if (done) {
        error = firstError;
        return firstError.empty();
    }
    // Set before loading, so a failed attempt counts as done too.
    done = true;
    vx::JsonDocument doc;
    vx::Status st = vx::JsonDocument::Load(std::string(VX_CONTENT_DIR) + "/first_person.json", doc);
    // Parses straight into the shared data. If this fails, Data() may be half filled, but the
    // function leaves before any template that would read it is registered.
    if (st) st = ParseData(doc, Data());
    if (!st) {
        firstError = st.error();
        error = firstError;
        return false;
    }

    // The hands are seen by the weapon camera only; the character walks through soldiers and
    // the fallen (the melee is a crowd) but stands on the ground and meets arrows.
    const FpsLayers& l = LayersStore();
    const BattleLayers& battle = GetBattleLayers();
    vx::Layers::SetLayerName(l.hands, "FpsHands");
    vx::Layers::SetLayerName(l.character, "FpsCharacter");
    const int ignoreRaycast = 2, water = 4;
    // The hands are only a picture, so all 32 layers are switched off for them.
    for (int other = 0; other < 32; ++other) vx::Physics::SetLayerCollision(l.hands, other, false);
    vx::Physics::SetLayerCollision(l.character, battle.soldier, true);
    vx::Physics::SetLayerCollision(l.character, battle.bodyPart, false);
    vx::Physics::SetLayerCollision(l.character, water, false);
    vx::Physics::SetLayerCollision(l.character, ignoreRaycast, false);

    for (const MissileData& m : Data().missiles)
        vx::TemplateRegistry::Register(m.name, [m](vx::Scene& scene) { return BuildMissile(scene, m); });

    ArmyData& armies = ArmyData::Default();
    for (const Ranks& unit : armies.Units()) {
        const std::string name = unit._TemplateForFPS.GetName();
        const std::string unitId = armies.UnitId(&unit);
        const UnitSoldierStats* stats = armies.FindStats(unitId);
        // A unit with no first-person template name or no stats is passed over without an error;
        // it simply has no character to play.
        if (name.empty() || !stats) continue;
        const UnitSoldierStats s = *stats;
        // Stats, name and id are copied into the builder, but the unit itself is kept by address.
        // The builder runs long after this loop, so the army's unit list must stay in place once
        // the templates are registered.
        const Ranks* record = &unit;
        vx::TemplateRegistry::Register(name, [name, record, unitId, s](vx::Scene& scene) {
            return BuildCharacter(scene, name, *record, unitId, s);
        });
    }
    return true;
}

}  // namespace content
