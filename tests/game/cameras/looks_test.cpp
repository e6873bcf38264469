// The soldiers' and the battlefield's looks: every unit type dressed in its side's colours
// with a silhouette of its own, arrows, scenery templates and their placement.
#include "content/ArmyData.h"
#include "content/looks/Looks.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace looks = content::looks;

namespace {

const char* const kParts[] = {"Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"};

void RegisterContent() {
    std::string error;
    ASSERT_TRUE(content::RegisterBattleTemplates(error)) << error;
}

std::vector<std::string> UnitIds(bool roman) {
    std::vector<std::string> ids;
    ArmyData& armies = ArmyData::Default();
    for (const Ranks& unit : armies.Units()) {
        const std::string& id = armies.UnitId(&unit);
        if ((id.rfind("roman", 0) == 0) == roman) ids.push_back(id);
    }
    return ids;
}

// Area-weighted mean colour of a mesh's triangles as seen by the player.
vx::Color MeanColor(const vx::Mesh& m) {
    double r = 0, g = 0, b = 0, area = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const vx::MeshVertex& a = m.vertices[m.indices[t]];
        const vx::MeshVertex& v1 = m.vertices[m.indices[t + 1]];
        const vx::MeshVertex& v2 = m.vertices[m.indices[t + 2]];
        const double w = vx::Length(vx::Cross(v1.position - a.position, v2.position - a.position));
        r += w * (a.color.r + v1.color.r + v2.color.r) / 3.0;
        g += w * (a.color.g + v1.color.g + v2.color.g) / 3.0;
        b += w * (a.color.b + v1.color.b + v2.color.b) / 3.0;
        area += w;
    }
    return {float(r / area), float(g / area), float(b / area), 1.0f};
}

vx::GameObject* FindPart(vx::GameObject& root, const std::string& name) {
    if (root.GetName() == name) return &root;
    for (vx::Transform* c : root.GetTransform().GetChildren())
        if (vx::GameObject* f = FindPart(c->GetGameObject(), name)) return f;
    return nullptr;
}

}  // namespace

// Each soldier template wears its unit's dressed parts, shared by every soldier of the type.
TEST(SoldierLooks, TemplatesWearTheirUnitsParts) {
    RegisterContent();
    vx::Scene scene("Looks");
    ArmyData& armies = ArmyData::Default();
    ASSERT_FALSE(armies.Units().empty());
    for (const Ranks& unit : armies.Units()) {
        const std::string& id = armies.UnitId(&unit);
        SCOPED_TRACE(id);
        vx::GameObject* a = vx::Instantiate(scene, unit._TemplateSoldiersRank, {0, 0, 0}, vx::IdentityQuat());
        vx::GameObject* b = vx::Instantiate(scene, unit._TemplateSoldiersRank, {5, 0, 0}, vx::IdentityQuat());
        ASSERT_TRUE(a && b);
        for (const char* part : kParts) {
            vx::GameObject* pa = FindPart(*a, part);
            vx::GameObject* pb = FindPart(*b, part);
            ASSERT_TRUE(pa && pb) << part;
            vx::MeshRenderer* ra = pa->GetComponent<vx::MeshRenderer>();
            vx::MeshRenderer* rb = pb->GetComponent<vx::MeshRenderer>();
            ASSERT_TRUE(ra && rb && ra->mesh);
            EXPECT_EQ(ra->mesh, looks::PartMesh(id, part)) << part;
            EXPECT_EQ(ra->mesh, rb->mesh) << part << " is not shared";  // one instanced batch
            EXPECT_FALSE(ra->mesh->Empty());
        }
        // The artillery brings its engine.
        EXPECT_EQ(FindPart(*a, "Engine") != nullptr, looks::LookOfUnit(id).machine != looks::Machine::None);
    }
}

// Romans are red, barbarians blue and brown: a whole figure, and its shield arm alone, say
// which side a soldier is on.
TEST(SoldierLooks, SidesAreToldApartByColour) {
    for (bool roman : {true, false}) {
        for (const std::string& id : UnitIds(roman)) {
            SCOPED_TRACE(id);
            vx::Mesh figure;
            for (const char* part : kParts) figure.Append(*looks::PartMesh(id, part));
            const vx::Color all = MeanColor(figure);
            const vx::Color hips = MeanColor(*looks::PartMesh(id, "Hips"));
            if (roman) {
                EXPECT_GT(all.r, all.b * 1.5f);
                EXPECT_GT(all.r, all.g * 1.3f);
                EXPECT_GT(hips.r, hips.b * 2.0f);
            } else {
                EXPECT_LT(all.r, all.b * 1.3f + 0.1f);  // blue shirts, grey mail, brown trousers
                EXPECT_LT(hips.r, 0.6f);                // never bright red
                EXPECT_GT(hips.g, hips.r * 0.5f);
            }
        }
    }
    // Side by side, the two sides' infantry differ plainly in their main colour.
    vx::Mesh roman, barbarian;
    for (const char* part : kParts) {
        roman.Append(*looks::PartMesh("roman_legionary", part));
        barbarian.Append(*looks::PartMesh("barbarian_tribesman", part));
    }
    const vx::Color r = MeanColor(roman), b = MeanColor(barbarian);
    EXPECT_GT((r.r - r.b) - (b.r - b.b), 0.3f);
}

// Within a side, every unit type has a silhouette of its own: head gear, weapon arm and shield
// arm together differ for every pair of unit types.
TEST(SoldierLooks, UnitTypesOfASideLookDifferent) {
    for (bool roman : {true, false}) {
        const std::vector<std::string> ids = UnitIds(roman);
        ASSERT_GE(ids.size(), 7u);
        std::map<std::string, std::string> bySignature;
        for (const std::string& id : ids) {
            std::string sig;
            for (const char* part : {"Head", "ArmR", "ArmL", "Chest"}) {
                const vx::Mesh& m = *looks::PartMesh(id, part);
                const vx::Bounds& bounds = m.GetBounds();
                char buf[96];
                std::snprintf(buf, sizeof buf, "%zu:%.2f,%.2f,%.2f;", m.TriangleCount(), bounds.extents.x,
                              bounds.extents.y, bounds.extents.z);
                sig += buf;
            }
            if (looks::LookOfUnit(id).machine != looks::Machine::None) sig += "engine";
            auto [it, fresh] = bySignature.emplace(sig, id);
            EXPECT_TRUE(fresh) << id << " looks like " << it->second;
        }
    }
}

// Long weapons reach out: spears well beyond the hand, swords less; the spear arm is the
// longest part of a spearman.
TEST(SoldierLooks, WeaponsShowTheirReach) {
    auto reach = [](const std::string& id) {
        const vx::Bounds& b = looks::PartMesh(id, "ArmR")->GetBounds();
        return b.center.z + b.extents.z;
    };
    EXPECT_GT(reach("roman_triarius"), 1.5f);
    EXPECT_GT(reach("barbarian_spearman"), 1.5f);
    EXPECT_GT(reach("roman_legionary"), 0.5f);
    EXPECT_LT(reach("roman_legionary"), 1.0f);
    EXPECT_GT(reach("barbarian_chieftain"), reach("barbarian_tribesman"));
}

// An unknown unit id still gets its side's plain infantry look.
TEST(SoldierLooks, UnknownUnitsGetTheirSidesInfantryLook) {
    const looks::UnitLook r = looks::LookOfUnit("roman_newcomer");
    EXPECT_EQ(r.side, looks::Side::Roman);
    EXPECT_EQ(r.shield, looks::Shield::Scutum);
    const looks::UnitLook b = looks::LookOfUnit("someone");
    EXPECT_EQ(b.side, looks::Side::Barbarian);
    EXPECT_EQ(b.shield, looks::Shield::Round);
    EXPECT_EQ(looks::PartMesh("someone", "Tail"), nullptr);
}

// The arrow points along +Z with its iron head in front and is as long as asked.
TEST(SoldierLooks, ArrowPointsForward) {
    const vx::Mesh& arrow = *looks::ArrowMesh(0.8f);
    const vx::Bounds& b = arrow.GetBounds();
    EXPECT_NEAR(b.extents.z * 2.0f, 0.8f, 1e-3f);
    EXPECT_NEAR(b.center.z, 0.0f, 1e-3f);
    // The darkest (iron) vertices sit at the front.
    float ironZ = 0.0f;
    int iron = 0;
    for (const vx::MeshVertex& v : arrow.vertices)
        if (v.color.r < 0.5f && v.color.b > 0.4f) ironZ += v.position.z, ++iron;
    ASSERT_GT(iron, 0);
    EXPECT_GT(ironZ / iron, 0.25f);
}

// A shot arrow flies nose first: its picture turns down as it falls, while the physics body
// keeps the rotation it was shot with.
TEST(SoldierLooks, ArrowTurnsAlongItsFlight) {
    RegisterContent();
    vx::Scene scene("Arrows");
    const vx::Quat launch = vx::Euler(-30.0f, 0.0f, 0.0f);  // 30 degrees up, towards +Z
    vx::GameObject* arrow = vx::Instantiate(scene, vx::Template(content::kArrowTemplate), {0, 50, 0}, launch);
    ASSERT_NE(arrow, nullptr);
    vx::Rigidbody* rb = arrow->GetComponent<vx::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    vx::Transform* model = arrow->GetTransform().Find("ArrowModel");
    ASSERT_NE(model, nullptr);
    // The arrow pushes itself off at its first frame.
    for (int i = 0; i < 3; ++i) scene.Step(1.0f / 60.0f);
    EXPECT_GT(model->GetForward().y, 0.3f);  // climbing
    for (int i = 0; i < 360; ++i) scene.Step(1.0f / 60.0f);
    const vx::Vec3 v = rb->GetVelocity();
    ASSERT_LT(v.y, -5.0f) << "the arrow should be falling by now";
    EXPECT_LT(vx::Angle(model->GetForward(), v), 3.0f);
    EXPECT_LT(vx::Angle(arrow->GetTransform().GetForward(), launch * vx::Vec3s::Forward), 5.0f);
}

// In flight an arrow is drawn thicker, with a pale streak behind it as long as its speed says,
// so the strategy camera sees volleys; once it has stuck it takes its true size, unstreaked.
TEST(SoldierLooks, FlyingArrowsLeaveAStreakThatGoesWhenTheyStick) {
    RegisterContent();
    vx::Scene scene("Arrows");
    vx::GameObject* arrow = vx::Instantiate(scene, vx::Template(content::kArrowTemplate), {0, 50, 0}, vx::Euler(-30.0f, 0.0f, 0.0f));
    ASSERT_NE(arrow, nullptr);
    vx::Rigidbody* rb = arrow->GetComponent<vx::Rigidbody>();
    vx::Transform* model = arrow->GetTransform().Find("ArrowModel");
    ASSERT_TRUE(rb && model);
    vx::Transform* trail = model->Find("ArrowTrail");
    ASSERT_NE(trail, nullptr);
    vx::MeshRenderer* streak = trail->GetGameObject().GetComponent<vx::MeshRenderer>();
    ASSERT_NE(streak, nullptr);
    for (int i = 0; i < 5; ++i) scene.Step(1.0f / 60.0f);
    EXPECT_TRUE(streak->visible);
    EXPECT_TRUE(streak->unlit);
    EXPECT_FALSE(streak->castShadows);
    EXPECT_GT(model->GetLocalScale().x, 1.5f);
    // The streak trails behind the tail, along the flight.
    const vx::Bounds b = streak->GetWorldBounds();
    const float speed = vx::Length(rb->GetVelocity());
    EXPECT_NEAR(vx::Length(b.extents) * 2.0f, std::min(speed * 0.05f, 3.0f), 0.6f);
    EXPECT_LT(vx::Dot(b.center - model->GetPosition(), rb->GetVelocity()), 0.0f);
    // Stuck: held still, as a hit holds it.
    rb->SetKinematic(true);
    for (int i = 0; i < 40; ++i) scene.Step(1.0f / 60.0f);
    EXPECT_FALSE(streak->visible);
    EXPECT_NEAR(model->GetLocalScale().x, 1.0f, 1e-4f);
}

// The order marker, made 2 units above the ordered point, points down at it: its lowest part
// touches the point and it stands no higher than a soldier.
TEST(SoldierLooks, OrderMarkerPointsAtTheGround) {
    for (bool attack : {false, true}) {
        const vx::Mesh& m = *looks::OrderMarkerMesh(attack);
        const vx::Bounds& b = m.GetBounds();
        EXPECT_NEAR(b.Min().y, -2.0f, 0.1f);
        EXPECT_LT(b.Max().y, 1.0f);
        EXPECT_GT(b.extents.x, 1.0f);  // the ring is wider than a soldier
        const vx::Color c = MeanColor(m);
        EXPECT_EQ(c.r > c.g, attack);  // red for an attack, green for a move
    }
}

// Scenery templates build an object with a mesh and a collider around its solid part.
TEST(SceneryLooks, TemplatesHaveMeshAndCollider) {
    vx::Scene scene("Scenery");
    const std::vector<std::string> names = looks::SceneryTemplateNames();
    EXPECT_EQ(names.size(), 16u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        vx::GameObject* o = vx::Instantiate(scene, vx::Template(name), {0, 0, 0}, vx::IdentityQuat());
        ASSERT_NE(o, nullptr);
        vx::MeshRenderer* r = o->GetComponent<vx::MeshRenderer>();
        ASSERT_TRUE(r && r->mesh && !r->mesh->Empty());
        auto* box = o->GetComponent<vx::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The collider reaches the ground and lies within the drawn shape, which stands on the
        // ground (rocks sink in a little).
        const vx::Bounds& mb = r->mesh->GetBounds();
        EXPECT_LE(box->GetCenter().y - box->GetSize().y * 0.5f, 0.05f);
        EXPECT_LE(box->GetSize().y * 0.5f, mb.extents.y + 0.05f);
        EXPECT_GE(mb.center.y - mb.extents.y, -mb.extents.y * 0.7f);
        EXPECT_GT(mb.center.y + mb.extents.y, 0.5f);
    }
}

// The battlefield keeps its fighting ground and the camera's side clear, puts each side's
// banners behind its own line, follows the ground, and is the same for the same seed.
TEST(SceneryLooks, PlacementKeepsTheFieldClear) {
    auto layoutWith = [](uint32_t seed) {
        looks::SceneryLayout l;
        l.halfSize = 120.0f;
        l.seed = seed;
        l.groundHeight = [](float x, float z) { return 0.01f * x + 0.02f * z + 3.0f; };
        return l;
    };
    vx::Scene scene("Field");
    const looks::SceneryLayout layout = layoutWith(11);
    const std::vector<vx::GameObject*> placed = looks::PlaceBattlefieldScenery(scene, layout);
    ASSERT_GT(placed.size(), 40u);
    std::map<std::string, int> kinds;
    for (vx::GameObject* o : placed) {
        const vx::Vec3 p = o->GetTransform().GetPosition();
        const std::string& name = o->GetName();
        ++kinds[name];
        EXPECT_LE(std::fabs(p.x), layout.halfSize) << name;
        EXPECT_LE(std::fabs(p.z), layout.halfSize) << name;
        EXPECT_NEAR(p.y, layout.groundHeight(p.x, p.z), 1e-4f) << name;
        EXPECT_GE(p.z, layout.nearEdgeZ) << name;
        const bool banner = name == looks::kRomanBannerTemplate || name == looks::kBarbarianBannerTemplate;
        if (banner) {
            EXPECT_EQ(name == looks::kRomanBannerTemplate, p.x < 0.0f) << "banner on the wrong side";
        } else {
            EXPECT_TRUE(std::fabs(p.x) > layout.clearHalfX || std::fabs(p.z) > layout.clearHalfZ)
                << name << " stands on the fighting ground at " << p.x << ", " << p.z;
        }
    }
    for (const char* kind : {looks::kOakTemplate, looks::kPineTemplate, looks::kRockTemplate, looks::kFenceTemplate,
                             looks::kHutTemplate, looks::kTentTemplate, looks::kRomanBannerTemplate,
                             looks::kBarbarianBannerTemplate})
        EXPECT_GT(kinds[kind], 0) << kind;

    vx::Scene again("Field2");
    const std::vector<vx::GameObject*> replay = looks::PlaceBattlefieldScenery(again, layoutWith(11));
    ASSERT_EQ(replay.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(replay[i]->GetTransform().GetPosition(), placed[i]->GetTransform().GetPosition());
}
