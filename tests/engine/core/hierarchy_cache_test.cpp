// World transforms and hierarchy activity are cached; these tests change every kind of input
// (locals, parents, activity) on warmed caches and compare with values worked out from scratch.
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// World matrix folded from the locals, root first, without any cached value.
vx::Mat4 ReferenceMatrix(const vx::Transform& t) {
    // The recursion reaches the root first and multiplies each local on the right, so a point
    // passes through the child's transform before its parent's.
    vx::Mat4 local = vx::TRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return t.GetParent() ? ReferenceMatrix(*t.GetParent()) * local : local;
}
vx::Quat ReferenceRotation(const vx::Transform& t) {
    // Rotations are combined apart from the matrices because scale in a matrix would distort them.
    // Normalizing at each level keeps rounding from building up down the chain.
    return t.GetParent() ? glm::normalize(ReferenceRotation(*t.GetParent()) * t.GetLocalRotation())
                         : t.GetLocalRotation();
}
vx::Vec3 ReferenceScale(const vx::Transform& t) {
    // A product per component that ignores rotation, which is the rule GetLossyScale is held to.
    // Under a turned child with an unevenly scaled parent it differs from the true matrix scale,
    // so it must not be derived from the matrix.
    return t.GetParent() ? ReferenceScale(*t.GetParent()) * t.GetLocalScale() : t.GetLocalScale();
}
bool ReferenceActive(const vx::GameObject& o) {
    // The walk starts at the object itself, so one switched-off link anywhere up to the root makes
    // it inactive.
    for (const vx::Transform* t = &o.GetTransform(); t; t = t->GetParent())
        if (!t->GetGameObject().IsActiveSelf()) return false;
    return true;
}

void ExpectWorldMatchesReference(const std::vector<vx::GameObject*>& objects, const std::string& step) {
    // Reading the world values of each object also fills its caches again, so the next change in a
    // test starts from warm ones.
    for (vx::GameObject* o : objects) {
        const vx::Transform& t = o->GetTransform();
        SCOPED_TRACE(step + ": " + o->GetName());
        const vx::Mat4 m = ReferenceMatrix(t);
        const vx::Vec3 p = t.GetPosition();
        // glm matrices are stored by column, and column 3 holds the translation.
        EXPECT_NEAR(p.x, m[3][0], 1e-4f);
        EXPECT_NEAR(p.y, m[3][1], 1e-4f);
        EXPECT_NEAR(p.z, m[3][2], 1e-4f);
        const vx::Quat r = t.GetRotation(), wr = ReferenceRotation(t);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_NEAR(std::abs(glm::dot(r, wr)), 1.0f, 1e-5f);
        const vx::Vec3 s = t.GetLossyScale(), ws = ReferenceScale(t);
        EXPECT_NEAR(s.x, ws.x, 1e-5f);
        EXPECT_NEAR(s.z, ws.z, 1e-5f);
        const vx::Mat4 cached = t.GetLocalToWorldMatrix();
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(cached[c][k], m[c][k], 1e-4f);
        const vx::Vec3 probe = t.TransformPoint({1, 2, 3});
        // The w of 1 makes this a point and not a direction, so the translation is included.
        const vx::Vec4 want = m * vx::Vec4(1, 2, 3, 1);
        EXPECT_NEAR(probe.x, want.x, 1e-4f);
        EXPECT_NEAR(probe.z, want.z, 1e-4f);
    }
}

TEST(TransformCache, WorldValuesFollowEveryChangeAboveThem) {
    vx::Scene scene;
    auto* root = scene.CreateObject("root");
    auto* mid = scene.CreateObject("mid", root);
    auto* leaf = scene.CreateObject("leaf", mid);
    auto* leaf2 = scene.CreateObject("leaf2", mid);
    auto* other = scene.CreateObject("other");
    const std::vector<vx::GameObject*> all{root, mid, leaf, leaf2, other};
    mid->GetTransform().SetLocalPosition({0, 1, 2});
    leaf->GetTransform().SetLocalPosition({1, 0, 0});
    leaf2->GetTransform().SetLocalRotation(vx::Euler(0, 30, 0));
    other->GetTransform().SetPosition({-5, 0, 5});

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes build on one another, so their order matters. Mid has to be under other before
    // other turns, and once leaf has left for the top, the final change of root must still reach
    // mid and leaf2 but no longer leaf.
    const std::vector<Change> changes{
        {"root moves", [&] { root->GetTransform().SetLocalPosition({3, 0, -1}); }},
        {"root turns", [&] { root->GetTransform().SetRotation(vx::Euler(0, 90, 0)); }},
        {"root scales", [&] { root->GetTransform().SetLocalScale({2, 1, 3}); }},
        {"mid turns in world space", [&] { mid->GetTransform().SetRotation(vx::Euler(10, -45, 0)); }},
        {"mid moves in world space", [&] { mid->GetTransform().SetPosition({7, 1, 7}); }},
        {"leaf translates", [&] { leaf->GetTransform().Translate({0, 0, 2}); }},
        {"mid goes under other, pose kept", [&] { mid->GetTransform().SetParent(&other->GetTransform(), true); }},
        {"other turns", [&] { other->GetTransform().Rotate({0, 20, 0}); }},
        {"mid back under root, locals kept", [&] { mid->GetTransform().SetParent(&root->GetTransform(), false); }},
        {"leaf leaves for the top", [&] { leaf->GetTransform().SetParent(nullptr, true); }},
        {"root looks at a point", [&] { root->GetTransform().LookAt({0, 0, 10}); }},
    };
    // This pass fills the caches before the first change; without it that change would meet
    // nothing stale.
    ExpectWorldMatchesReference(all, "start");
    for (const Change& c : changes) {
        c.apply();
        ExpectWorldMatchesReference(all, c.name);
    }
}

TEST(TransformCache, HierarchyVersionChangesBelowAChangeOnly) {
    vx::Scene scene;
    auto* root = scene.CreateObject("root");
    auto* a = scene.CreateObject("a", root);
    auto* a1 = scene.CreateObject("a1", a);
    auto* b = scene.CreateObject("b", root);
    auto version = [](vx::GameObject* o) { return o->GetTransform().GetHierarchyVersion(); };
    (void)a1->GetTransform().GetPosition();  // warm the caches

    uint64_t va = version(a), va1 = version(a1), vb = version(b), vr = version(root);
    a->GetTransform().SetLocalPosition({1, 0, 0});
    // A change gives new versions to the object and what lies below it. The sibling b and the
    // parent keep theirs, so work keyed on a version is not redone for them.
    EXPECT_NE(version(a), va);
    EXPECT_NE(version(a1), va1);
    EXPECT_EQ(version(b), vb);
    EXPECT_EQ(version(root), vr);
    // a1 has no offset of its own, so it takes a's x of 1. The read also refreshes its cached
    // values before root turns.
    EXPECT_NEAR(a1->GetTransform().GetPosition().x, 1.0f, 1e-6f);

    va = version(a), va1 = version(a1), vb = version(b);
    root->GetTransform().SetLocalRotation(vx::Euler(0, 90, 0));
    EXPECT_NE(version(a), va);
    EXPECT_NE(version(a1), va1);
    EXPECT_NE(version(b), vb);
    EXPECT_NEAR(a1->GetTransform().GetPosition().z, -1.0f, 1e-5f);  // +X turned by yaw 90 points to -Z

    // Reads alone change nothing.
    va1 = version(a1);
    (void)a1->GetTransform().GetLocalToWorldMatrix();
    EXPECT_EQ(version(a1), va1);
}

// Counts OnEnable/OnDisable and checks that the hooks see the new activity already.
struct ActivityProbe : vx::Behaviour {
    int enables = 0, disables = 0;
    // Both flags start true and are only ever and-ed, so one hook that sees the wrong state leaves
    // its flag false for good. They also stay true if no hook runs, which is why the counts are
    // checked as well.
    bool sawActiveOnEnable = true, sawInactiveOnDisable = true;
    void OnEnable() override {
        ++enables;
        sawActiveOnEnable = sawActiveOnEnable && GetGameObject().IsActiveInHierarchy();
    }
    void OnDisable() override {
        ++disables;
        sawInactiveOnDisable = sawInactiveOnDisable && !GetGameObject().IsActiveInHierarchy();
    }
};

TEST(ActiveCache, FollowsSetActiveAndReparenting) {
    vx::Scene scene;
    auto* top = scene.CreateObject("top");
    auto* mid = scene.CreateObject("mid", top);
    auto* leaf = scene.CreateObject("leaf", mid);
    auto* offLeaf = scene.CreateObject("offLeaf", mid);
    auto* side = scene.CreateObject("side");
    offLeaf->SetActive(false);
    // Leaf is active at this point, so the probe already has one enable before the first change;
    // that is the 1 in the first row.
    auto* probe = leaf->AddComponent<ActivityProbe>();
    const std::vector<vx::GameObject*> all{top, mid, leaf, offLeaf, side};

    struct Change {
        const char* name;
        std::function<void()> apply;
        int enables, disables;  // probe totals afterwards
    };
    // Hooks are due only when the effective activity of leaf flips. Switching mid off under an
    // inactive top therefore adds nothing, nor does top coming back while mid is off. After moving
    // under offLeaf, leaf stays inactive even when offLeaf joins the active top, until offLeaf
    // itself is switched on. Side then comes back without leaf below it, so the totals stay at 4
    // and 3.
    const std::vector<Change> changes{
        {"top off", [&] { top->SetActive(false); }, 1, 1},
        {"mid off under an inactive top", [&] { mid->SetActive(false); }, 1, 1},
        {"top on, mid still off", [&] { top->SetActive(true); }, 1, 1},
        {"mid on", [&] { mid->SetActive(true); }, 2, 1},
        {"side off", [&] { side->SetActive(false); }, 2, 1},
        {"mid under the inactive side", [&] { mid->GetTransform().SetParent(&side->GetTransform()); }, 2, 2},
        {"leaf to the top level", [&] { leaf->GetTransform().SetParent(nullptr); }, 3, 2},
        {"leaf under offLeaf", [&] { leaf->GetTransform().SetParent(&offLeaf->GetTransform()); }, 3, 3},
        {"offLeaf under top", [&] { offLeaf->GetTransform().SetParent(&top->GetTransform()); }, 3, 3},
        {"offLeaf on", [&] { offLeaf->SetActive(true); }, 4, 3},
        {"side on", [&] { side->SetActive(true); }, 4, 3},
    };
    for (const Change& c : changes) {
        c.apply();
        SCOPED_TRACE(c.name);
        // Each object is compared, not just the probed one, so an activity cache left stale in
        // another branch shows up too.
        for (vx::GameObject* o : all) EXPECT_EQ(o->IsActiveInHierarchy(), ReferenceActive(*o)) << o->GetName();
        EXPECT_EQ(probe->enables, c.enables);
        EXPECT_EQ(probe->disables, c.disables);
        EXPECT_EQ(probe->IsActiveAndEnabled(), ReferenceActive(*leaf));
    }
    EXPECT_TRUE(probe->sawActiveOnEnable);
    EXPECT_TRUE(probe->sawInactiveOnDisable);
}

TEST(ActiveCache, ObjectsCreatedUnderAnInactiveParentStartInactive) {
    vx::Scene scene;
    auto* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    auto* child = scene.CreateObject("child", parent);
    auto* probe = child->AddComponent<ActivityProbe>();
    EXPECT_FALSE(child->IsActiveInHierarchy());
    // Adding a component under an inactive parent must not run OnEnable; the first call comes when
    // the parent is switched on, and exactly once.
    EXPECT_EQ(probe->enables, 0);
    parent->SetActive(true);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(probe->enables, 1);
}

// Change slots: a watched transform raises its bits on every change of its local values (also
// when its world values are stale already, when no refresh walks it), structure bits on
// re-parenting and a new layer; taking clears; a freed slot is handed out again clean.
TEST(ChangeSlots, WatchedTransformsRaiseTheirBitsOnEveryChange) {
    vx::Scene scene;
    auto* root = scene.CreateObject("root");
    auto* part = scene.CreateObject("part", root);
    auto* other = scene.CreateObject("other");
    const uint32_t slot = scene.NewChangeSlot();
    ASSERT_NE(slot, 0u);
    // Two transforms share one slot with a bit each, so a single take tells which of them changed;
    // when both move, the result is 1 | 2 = 3.
    root->GetTransform().WatchChanges(slot, 1);
    part->GetTransform().WatchChanges(slot, 2);
    // Starting to watch does not count as a change.
    EXPECT_EQ(scene.TakeChanges(slot), 0);
    struct Step {
        const char* name;
        std::function<void()> apply;
        uint8_t bits;
    };
    const vx::Transform& t = part->GetTransform();
    // The bits report local changes, not world ones: moving root gives 1 and not 3, although part
    // moves along with it. In the last step other is already the parent of part, yet moving it
    // gives 0 because neither watched transform has changed its own locals.
    const Step steps[] = {
        {"root moved", [&] { root->GetTransform().SetPosition({1, 2, 3}); }, 1},
        {"root moved again, stale", [&] { root->GetTransform().SetPosition({2, 2, 3}); }, 1},
        {"part turned under a stale root", [&] { part->GetTransform().SetLocalRotation(vx::Euler(0, 30, 0)); }, 2},
        {"part scaled", [&] { part->GetTransform().SetLocalScale({2, 2, 2}); }, 2},
        {"both moved", [&] { root->GetTransform().Translate({1, 0, 0}); part->GetTransform().Translate({0, 1, 0}); }, 3},
        {"part's layer", [&] { part->SetLayer(4); }, vx::Transform::kChangeStructure},
        {"the same layer again", [&] { part->SetLayer(4); }, 0},
        {"part re-parented", [&] { part->GetTransform().SetParent(&other->GetTransform()); },
         uint8_t(vx::Transform::kChangeStructure | 2)},
        {"a world read", [&] { (void)t.GetPosition(); }, 0},
        {"an unwatched object moved", [&] { other->GetTransform().SetPosition({5, 0, 0}); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.apply();
        // The whole value is compared, so an extra bit fails as well as a missing one. Taking
        // after each step also keeps one step's bits out of the next.
        EXPECT_EQ(scene.TakeChanges(slot), s.bits);
        EXPECT_EQ(scene.TakeChanges(slot), 0);  // taken
    }
    root->GetTransform().SetPosition({0, 0, 0});
    std::vector<uint8_t> all;
    scene.TakeAllChanges(all);
    // The result is indexed by slot number, so it has to be longer than the slot before it is
    // read. Taking all slots clears them just as a single take does.
    ASSERT_GT(all.size(), slot);
    EXPECT_EQ(all[slot], 1);
    EXPECT_EQ(scene.TakeChanges(slot), 0);

    // This leaves bit 1 pending when the slot is freed. The zero expected from the reused slot
    // shows that a new owner does not inherit a change it never watched.
    root->GetTransform().SetPosition({1, 0, 0});
    scene.FreeChangeSlot(slot);
    const uint32_t again = scene.NewChangeSlot();
    EXPECT_EQ(again, slot);
    EXPECT_EQ(scene.TakeChanges(again), 0);  // nothing left over from before
}

}  // namespace
