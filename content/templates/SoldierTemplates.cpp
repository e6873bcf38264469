/*
 * Reads the soldier body from soldier_body.json and registers named builders for soldiers, arrows,
 * order markers, blood and one-shot sounds. RegisterBattleTemplates must run first: it loads the
 * body into the state returned by State(), sets up the collision layers and works out each part's
 * path, and only then registers the builders. A soldier's builder turns that data and its unit's
 * stats into a root object with a tree of body parts, then wires animator, combat and soldier
 * components to each other. Meshes, controllers and ragdoll shapes are kept in caches, so soldiers
 * of one kind share them instead of owning copies.
 */
#include "content/templates/SoldierTemplates.h"

#include "content/ArmyData.h"
#include "content/looks/Looks.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Json.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "game/battle/Firearm.h"
#include "game/battle/MeleeSoldier.h"
#include "game/battle/Projectile.h"
#include "game/battle/RangedSoldier.h"
#include "game/battle/SoldierAnimations.h"
#include "game/core/Bone.h"
#include "game/fps/EndReloadingKeyAnimation.h"

#include <map>
#include <memory>

namespace content {
namespace {

// ---- authored numbers ---------------------------------------------------------------------

struct BodyPartDef {
    // The name is the key of the mesh and ragdoll caches and of the animation paths, and the clips
    // look for "Hips", "Chest", "ArmL", "ArmR", "LegL" and "LegR". Renaming one of these in the
    // data leaves its tracks without a matching part.
    std::string name, parent;
    vx::Vec3 position{0.0f};      // local to the parent part (or the soldier), world units
    // The shape decides which of the size fields ParseBody reads; the others keep their defaults.
    enum class Shape { Box, Sphere, Capsule } shape = Shape::Box;
    vx::Vec3 size{0.3f};          // box
    float radius = 0.1f, height = 0.5f;  // sphere, capsule
    float mass = 5.0f;            // kg
    bool head = false;
    vx::Color color{};
};

// The soldier's numbers from the body file. The initial values here stand until ParseBody
// overwrites them; a colour the file leaves out keeps its initial value.
struct BodyDef {
    float capsuleRadius = 0.45f, capsuleHeight = 2.2f;
    float agentRadius = 0.5f, agentHeight = 2.2f, agentAcceleration = 80.0f, agentAngularSpeed = 400.0f;
    int avoidancePriority = 50;
    std::vector<BodyPartDef> parts;
    float ragdollDrag = 0.1f, ragdollAngularDrag = 2.0f;  // a fallen body's parts: slowing, rolling
    float runLength = 0.7f;
    // Seconds from the start of the run clip, not fractions of it, so they have to be adjusted by
    // hand when runLength changes.
    std::vector<float> stepTimes;
    // The fractions on this line and the next are parts of a unit's attack period. With a period
    // of 2 s a hit fraction of 0.6 puts the hit at 1.2 s, so slow and fast units keep the same
    // rhythm.
    float meleeWhooshFraction = 0.35f, meleeHitFraction = 0.6f;
    float rangedDrawFraction = 0.1f, rangedLoadFraction = 0.15f, rangedFireFraction = 0.75f;
    float deadLength = 1.2f;
    float arrowMass = 1.0f;
    // The size has its long side along z, and that length is also what the arrow model is built
    // to. The spawn point is local to the soldier's root.
    vx::Vec3 arrowSize{0.06f, 0.06f, 0.8f}, arrowSpawn{0.0f, 1.7f, 0.7f};
    std::vector<std::string> arrowImpactSounds;
    float selectionRadius = 0.7f;
    vx::Color selectionColor{0.3f, 0.9f, 0.3f, 1.0f};
    float markerLifetime = 1.5f, bloodLifetime = 1.0f;
};

// Reads a list of three numbers into a vector.
bool ReadVec3(vx::JsonRecord& rec, std::string_view field, vx::Vec3& out) {
    float v[3];
    // The numbers go through a local array, so a failed read leaves out as it was.
    if (!rec.Floats(field, v, 3)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// An optional colour given as [r, g, b]; opaque. A missing colour leaves out unchanged.
bool ReadColor(vx::JsonRecord& rec, std::string_view field, vx::Color& out) {
    // A missing colour counts as success; only a colour that is present but malformed returns
    // false.
    if (!rec.Has(field)) return true;
    vx::Vec3 c;
    if (!ReadVec3(rec, field, c)) return false;
    out = {c.x, c.y, c.z, 1.0f};
    return true;
}

// The error of the first record that failed, or an empty text.
std::string FirstError(std::initializer_list<const vx::JsonRecord*> records) {
    // The order of the list decides which problem is reported when several records have failed, so
    // callers put the record they want named first.
    for (const vx::JsonRecord* r : records)
        if (!r->ok()) return r->error();
    return {};
}

// Reads the body file; the first problem is returned naming file, line and field.
vx::Status ParseBody(const vx::JsonDocument& doc, BodyDef& d) {
    // Each record remembers its own failure, so the fields can be read in a row and checked once
    // per group. On failure d may be partly filled; the callers therefore pass a scratch BodyDef.
    vx::JsonRecord root(doc, "");
    // Restricting the field names turns a misspelt field into an error instead of a value that
    // silently stays at its default.
    root.OnlyFields({"comment", "capsule", "agent", "body_parts", "ragdoll", "animation", "arrow", "selection",
                     "marker_lifetime", "blood_lifetime"});

    vx::JsonRecord cap = root.Child("capsule");
    cap.Float("radius", d.capsuleRadius);
    cap.Float("height", d.capsuleHeight);
    cap.OnlyFields({"radius", "height"});

    vx::JsonRecord agent = root.Child("agent");
    agent.Float("radius", d.agentRadius);
    agent.Float("height", d.agentHeight);
    agent.Float("acceleration", d.agentAcceleration);
    agent.Float("angular_speed", d.agentAngularSpeed);
    // The reader fills an int32_t, so the priority passes through a local that starts at the
    // default.
    int32_t priority = d.avoidancePriority;
    agent.Int("avoidance_priority", priority);
    d.avoidancePriority = priority;
    agent.OnlyFields({"radius", "height", "acceleration", "angular_speed", "avoidance_priority"});
    // Problems in the groups read so far are returned before the parts are looked at.
    if (std::string e = FirstError({&root, &cap, &agent}); !e.empty()) return vx::Status::Fail(e);

    std::vector<vx::JsonRecord> parts;
    // An empty list is refused as well: a soldier without parts would have nothing to draw, pose
    // or let fall.
    if (root.Records("body_parts", parts) && parts.empty()) root.Fail("body_parts", "expected a list of parts");
    if (!root.ok()) return root.status();
    for (vx::JsonRecord& p : parts) {
        BodyPartDef b;
        std::string shape;
        p.String("name", b.name);
        p.String("parent", b.parent);
        ReadVec3(p, "position", b.position);
        p.String("shape", shape);
        // The shape is only judged while the part has no earlier problem, so a missing shape is
        // not reported as an unknown one.
        if (p.ok()) {
            if (shape == "box") {
                b.shape = BodyPartDef::Shape::Box;
                ReadVec3(p, "size", b.size);
            } else if (shape == "sphere") {
                b.shape = BodyPartDef::Shape::Sphere;
                p.Float("radius", b.radius);
            } else if (shape == "capsule") {
                b.shape = BodyPartDef::Shape::Capsule;
                p.Float("radius", b.radius);
                p.Float("height", b.height);
            } else {
                p.Fail("shape", "unknown shape \"" + shape + "\" (expected box, sphere or capsule)");
            }
        }
        p.Float("mass", b.mass);
        p.OptionalBool("head", b.head);
        ReadColor(p, "color", b.color);
        // The dimension fields of all three shapes are allowed on every part. A sphere that also
        // gives "size" is accepted, and its size is not read.
        p.OnlyFields({"name", "parent", "position", "shape", "size", "radius", "height", "mass", "head", "color"});
        bool parentKnown = b.parent.empty();
        // Only parts already accepted are searched, so a part cannot name itself or a later one as
        // its parent. AddBodyParts, SoldierPartOrigins and the path building rely on this: they go
        // through the list once and expect the parent to be there already.
        for (const BodyPartDef& earlier : d.parts) parentKnown = parentKnown || earlier.name == b.parent;
        if (p.ok() && !parentKnown) p.Fail("parent", "\"" + b.parent + "\" is not an earlier part");
        if (!p.ok()) return p.status();
        // The order of the file is kept, which keeps parents ahead of their children.
        d.parts.push_back(b);
    }

    vx::JsonRecord ragdoll = root.Child("ragdoll");
    ragdoll.Float("drag", d.ragdollDrag);
    ragdoll.Float("angular_drag", d.ragdollAngularDrag);
    ragdoll.OnlyFields({"drag", "angular_drag"});

    vx::JsonRecord anim = root.Child("animation");
    anim.Float("run_length", d.runLength);
    anim.FloatList("step_times", d.stepTimes);
    anim.Float("melee_whoosh_fraction", d.meleeWhooshFraction);
    anim.Float("melee_hit_fraction", d.meleeHitFraction);
    anim.Float("ranged_draw_fraction", d.rangedDrawFraction);
    anim.Float("ranged_load_fraction", d.rangedLoadFraction);
    anim.Float("ranged_fire_fraction", d.rangedFireFraction);
    anim.Float("dead_length", d.deadLength);
    anim.OnlyFields({"run_length", "step_times", "melee_whoosh_fraction", "melee_hit_fraction", "ranged_draw_fraction",
                     "ranged_load_fraction", "ranged_fire_fraction", "dead_length"});

    vx::JsonRecord arrow = root.Child("arrow");
    arrow.Float("mass", d.arrowMass);
    ReadVec3(arrow, "size", d.arrowSize);
    ReadVec3(arrow, "spawn", d.arrowSpawn);
    arrow.StringList("impact_sounds", d.arrowImpactSounds);
    arrow.OnlyFields({"mass", "size", "spawn", "impact_sounds"});

    vx::JsonRecord sel = root.Child("selection");
    sel.Float("radius", d.selectionRadius);
    ReadColor(sel, "color", d.selectionColor);
    sel.OnlyFields({"radius", "color"});

    root.Float("marker_lifetime", d.markerLifetime);
    root.Float("blood_lifetime", d.bloodLifetime);
    // The root comes last here because its marker and blood lifetimes were read last; a problem in
    // a child group is reported before one of these.
    if (std::string e = FirstError({&ragdoll, &anim, &arrow, &sel, &root}); !e.empty()) return vx::Status::Fail(e);
    return vx::Status::Ok();
}

// Parses into a local body and moves it to out only when everything was valid, so a failed parse
// never leaves out half filled.
vx::Status ParseBodyText(std::string_view text, const std::string& fileName, BodyDef& out) {
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Parse(text, fileName, doc); !st) return st;
    BodyDef d;
    if (vx::Status st = ParseBody(doc, d); !st) return st;
    out = std::move(d);
    return vx::Status::Ok();
}

// The same as ParseBodyText, but reading from a file on disk; on failure out is untouched too.
vx::Status LoadSoldierBody(const std::string& path, BodyDef& out) {
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Load(path, doc); !st) return st;
    BodyDef d;
    if (vx::Status st = ParseBody(doc, d); !st) return st;
    out = std::move(d);
    return vx::Status::Ok();
}

// ---- shared state of the templates ----------------------------------------------------------

struct Shared {
    // Filled once by RegisterBattleTemplates and read by the builders each time they run.
    BodyDef body;
    // For example a part "Chest" under "Hips" has the path "Hips/Chest". It must be complete
    // before the first controller is built, since the clips store these paths.
    std::map<std::string, std::string> partPaths;  // part name -> path from the soldier root
    // Keyed by the exact attack period in seconds: units of the same kind with equal periods share
    // a controller, and any difference in the number makes another.
    std::map<float, vx::AnimatorControllerPtr> meleeControllers, rangedControllers;
    vx::AnimatorControllerPtr bowController;
    std::map<std::string, vx::MeshPtr> meshes;
    std::map<float, vx::MeshPtr> selectionRings;  // by radius
    vx::MeshPtr drawnArrow;
    // The size drawnArrow was made for; BuildSoldier makes a new mesh when it differs from the
    // body's arrow size.
    vx::Vec3 drawnArrowSize{0.0f};
};

// A function-local static is constructed on first use, so the state is ready whichever function
// asks for it first.
Shared& State() {
    static Shared s;
    return s;
}

// The layer numbers are set here from the start, so they can be read before registration; their
// names and collision rules come with RegisterBattleTemplates.
BattleLayers& LayersStore() {
    static BattleLayers l{8, 9, 10, 11};
    return l;
}

vx::MeshPtr MeshFor(const BodyPartDef& p) {
    // Cached by part name alone: the first call for a name fixes its mesh, and later calls do not
    // compare the dimensions.
    auto& cache = State().meshes;
    auto it = cache.find(p.name);
    if (it != cache.end()) return it->second;
    vx::Mesh mesh = p.shape == BodyPartDef::Shape::Box      ? vx::MeshBuilder::Box(p.size)
                    : p.shape == BodyPartDef::Shape::Sphere ? vx::MeshBuilder::Sphere(p.radius)
                                                            : vx::MeshBuilder::Capsule(p.radius, p.height);
    return cache[p.name] = vx::MakeMesh(std::move(mesh));
}

// The selection ring under a soldier: one mesh shared by every soldier (a mesh of its own per
// soldier was a third of a soldier's memory).
vx::MeshPtr SelectionRingMesh(float radius) {
    // operator[] adds an empty pointer for a radius not seen before, and the reference lets the
    // next line fill that same entry. The capsule is flattened to a disc by the scale BuildSoldier
    // gives the selection object.
    vx::MeshPtr& ring = State().selectionRings[radius];
    if (!ring) ring = vx::MakeMesh(vx::MeshBuilder::Capsule(radius, 2.0f * radius));
    return ring;
}

// Clips pose the body parts: legs and arms swing while running, the sword arm strikes, the
// bow arm draws; the events are the combat's hit, shot, swing and footstep frames.
vx::AnimatorControllerPtr BuildSoldierController(bool ranged, float attackPeriod) {
    // Builds the clips and the state machine for one kind of soldier and one attack period. It
    // reads the shared body and part paths, so both must be loaded; ControllerFor calls it once
    // per distinct period.
    const BodyDef& b = State().body;
    const auto& path = State().partPaths;
    auto at = [&](const char* part) {
        // A part that the body does not have falls back to its bare name, so building the clip
        // does not fail on it.
        auto it = path.find(part);
        return it == path.end() ? std::string(part) : it->second;
    };

    // The first and last keys of this looping clip are equal, so the chest does not jump when it
    // starts over. The looping run and attack clips follow the same rule.
    auto idle = std::make_shared<vx::AnimationClip>("Idle", 1.0f, true);
    idle->AddEulerKey(at("Chest"), 0.0f, {0, 0, 0}).AddEulerKey(at("Chest"), 0.5f, {2, 0, 0}).AddEulerKey(at("Chest"), 1.0f, {0, 0, 0});

    auto run = std::make_shared<vx::AnimationClip>("Run", b.runLength, true);
    // Half a cycle, where each limb reaches its opposite extreme: 0.35 s for a run of 0.7 s. The
    // legs start half a cycle apart, and each arm swings against the leg on its own side.
    const float h = b.runLength * 0.5f;
    run->AddEulerKey(at("LegL"), 0.0f, {30, 0, 0}).AddEulerKey(at("LegL"), h, {-30, 0, 0}).AddEulerKey(at("LegL"), b.runLength, {30, 0, 0});
    run->AddEulerKey(at("LegR"), 0.0f, {-30, 0, 0}).AddEulerKey(at("LegR"), h, {30, 0, 0}).AddEulerKey(at("LegR"), b.runLength, {-30, 0, 0});
    run->AddEulerKey(at("ArmL"), 0.0f, {-25, 0, 0}).AddEulerKey(at("ArmL"), h, {25, 0, 0}).AddEulerKey(at("ArmL"), b.runLength, {-25, 0, 0});
    run->AddEulerKey(at("ArmR"), 0.0f, {25, 0, 0}).AddEulerKey(at("ArmR"), h, {-25, 0, 0}).AddEulerKey(at("ArmR"), b.runLength, {25, 0, 0});
    for (float t : b.stepTimes) run->AddEvent(t, "StepSound");

    // The clip lasts exactly one attack period and loops, so a soldier that keeps attacking
    // strikes or shoots once per period.
    auto attack = std::make_shared<vx::AnimationClip>("Attack", attackPeriod, true);
    if (ranged) {
        // Two equal keys hold the left arm raised for the whole attack, while the right arm does
        // the drawing.
        attack->AddEulerKey(at("ArmL"), 0.0f, {-90, 0, 0}).AddEulerKey(at("ArmL"), attackPeriod, {-90, 0, 0});
        attack->AddEulerKey(at("ArmR"), 0.0f, {-80, 0, 0})
            .AddEulerKey(at("ArmR"), attackPeriod * b.rangedFireFraction, {-90, 40, 0})
            .AddEulerKey(at("ArmR"), attackPeriod, {-80, 0, 0});
        // With a period of 2 s and the initial fractions, the arrow is drawn and shown at 0.2 s,
        // the bow loads at 0.3 s and fires at 1.5 s. The fractions have to stay in this order, or
        // the bow would be fired before it is loaded.
        attack->AddEvent(attackPeriod * b.rangedDrawFraction, "DrawArrowSound");
        attack->AddEvent(attackPeriod * b.rangedDrawFraction, "ShowArrow");
        attack->AddEvent(attackPeriod * b.rangedLoadFraction, "LoadFirearm");
        // The shot, its sound and the hiding of the drawn arrow share one moment, so the arrow in
        // the hand vanishes as the flying one leaves.
        attack->AddEvent(attackPeriod * b.rangedFireFraction, "FireFirearm");
        attack->AddEvent(attackPeriod * b.rangedFireFraction, "ReleaseArrowSound");
        attack->AddEvent(attackPeriod * b.rangedFireFraction, "HideArrow");
        // Placed at the very end of the clip, after the shot, so the reload lasts from the fire
        // fraction to the end of the period: 0.5 s of a 2 s period at a fraction of 0.75.
        attack->AddEvent(attackPeriod, "ReloadingEndedAnimKey");
    } else {
        // The arm is raised furthest at the whoosh and comes down to the hit. With a period of 1 s
        // and the initial fractions the sound plays at 0.35 s and the damage event follows at 0.6
        // s, so the whoosh fraction must stay below the hit fraction.
        attack->AddEulerKey(at("ArmR"), 0.0f, {-20, 0, 0})
            .AddEulerKey(at("ArmR"), attackPeriod * b.meleeWhooshFraction, {-150, 0, 0})
            .AddEulerKey(at("ArmR"), attackPeriod * b.meleeHitFraction, {-30, 0, 0})
            .AddEulerKey(at("ArmR"), attackPeriod, {-20, 0, 0});
        attack->AddEvent(attackPeriod * b.meleeWhooshFraction, "WhooshSound");
        attack->AddEvent(attackPeriod * b.meleeHitFraction, "TakeDamageAnimKey");
    }

    // Does not loop: the body tips over once by 85 degrees at the hips.
    auto dead = std::make_shared<vx::AnimationClip>("Dead", b.deadLength, false);
    dead->AddEulerKey(at("Hips"), 0.0f, {0, 0, 0}).AddEulerKey(at("Hips"), b.deadLength, {-85, 0, 0});

    auto c = std::make_shared<vx::AnimatorController>(ranged ? "RangedSoldier" : "MeleeSoldier");
    c->AddBool("Run");
    c->AddBool("Attack");
    c->AddBool("Dead");
    c->AddInt("DeathIndex");
    const int sIdle = c->AddState("Idle", idle);
    const int sRun = c->AddState("Run", run);
    const int sAttack = c->AddState("Attack", attack);
    const int sDead = c->AddState("Dead", dead);
    // Death can interrupt any state, and no transition leads out of Dead, so clearing the flag
    // does not bring the soldier back to Idle.
    c->AddAnyStateTransition(sDead).If("Dead");
    // Attack is entered from both Idle and Run but left only to Idle. A soldier that has to run
    // after an attack therefore passes through Idle first.
    c->AddTransition(sIdle, sAttack).If("Attack").SetDuration(0.05f);
    c->AddTransition(sRun, sAttack).If("Attack").SetDuration(0.05f);
    c->AddTransition(sIdle, sRun).If("Run").SetDuration(0.1f);
    c->AddTransition(sRun, sIdle).IfNot("Run").SetDuration(0.1f);
    if (ranged) {
        // A shooter stops drawing as soon as it has nothing to shoot at.
        c->AddTransition(sAttack, sIdle).IfNot("Attack").SetDuration(0.1f);
    } else {
        // A strike always finishes its swing; the next one follows while "Attack" is on again.
        c->AddTransition(sAttack, sIdle).IfNot("Attack").SetExitTime(0.98f).SetDuration(0.05f);
    }
    return c;
}

vx::AnimatorControllerPtr ControllerFor(bool ranged, float attackPeriod) {
    // The kind picks the cache, since a melee and a ranged unit may have the same period but need
    // different clips.
    auto& cache = ranged ? State().rangedControllers : State().meleeControllers;
    auto it = cache.find(attackPeriod);
    if (it != cache.end()) return it->second;
    return cache[attackPeriod] = BuildSoldierController(ranged, attackPeriod);
}

vx::AnimatorControllerPtr BowController() {
    // One controller serves every bow; it is made on the first call.
    if (State().bowController) return State().bowController;
    auto c = std::make_shared<vx::AnimatorController>("Bow");
    c->AddBool("Fire");
    c->AddBool("Load");
    // Rest has no clip, and the clips of the other two states have no tracks: they only give
    // loading 0.5 s and firing 0.2 s. After the first load the bow goes between Load and Fire and
    // does not return to Rest.
    const int rest = c->AddState("Rest", nullptr);
    const int load = c->AddState("Load", std::make_shared<vx::AnimationClip>("Load", 0.5f, false));
    const int fire = c->AddState("Fire", std::make_shared<vx::AnimationClip>("Fire", 0.2f, false));
    c->AddTransition(rest, load).If("Load");
    c->AddTransition(load, fire).If("Fire");
    c->AddTransition(fire, load).If("Load");
    return State().bowController = c;
}

// ---- builders -------------------------------------------------------------------------------

// The ragdoll shape of a body part, made once per part and shared by every soldier.
std::shared_ptr<const RagdollPart> RagdollFor(const BodyPartDef& p) {
    // Unlike the mesh cache, an entry here is compared with the current numbers and replaced when
    // they differ. Bones that already hold the old shape keep it alive through their shared
    // pointer.
    static std::map<std::string, std::shared_ptr<const RagdollPart>> made;
    const BodyDef& body = State().body;
    RagdollPart r;
    r.shape = p.shape == BodyPartDef::Shape::Box      ? RagdollPart::Shape::Box
              : p.shape == BodyPartDef::Shape::Sphere ? RagdollPart::Shape::Sphere
                                                      : RagdollPart::Shape::Capsule;
    r.size = p.size;
    r.radius = p.radius;
    r.height = p.height;
    // A capsule limb hangs from its joint.
    r.center = r.shape == RagdollPart::Shape::Capsule ? vx::Vec3(0.0f, -p.height * 0.5f, 0.0f) : vx::Vec3(0.0f);
    r.mass = p.mass;
    // Without rolling friction a fallen arm or head would roll on for seconds.
    r.drag = body.ragdollDrag;
    // The same damping is used for each part; only mass and shape vary from part to part.
    r.angularDrag = body.ragdollAngularDrag;
    // A part without a parent has nothing to be joined to and falls as a free body; the others
    // hang from their parent.
    r.jointed = !p.parent.empty();
    std::shared_ptr<const RagdollPart>& kept = made[p.name];
    const auto same = [](const RagdollPart& a, const RagdollPart& b) {
        return a.shape == b.shape && a.size == b.size && a.radius == b.radius && a.height == b.height &&
               a.center == b.center && a.mass == b.mass && a.drag == b.drag && a.angularDrag == b.angularDrag &&
               a.jointed == b.jointed;
    };
    // The comparison has to cover each field set above. A field added to the shape but not to this
    // test would keep its old value in the cache.
    if (!kept || !same(*kept, r)) kept = std::make_shared<const RagdollPart>(r);
    return kept;
}

void AddBodyParts(vx::Scene& scene, vx::GameObject* root, std::vector<vx::Ref<Bone>>& bones) {
    const BattleLayers& layers = LayersStore();
    // Objects made so far, by part name, to find the parent of the next part. ParseBody guarantees
    // that a named parent was made earlier in this loop.
    std::map<std::string, vx::GameObject*> made;
    for (const BodyPartDef& p : State().body.parts) {
        vx::GameObject* parent = p.parent.empty() ? root : made[p.parent];
        vx::GameObject* part = scene.CreateObject(p.name, parent);
        part->SetLayer(layers.bodyPart);
        // Local to the parent part, so moving or turning a part carries along the ones below it.
        part->GetTransform().SetLocalPosition(p.position);
        made[p.name] = part;

        auto* bone = part->AddComponent<Bone>();
        bone->_IsHead = p.head;
        bone->_Ragdoll = RagdollFor(p);
        // The bones come out in the order of the body file, and the soldier component receives the
        // same list.
        bones.emplace_back(bone);
        // While the soldier lives no part takes part in physics: arrows meet the soldier's
        // capsule and stick into the nearest part (Projectile). A part's rigid body, collider
        // and joint are made when the body falls as a ragdoll.
        part->AddComponent<vx::MeshRenderer>(MeshFor(p), p.color);
    }
}

// Assembles one soldier from the bottom up: collider, agent, animator and combat first, then the
// parts, then the melee or ranged component that refers to them. It reads the shared body at the
// moment it runs, so the body must have been loaded.
vx::GameObject* BuildSoldier(vx::Scene& scene, const std::string& name, const UnitSoldierStats& stats,
                             const vx::Color& tint) {
    const BodyDef& b = State().body;
    const BattleLayers& layers = LayersStore();
    const bool ranged = stats.kind == UnitSoldierStats::Kind::Ranged;

    vx::GameObject* root = scene.CreateObject(name);
    root->SetLayer(layers.soldier);
    root->SetTag("Soldier");
    auto* capsule = root->AddComponent<vx::CapsuleCollider>();
    capsule->SetRadius(b.capsuleRadius);
    capsule->SetHeight(b.capsuleHeight);
    // The centre sits at half the height, 1.1 for a capsule of 2.2, so that its lower end is at
    // the root's origin, where the feet are.
    capsule->SetCenter(vx::Vec3(0.0f, b.capsuleHeight * 0.5f, 0.0f));

    auto* agent = root->AddComponent<vx::NavMeshAgent>();
    agent->SetRadius(b.agentRadius);
    agent->SetHeight(b.agentHeight);
    agent->SetSpeed(stats.speed);
    agent->SetAcceleration(b.agentAcceleration);
    agent->SetAngularSpeed(b.agentAngularSpeed);
    agent->SetAvoidancePriority(b.avoidancePriority);
    agent->SetEnabled(false);  // enabled when the soldier registers with its side

    // Soldiers of the same kind and attack period get the same controller object here, while each
    // has its own Animator component.
    auto* animator = root->AddComponent<vx::Animator>(ControllerFor(ranged, stats.attackPeriod));
    auto* animations = root->AddComponent<SoldierAnimations>();
    animations->_SoldierAnimator = animator;
    auto* combat = root->AddComponent<SoldierCombat>();
    combat->_SoldierAnimations = animations;
    combat->_Animator = animator;

    std::vector<vx::Ref<Bone>> bones;
    AddBodyParts(scene, root, bones);
    // Only the part named "Chest" takes the side's tint, replacing its colour from the body file.
    // The other parts keep theirs.
    for (const vx::Ref<Bone>& bone : bones)
        if (vx::MeshRenderer* r = bone->GetComponent<vx::MeshRenderer>(); r && bone->GetGameObject().GetName() == "Chest")
            r->color = tint;

    vx::GameObject* selection = scene.CreateObject("Selection", root);
    selection->GetTransform().SetLocalPosition(vx::Vec3(0.0f, 0.05f, 0.0f));
    auto* ring = selection->AddComponent<vx::MeshRenderer>(SelectionRingMesh(b.selectionRadius), b.selectionColor);
    ring->unlit = true;
    ring->castShadows = false;
    // Squashes the capsule mesh to a twentieth of its height, which makes it a flat disc just
    // above the ground.
    selection->GetTransform().SetLocalScale(vx::Vec3(1.0f, 0.05f, 1.0f));
    // Starts hidden; the soldier holds a reference to it through _SelectionParticle.
    selection->SetActive(false);

    Soldier* soldier = nullptr;
    // Only the kind-specific parts are set in the two branches; what both kinds share is set once
    // after them through the base pointer.
    if (ranged) {
        auto* r = root->AddComponent<RangedSoldier>();
        r->_DefaultSpeed = stats.speed;
        r->_Animator = animator;
        r->_MyBones = bones;
        r->_ProjectileTemplate = vx::Template(kArrowTemplate);
        vx::GameObject* spawn = scene.CreateObject("ArrowSpawn", root);
        spawn->GetTransform().SetLocalPosition(b.arrowSpawn);
        // An empty child object marks the place, so it moves and turns with the soldier.
        r->ProjectileCreationPlace = spawn->GetRef();
        vx::GameObject* bow = scene.CreateObject("Bow", root);
        bow->GetTransform().SetLocalPosition(vx::Vec3(-0.45f, 1.6f, 0.4f));
        auto* bowAnimator = bow->AddComponent<vx::Animator>(BowController());
        auto* firearm = bow->AddComponent<Firearm>();
        firearm->_WeaponAnimator = bowAnimator;
        r->_Firearm = firearm;
        vx::GameObject* drawn = scene.CreateObject("DrawingArrow", bow);
        Shared& shared = State();
        // The arrow in the hand has one mesh for all archers, made again only when the arrow size
        // has changed.
        if (!shared.drawnArrow || shared.drawnArrowSize != b.arrowSize) {
            shared.drawnArrow = vx::MakeMesh(vx::MeshBuilder::Box(b.arrowSize));
            shared.drawnArrowSize = b.arrowSize;
        }
        drawn->AddComponent<vx::MeshRenderer>(shared.drawnArrow, vx::Color{0.5f, 0.35f, 0.2f, 1.0f});
        // Hidden at first, since the bow is not drawn when the soldier appears.
        drawn->SetActive(false);
        r->_DrawingArrow = drawn->GetRef();
        auto* reloadEnd = root->AddComponent<EndReloadingKeyAnimation>();
        reloadEnd->_SoldierCombat = combat;
        reloadEnd->_Soldier = r;
        soldier = r;
    } else {
        auto* m = root->AddComponent<MeleeSoldier>();
        m->_DefaultSpeed = stats.speed;
        // Only the melee soldier takes the attack distance; the range is set below for both kinds.
        m->_AttackDistance = stats.attackDistance;
        m->_Animator = animator;
        m->_MyBones = bones;
        soldier = m;
    }
    soldier->_Range = stats.range;
    soldier->_IsLeather = stats.leather;
    soldier->_Agent = agent;
    soldier->_SoldierCombat = combat;
    soldier->_SelectionParticle = selection->GetRef();
    // Combat and soldier refer to each other. The combat component is made first, so its link back
    // can only be set once the soldier exists.
    combat->_Soldier = soldier;
    return root;
}

// Builds the flying arrow; it shares its size with the arrow drawn at the bow, so the two match.
vx::GameObject* BuildArrow(vx::Scene& scene) {
    const BodyDef& b = State().body;
    vx::GameObject* root = scene.CreateObject(kArrowTemplate);
    root->SetLayer(LayersStore().projectile);
    auto* rb = root->AddComponent<vx::Rigidbody>();
    rb->SetMass(b.arrowMass);
    // An arrow is thin and fast, and with step-by-step tests alone it could pass through a target
    // between two steps.
    rb->SetContinuousCollision(true);
    auto* box = root->AddComponent<vx::BoxCollider>();
    box->SetSize(b.arrowSize);
    // As a trigger the box reports what it meets without pushing it, so a hit does not shove the
    // soldier aside.
    box->SetTrigger(true);
    auto* p = root->AddComponent<Projectile>();
    p->_Rb = rb;
    // These are the sound names listed in the body file; an empty list leaves the arrow without
    // impact sounds.
    for (const std::string& s : b.arrowImpactSounds) p->_ImpactSources.emplace_back(s);
    looks::AddArrowModel(*root, b.arrowSize.z);
    return root;
}

// An effect that removes itself after a while (order markers).
class SelfDestruct : public vx::Behaviour {
    // Invoke takes the method as text, so the method, this entry and the string in Start must be
    // renamed together.
    VX_OPERATIONS(SelfDestruct, vx::Behaviour, VX_OP(Expire))
public:
    // Read once in Start, so it has to be set right after the component is added, as BuildEffect
    // does.
    float lifetime = 1.0f;  // seconds
    void Start() override { Invoke("Expire", lifetime); }
    void Expire() { GetScene().Destroy(&GetGameObject()); }
};

// The mesh is taken by value: the marker builders pass a copy of the shared marker mesh, and each
// object built gets a mesh of its own. Unlit and without shadows, the effect looks the same in any
// light.
vx::GameObject* BuildEffect(vx::Scene& scene, const char* name, vx::Mesh mesh, vx::Color color, float lifetime) {
    vx::GameObject* root = scene.CreateObject(name);
    auto* r = root->AddComponent<vx::MeshRenderer>(vx::MakeMesh(std::move(mesh)), color);
    r->unlit = true;
    r->castShadows = false;
    root->AddComponent<SelfDestruct>()->lifetime = lifetime;
    return root;
}

// The blood of a hit: a burst of drops sprayed up and away from the blow (behind the one hit,
// whose rotation the copy takes), falling as drawn-out drops, landing as small splats on the ground
// and fading there; the object goes with its last drop. `lifetime` is a drop's longest life.
vx::GameObject* BuildBlood(vx::Scene& scene, float lifetime) {
    vx::GameObject* root = scene.CreateObject(kBloodTemplate);
    auto* spray = root->AddComponent<vx::ParticleEmitter>();
    spray->looping = false;
    spray->duration = 0.02f;
    // No steady stream: all drops come from the single burst. The burst count and the particle
    // limit are both 12, so a larger burst needs both raised.
    spray->rateOverTime = 0.0f;
    spray->burstCount = 12;
    spray->maxParticles = 12;
    spray->shape = vx::EmitterShape::Cone;
    spray->shapeRadius = 0.12f;
    spray->coneAngle = 35.0f;
    // The tilt of 55 degrees sends the cone upwards, and the half turn points it backwards from
    // the way the copy faces.
    spray->shapeRotation = {-55.0f, 180.0f, 0.0f};
    spray->startSpeed = 4.0f;
    spray->speedVariation = 0.6f;
    spray->gravityModifier = 1.0f;
    spray->drag = 0.3f;
    spray->startLifetime = lifetime;
    spray->lifetimeVariation = 0.2f;
    // Start and end size are equal, so a drop does not shrink in flight; the end colour's zero
    // alpha is what makes it vanish.
    spray->startSize = spray->endSize = 0.13f;
    spray->sizeVariation = 0.5f;
    spray->startColor = {0.55f, 0.02f, 0.02f, 1.0f};
    spray->endColor = {0.30f, 0.01f, 0.01f, 0.0f};
    spray->fadeStart = 0.45f;
    spray->renderMode = vx::ParticleRenderMode::Drop;
    spray->lengthScale = 0.06f;
    spray->landOnGround = true;
    spray->landedSizeScale = 3.2f;
    // The emitter removes the object itself, so no SelfDestruct is added here.
    spray->destroyWhenDone = true;
    return root;
}

// A one-shot sound object: plays its library clip at once and removes itself when done.
vx::GameObject* BuildSound(vx::Scene& scene, const std::string& name, const std::string& clip) {
    vx::GameObject* root = scene.CreateObject(name);
    auto* source = root->AddComponent<vx::AudioSource>();
    // The clip is looked up when the object is built, not when its template is registered.
    source->SetClip(vx::ClipLibrary::Get(clip));
    source->SetPlayOnAwake(true);
    // Fully spatial, so the sound is heard from where the object is placed in the battle.
    source->SetSpatialBlend(1.0f);
    source->SetDestroyWhenDone(true);
    return root;
}

}  // namespace

// Returns a reference to the one shared set of layers, not a copy.
const BattleLayers& GetBattleLayers() { return LayersStore(); }

// Gives each part's place relative to the soldier's root in the unposed body, by adding its offset
// to its parent's place. With "Hips" at height 1.0 and "Chest" 0.5 above it, "Chest" comes out at
// 1.5. A part without a parent starts from zero, and the list is empty until the body has been
// loaded.
std::vector<std::pair<std::string, vx::Vec3>> SoldierPartOrigins() {
    std::map<std::string, vx::Vec3> at;
    std::vector<std::pair<std::string, vx::Vec3>> out;
    for (const BodyPartDef& p : State().body.parts) {
        const auto parent = at.find(p.parent);
        const vx::Vec3 place = (parent != at.end() ? parent->second : vx::Vec3(0.0f)) + p.position;
        at[p.name] = place;
        out.emplace_back(p.name, place);
    }
    return out;
}

// Parses into a body that is thrown away, so checking a text does not change the body the
// templates use.
vx::Status CheckSoldierBody(std::string_view text, const std::string& fileName) {
    BodyDef unused;
    return ParseBodyText(text, fileName, unused);
}

// Does its work only on the first call. Both outcomes are remembered: a later call returns the
// first result, with the same error text after a failure, and does not read the file again.
bool RegisterBattleTemplates(std::string& error) {
    static bool done = false;
    static std::string firstError;
    if (done) {
        error = firstError;
        return firstError.empty();
    }
    // Set before the loading, so a failed attempt counts as done too.
    done = true;

    // On failure nothing has been registered and no layer rule has been set; the shared body keeps
    // its initial values, which have no parts.
    if (vx::Status st = LoadSoldierBody(std::string(VX_CONTENT_DIR) + "/soldier_body.json", State().body); !st) {
        firstError = st.error();
        error = firstError;
        return false;
    }

    // Layers and what meets what: flying arrows meet ground, scenery, living soldiers' capsules
    // (which also catch pointer presses) and the body parts of the fallen, never each other.
    // The fallen lie on the ground and on scenery but pass through each other (and their own
    // limbs), as a pile of thousands of jointed bodies would cost more than the battle.
    BattleLayers& l = LayersStore();
    vx::Layers::SetLayerName(l.soldier, "Soldier");
    vx::Layers::SetLayerName(l.bodyPart, "BodyPart");
    vx::Layers::SetLayerName(l.projectile, "Projectile");
    vx::Layers::SetLayerName(l.sandboxItem, "SandboxItem");
    const int ignoreRaycast = 2, water = 4;
    vx::Physics::SetLayerCollision(l.projectile, l.soldier, true);
    vx::Physics::SetLayerCollision(l.projectile, ignoreRaycast, false);
    vx::Physics::SetLayerCollision(l.projectile, l.projectile, false);
    // The living walk through the fallen and, by the next line, through each other. Without this,
    // capsules in a tight rank would push one another in the physics as well as being steered by
    // their agents.
    vx::Physics::SetLayerCollision(l.soldier, l.bodyPart, false);
    vx::Physics::SetLayerCollision(l.soldier, l.soldier, false);
    vx::Physics::SetLayerCollision(ignoreRaycast, l.bodyPart, false);
    vx::Physics::SetLayerCollision(l.bodyPart, l.bodyPart, false);
    vx::Physics::SetLayerCollision(water, l.soldier, false);
    vx::Physics::SetLayerCollision(water, ignoreRaycast, false);
    vx::Physics::SetLayerCollision(water, l.bodyPart, false);
    vx::Physics::SetLayerCollision(water, water, false);

    // Paths of the body parts from the soldier root, for the animation tracks.
    for (const BodyPartDef& p : State().body.parts)
        State().partPaths[p.name] = p.parent.empty() ? p.name : State().partPaths[p.parent] + "/" + p.name;

    // One soldier template per unit type of the game's armies.
    ArmyData& armies = ArmyData::Default();
    // Several steps depend on the part paths being complete by now, because a soldier's clips are
    // built from them when its template is run.
    for (const Ranks& unit : armies.Units()) {
        const std::string name = unit._TemplateSoldiersRank.GetName();
        const UnitSoldierStats* stats = armies.FindStats(armies.UnitId(&unit));
        // A unit without a template name or without stats gets no soldier template and is passed
        // over without an error.
        if (name.empty() || !stats) continue;
        // Tests for the prefix: an id such as "roman_archer" counts as Roman, while one with
        // "roman" further on does not.
        const bool roman = armies.UnitId(&unit).rfind("roman", 0) == 0;
        const vx::Color tint = roman ? vx::Color{0.75f, 0.1f, 0.1f, 1.0f} : vx::Color{0.25f, 0.35f, 0.6f, 1.0f};
        // The builder below may run long after this loop, so it captures copies instead of
        // pointers into the army data.
        const UnitSoldierStats s = *stats;
        const std::string unitId = armies.UnitId(&unit);
        vx::TemplateRegistry::Register(name, [name, s, tint, unitId](vx::Scene& scene) {
            // The soldier must be complete before it is dressed, as the looks are put on the
            // finished object.
            vx::GameObject* soldier = BuildSoldier(scene, name, s, tint);
            looks::DressSoldier(*soldier, unitId);        // side colours, helmet, shield and weapon
            looks::AddClothingVariety(*soldier, unitId);  // no two ranks in one cloth
            return soldier;
        });
    }

    vx::TemplateRegistry::Register(kArrowTemplate, [](vx::Scene& scene) { return BuildArrow(scene); });
    // Copied out of the shared body so that the builders carry their lifetimes with them.
    const float marker = State().body.markerLifetime, blood = State().body.bloodLifetime;
    vx::TemplateRegistry::Register(kMarkerTemplate, [marker](vx::Scene& scene) {
        // The two marker templates differ only in name and in the flag that picks the mesh.
        return BuildEffect(scene, kMarkerTemplate, *looks::OrderMarkerMesh(false), {}, marker);
    });
    vx::TemplateRegistry::Register(kAttackMarkerTemplate, [marker](vx::Scene& scene) {
        return BuildEffect(scene, kAttackMarkerTemplate, *looks::OrderMarkerMesh(true), {}, marker);
    });
    vx::TemplateRegistry::Register(kBloodTemplate, [blood](vx::Scene& scene) { return BuildBlood(scene, blood); });

    // The one-shot sounds of the sound table.
    static const std::pair<const char*, const char*> kSounds[] = {
        {"Sound_Hit", "hit"},           {"Sound_LeatherHit", "leather_hit"}, {"Sound_Whoosh", "sword_swing"},
        {"Sound_DrawArrow", "arrow_draw"}, {"Sound_ArrowRelease", "arrow_release"}, {"Sound_Step", "footstep"},
        {"Sound_Pop", "pop"},           {"Sound_Click", "click"},           {"Sound_DeleteSoldier", "delete"},
        {"Sound_ChangeChapter", "chapter_change"}, {"Sound_StartBattle", "start_fanfare"},
        {"Sound_FallBody", "hit"},      {"Sound_ArrowHitBody", "hit"},      {"Sound_ArrowHitGround", "footstep"},
    };
    // Several names may play the same clip: a hit, a falling body and an arrow striking a body all
    // use "hit". A new sound needs only a new row in the table.
    for (const auto& [name, clip] : kSounds) {
        // Gives each builder its own strings, which stay valid after the loop has moved on.
        const std::string n = name, c = clip;
        vx::TemplateRegistry::Register(n, [n, c](vx::Scene& scene) { return BuildSound(scene, n, c); });
    }
    return true;
}

}  // namespace content
