/*
 * Turns the sandbox catalogue's JSON into a list of placeable items, then registers the templates
 * that build them and their placement previews. Parsing needs the army data, because a unit entry
 * borrows its name, icon and template from the unit's record. Each item has a companion record at
 * the same index, and the lookups find it by the item's address. The default catalogue is loaded
 * on first use, and registration works from that copy and stops if it failed to load.
 */
#include "content/sandbox/SandboxCatalogue.h"

#include "content/ArmyData.h"
#include "content/looks/Looks.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/SoldierAnimations.h"
#include "game/core/Army.h"
#include "game/core/Ranks.h"
#include "game/frontend/Localization.h"
#include "game/sandbox/Item.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {
namespace {

constexpr int kPanels = 5;  // nature, Romans, barbarians, camp, siege works and waypoints

// A flat ring lying on the ground (y = lift), for selection marks and previews.
vx::MeshPtr RingMesh(float radius, float width, vx::Color color) {
    vx::Mesh m;
    constexpr int kSegments = 40;
    // The width is centred on the radius: 1.1 with a width of 0.32 runs from 0.94 to 1.26. A ring
    // wider than twice its radius becomes a full disc instead of getting a negative inner edge.
    const float r0 = std::max(radius - width * 0.5f, 0.0f), r1 = radius + width * 0.5f;
    // The loop includes the end value, giving 41 pairs of vertices. The last pair lies on the
    // first, so the final segment closes the ring without wrapping its indices.
    for (int i = 0; i <= kSegments; ++i) {
        const float a = float(i) / float(kSegments) * 6.2831853f;
        const vx::Vec3 d(std::cos(a), 0.0f, std::sin(a));
        m.vertices.push_back({d * r0 + vx::Vec3(0.0f, 0.06f, 0.0f), vx::Vec3s::Up, color, {0.0f, 0.0f}});
        m.vertices.push_back({d * r1 + vx::Vec3(0.0f, 0.06f, 0.0f), vx::Vec3s::Up, color, {1.0f, 0.0f}});
    }
    for (uint32_t i = 0; i < kSegments; ++i) {
        // Even vertices lie on the inner edge and odd ones on the outer. The last segment, i = 39,
        // uses vertices 78 to 81, the last ones made.
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});  // both sides
    }
    m.RecalculateBounds();
    return vx::MakeMesh(std::move(m));
}

// The ring that fits around a footprint of `size` (x by z).
float FootprintRadius(vx::Vec3 size) { return 0.5f * std::sqrt(size.x * size.x + size.z * size.z) + 0.3f; }

// A preview: the ghost of a mesh with a ring on the ground around it, and nothing that takes
// part in physics, so the placement rays pass through it.
vx::GameObject* BuildPreview(vx::Scene& scene, const std::string& name, const vx::MeshPtr& mesh, float ringRadius) {
    vx::GameObject* o = scene.CreateObject(name);
    auto* r = o->AddComponent<vx::MeshRenderer>(looks::GhostMesh(mesh));
    r->castShadows = false;
    // A child of the ghost, so it follows when the preview is moved.
    vx::GameObject* ring = scene.CreateObject("PreviewRing", o);
    auto* rr = ring->AddComponent<vx::MeshRenderer>(RingMesh(ringRadius, 0.32f, vx::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    rr->unlit = true;
    rr->castShadows = false;
    rr->receiveShadows = false;
    return o;
}

vx::Status LoadDefault(SandboxCatalogue& out) {
    const std::string file = std::string(VX_CONTENT_DIR) + "/" + kSandboxCatalogueFile;
    std::string text;
    if (vx::Status st = vx::ReadWholeFile(file, text); !st) return st;
    // The short file name goes to the parser, so its errors name the content file without the
    // directory of this machine.
    return SandboxCatalogue::Parse(text, kSandboxCatalogueFile, ArmyData::Default(), out);
}

// The default catalogue together with the outcome of its one load.
struct DefaultState {
    SandboxCatalogue catalogue;
    vx::Status status;
    bool loaded = false;
};

DefaultState& State() {
    static DefaultState s;
    if (!s.loaded) {
        // Set before loading, so a failed load is not tried again: its status stays, and the
        // catalogue stays empty.
        s.loaded = true;
        s.status = LoadDefault(s.catalogue);
    }
    return s;
}

}  // namespace

// Empty after a failed load, so check DefaultStatus() to tell that from a catalogue without
// entries.
const SandboxCatalogue& SandboxCatalogue::Default() { return State().catalogue; }
const vx::Status& SandboxCatalogue::DefaultStatus() { return State().status; }

// The pointers lead into this catalogue's own storage. They hold until it is destroyed or assigned
// to, and they are what the lookups below expect.
std::vector<const SandboxItem*> SandboxCatalogue::Entries() const {
    std::vector<const SandboxItem*> out;
    for (const SandboxItem& i : items_) out.push_back(&i);
    return out;
}

// Compares addresses, not contents, so a copy of an item is not found. An unknown entry gives a
// static empty string, which keeps the returned reference valid. A unit entry has no scenery kind
// and gives an empty string too.
const std::string& SandboxCatalogue::KindOf(const SandboxItem* entry) const {
    static const std::string none;
    for (size_t i = 0; i < items_.size(); ++i)
        if (&items_[i] == entry) return extras_[i].kind;
    return none;
}

const std::string& SandboxCatalogue::WordOf(const SandboxItem* entry) const {
    static const std::string none;
    for (size_t i = 0; i < items_.size(); ++i)
        if (&items_[i] == entry) return extras_[i].word;
    return none;
}

// `greetingWord` may be null. It is written for any entry found, waypoint or not, and left alone
// when the entry is unknown.
bool SandboxCatalogue::IsWaypoint(const SandboxItem* entry, std::string* greetingWord) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (&items_[i] == entry) {
            if (greetingWord) *greetingWord = extras_[i].waypoint;
            return extras_[i].isWaypoint;
        }
    return false;
}

bool SandboxCatalogue::IsNonScale(const SandboxItem* entry) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (&items_[i] == entry) return extras_[i].nonScale;
    return false;
}

// Works on a local catalogue and moves it to `out` only when every entry has passed, so an error
// leaves `out` empty, never half filled. The first entry with an error ends the parse.
vx::Status SandboxCatalogue::Parse(std::string_view text, const std::string& fileName, ArmyData& armies,
                                   SandboxCatalogue& out) {
    out = SandboxCatalogue();
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Parse(text, fileName, doc); !st) return st;
    vx::JsonRecord root(doc, "");
    std::vector<vx::JsonRecord> entries;
    root.OnlyFields({"comment", "entries"});
    root.Records("entries", entries);
    if (!root.ok()) return root.status();

    SandboxCatalogue c;
    const Army* romans = armies.FindArmy(ArmyData::kRomans);
    std::map<std::string, bool> templates;
    for (vx::JsonRecord& r : entries) {
        SandboxItem item;
        Extra extra;
        // The presence of "unit" selects the form of the entry. A unit entry may add only its
        // spacing, as the rest comes from the unit's record; any other entry describes a piece of
        // scenery in full.
        if (r.Has("unit")) {
            std::string unit;
            r.OnlyFields({"unit", "spacing"});
            r.String("unit", unit);
            r.OptionalFloat("spacing", item._Spacing);
            if (!r.ok()) return r.status();
            const Ranks* rank = armies.FindUnit(unit);
            if (rank == nullptr) r.Fail("unit", "no unit record named \"" + unit + "\"");
            // Exactly 0.5 is refused and exactly 20 accepted. Writing the test as a negated range
            // also refuses a NaN. An omitted spacing is checked too, with the item's default
            // value.
            if (!(item._Spacing > 0.5f && item._Spacing <= 20.0f)) r.Fail("spacing", "must lie between 0.5 and 20");
            // Must come before the lines below, which dereference `rank`; a unit that was not
            // found leaves here.
            if (!r.ok()) return r.status();
            item._Rank = rank;
            item._NameOfItem = rank->_Name;
            extra.word = "unit." + unit + ".name";
            item._SandboxTemplate = rank->_TemplateSoldiersRank;
            item._SandboxTemplatePlacing = vx::Template(rank->_TemplateSoldiersRank.GetName() + kPlacingSuffix);
            item._ImageIcon = rank->_SmallIcon;
            item._RotationByTerain = false;  // soldiers stand upright
            item._NonWater = true;
            // Membership is decided by pointer, so the record found by name has to be the very
            // object in the Roman list. If there is no Roman army, every unit lands on panel 2.
            const bool roman = romans != nullptr && std::find(romans->_AllRanks.begin(), romans->_AllRanks.end(), rank) !=
                                                         romans->_AllRanks.end();
            item._Panel = roman ? 1 : 2;
        } else {
            std::string templateName;
            r.OnlyFields({"name", "word", "scenery", "template", "panel", "rotation_by_terrain", "float_on_water",
                          "non_water", "non_scale", "waypoint"});
            r.String("name", item._NameOfItem);
            r.String("word", extra.word);
            r.String("scenery", extra.kind);
            r.OptionalString("template", templateName);
            r.Int("panel", item._Panel);
            r.OptionalBool("rotation_by_terrain", item._RotationByTerain);
            r.OptionalBool("float_on_water", item._FloatOnWater);
            r.OptionalBool("non_water", item._NonWater);
            r.OptionalBool("non_scale", extra.nonScale);
            // Taken from the field's presence and not its text, so an empty "waypoint" is reported
            // below instead of passing as plain scenery.
            extra.isWaypoint = r.Has("waypoint");
            r.OptionalString("waypoint", extra.waypoint);
            if (!r.ok()) return r.status();
            if (extra.word.empty()) r.Fail("word", "needs the word key of the name");
            if (extra.isWaypoint && extra.waypoint.empty()) r.Fail("waypoint", "needs the word key of the greeting");
            if (!looks::ShapeOfScenery("Scenery_" + extra.kind).mesh)
                r.Fail("scenery", "no scenery kind \"" + extra.kind + "\"");
            if (item._Panel < 0 || item._Panel >= kPanels) r.Fail("panel", "must be 0 to " + std::to_string(kPanels - 1));
            if (item._FloatOnWater && item._NonWater) r.Fail("float_on_water", "an entry cannot float and stay out of the water");
            // Waypoints are named after the item, so several can share one scenery kind: "Old
            // Well" becomes "Sandbox_OldWell" once the spaces are gone. Other scenery is named
            // after its kind, so a second entry of that kind needs its own "template" or it is
            // refused as a duplicate.
            if (templateName.empty()) templateName = (extra.isWaypoint ? "Sandbox_" + item._NameOfItem : "Sandbox_" + extra.kind);
            templateName.erase(std::remove(templateName.begin(), templateName.end(), ' '), templateName.end());
            if (!r.ok()) return r.status();
            item._SandboxTemplate = vx::Template(templateName);
            item._SandboxTemplatePlacing = vx::Template(templateName + kPlacingSuffix);
            item._ImageIcon = "Scenery_" + extra.kind + "_icon";
        }
        // Looking up a new name inserts it as false, so only a repeat enters the branch. Units and
        // scenery share the map, and names are compared after their spaces were removed.
        if (templates[item._SandboxTemplate.GetName()]) {
            r.Fail(r.Has("unit") ? "unit" : "name", "\"" + item._SandboxTemplate.GetName() + "\" is in the catalogue twice");
            return r.status();
        }
        templates[item._SandboxTemplate.GetName()] = true;
        // Both lists must grow together, since the lookups use an item's index to read its extra
        // record.
        c.items_.push_back(std::move(item));
        c.extras_.push_back(std::move(extra));
    }

    out = std::move(c);
    return vx::Status::Ok();
}

// Registers a preview for every entry and a placeable object for every entry that is not a
// soldier. If the default catalogue failed to load it registers nothing, fills `error` and returns
// false; calls after a success return true at once.
bool RegisterSandboxTemplates(std::string& error) {
    const vx::Status& st = SandboxCatalogue::DefaultStatus();
    if (!st.ok()) {
        error = st.error();
        return false;
    }
    static bool done = false;
    if (done) return true;
    done = true;
    looks::RegisterSceneryTemplates();
    const SandboxCatalogue& catalogue = SandboxCatalogue::Default();
    const int itemLayer = GetBattleLayers().sandboxItem;
    const vx::Color markerColor{1.0f, 0.84f, 0.3f, 1.0f};
    for (const SandboxItem* entry : catalogue.Entries()) {
        const std::string name = entry->_SandboxTemplate.GetName();
        const std::string placing = entry->_SandboxTemplatePlacing.GetName();
        if (entry->IsSoldier()) {
            // The soldier is the record's battle template; only its preview is the sandbox's.
            const std::string unitId = ArmyData::Default().UnitId(entry->_Rank);
            const vx::MeshPtr figure = looks::FigureMesh(unitId, SoldierPartOrigins());
            // Units with a machine get the wider ring, 2.0 against 1.1.
            const float ring = looks::LookOfUnit(unitId).machine == looks::Machine::None ? 1.1f : 2.0f;
            // The builder runs after this loop has moved on, so it captures its values by copy,
            // not by reference.
            vx::TemplateRegistry::Register(placing, [placing, figure, ring](vx::Scene& scene) {
                vx::GameObject* o = BuildPreview(scene, placing, figure, ring);
                o->AddComponent<SoldierAnimations>();  // a soldier's preview, for the placement
                return o;
            });
            continue;
        }
        // Worked out once per entry; the object and its preview both use this shape and its mesh.
        const looks::SceneryShape shape = looks::ShapeOfScenery("Scenery_" + catalogue.KindOf(entry));
        std::string greeting;  // word key, in the language of the moment the object is made
        const bool waypoint = catalogue.IsWaypoint(entry, &greeting);
        const bool nonScale = catalogue.IsNonScale(entry);
        // Half the diagonal of the collider's base plus 0.3: a base of 3 by 4 has a diagonal of 5
        // and gives a radius of 2.8.
        const float ring = FootprintRadius(shape.colliderSize);
        const vx::MeshPtr marker = RingMesh(ring, 0.3f, markerColor);
        vx::TemplateRegistry::Register(name, [=](vx::Scene& scene) {
            vx::GameObject* o = scene.CreateObject(name);
            o->SetTag("Scenery");
            o->SetLayer(itemLayer);
            o->AddComponent<vx::MeshRenderer>(shape.mesh);
            auto* box = o->AddComponent<vx::BoxCollider>();
            box->SetSize(shape.colliderSize);
            box->SetCenter(shape.colliderCenter);
            box->SetTrigger(waypoint);  // soldiers walk through a waypoint and are greeted
            if (waypoint) {
                // A still body, so the soldiers' colliders (bodiless) meet its trigger.
                auto* body = o->AddComponent<vx::Rigidbody>();
                body->SetKinematic(true);
                body->SetUseGravity(false);
            }
            vx::GameObject* mark = scene.CreateObject("EditingMarker", o);
            mark->SetLayer(itemLayer);
            auto* r = mark->AddComponent<vx::MeshRenderer>(marker);
            r->unlit = true;
            r->castShadows = false;
            auto* item = o->AddComponent<Item>();
            item->_IsWaypoint = waypoint;
            if (waypoint) item->_CheckpointText = WordTable::Word(greeting);
            item->_NonScaleObject = nonScale;
            // The item keeps a pointer to its ring, which is a child of the same object and shares
            // its layer.
            item->_EditingObjectMarker = mark;
            return o;
        });
        // Registered under the name that Parse stored as the placing template, so the suffix must
        // stay the same in both. The ring has the radius of the placed object's marker.
        vx::TemplateRegistry::Register(placing, [placing, shape, ring](vx::Scene& scene) {
            return BuildPreview(scene, placing, shape.mesh, ring);
        });
    }
    return true;
}

}  // namespace content
