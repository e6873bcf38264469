// Ray casts, sphere casts and overlaps: nearest wins, masks, distances, triggers, disabling.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vx::test {
namespace {

class QueryTest : public PhysicsTest {
protected:
    QueryTest() {
        near_ = StaticBox("Near", Vec3(0, 0, 5), Vec3(1), 8);
        far_ = StaticBox("Far", Vec3(0, 0, 10), Vec3(1), 9);
    }
    GameObject* near_;
    GameObject* far_;
};

TEST_F(QueryTest, RayFindsTheNearerOfTwoBoxes) {
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, near_);
    // The front face is at 5 - 0.5 = 4.5. The ray starts at the origin, so the distance and the z
    // of the hit point are the same number.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider, near_->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);

    // From the other side the far box is nearer; a non-unit direction changes nothing.
    ASSERT_TRUE(World().Raycast(Vec3(0, 0, 20), Vec3(0, 0, -7), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, far_);
    // From z = 20 to the back face at 10.5 is 9.5. If the direction's length of 7 leaked into the
    // result, the distance would come out near 1.36 instead.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, RayRespectsTheLayerMask) {
    RaycastHit hit;
    // The near box stands in front but is on layer 8, so the ray has to pass through it rather
    // than stop there and report a miss.
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, 1u << 9, &hit));
    EXPECT_EQ(hit.gameObject, far_);
    EXPECT_FALSE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, 1u << 3, &hit));
    // "Ignore Raycast" (layer 2) is left out of the default mask, not out of explicit masks.
    near_->SetLayer(2);
    World().SyncTransforms();
    // The near box is still first in line, so finding the far one shows that layer 2 was skipped.
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, kDefaultRaycastLayers, &hit));
    EXPECT_EQ(hit.gameObject, far_);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, 1u << 2, &hit));
    EXPECT_EQ(hit.gameObject, near_);
}

TEST_F(QueryTest, RayRespectsTheMaximumDistance) {
    struct Case {
        float maxDistance;
        GameObject* expected;
    };
    // The face at 4.5 lies between 4.4 and 4.6, which brackets the limit from both sides. A zero
    // or negative length is a miss, not a ray without limit, while infinity is a valid length.
    for (Case c : {Case{4.4f, nullptr}, Case{4.6f, near_}, Case{0.0f, nullptr}, Case{-1.0f, nullptr},
                   Case{Physics::kInfinity, near_}}) {
        // A fresh hit for each case keeps an earlier result from passing as this one's.
        RaycastHit hit;
        bool got = World().Raycast(Vec3(0), Vec3(0, 0, 1), c.maxDistance, Layers::kAll, &hit);
        EXPECT_EQ(got, c.expected != nullptr) << "max distance " << c.maxDistance;
        if (got) {
            EXPECT_EQ(hit.gameObject, c.expected);
        }
    }
    // A zero direction hits nothing and leaves the hit untouched.
    RaycastHit hit;
    // 123 is a marker that no cast here would produce, so finding it afterwards proves that the
    // failed cast wrote nothing to the distance.
    hit.distance = 123.0f;
    EXPECT_FALSE(World().Raycast(Vec3(0), Vec3(0), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.distance, 123.0f);
}

TEST_F(QueryTest, TriggersAreHitUnlessIgnored) {
    // The gate is 0.2 thick around z = 2, so its face at 1.9 comes before both boxes on the ray.
    GameObject* gate = StaticBox("Gate", Vec3(0, 0, 2), Vec3(2, 2, 0.2f));
    gate->GetComponent<Collider>()->SetTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.gameObject, gate);
    // Ignoring triggers must let the ray continue to the solid box behind the gate, not end the
    // search.
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit, QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject, near_);
}

TEST_F(QueryTest, RaycastAllReportsEachColliderOnceNearestFirst) {
    // The ray comes from the far side, so the order expected is the reverse of the order in which
    // the boxes were made. The distances are 9.5 and 14.5.
    std::vector<RaycastHit> hits = World().RaycastAll(Vec3(0, 0, 20), Vec3(0, 0, -1), 100.0f, Layers::kAll);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, far_);
    EXPECT_EQ(hits[1].gameObject, near_);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_EQ(World().RaycastAll(Vec3(0, 0, 20), Vec3(0, 0, -1), 100.0f, 1u << 8).size(), 1u);
}

TEST_F(QueryTest, DisabledCollidersAndInactiveObjectsLeaveTheWorld) {
    // The count is compared with this starting value, so the test does not depend on how many
    // colliders the fixture itself brings.
    int before = World().GetColliderCount();
    near_->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(World().GetColliderCount(), before - 1);
    RaycastHit hit;
    // No step or sync lies between the switch and this ray: disabling a collider must take effect
    // at once.
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, far_);

    // This time the whole object is switched off instead of its collider. With the near collider
    // still disabled, nothing is left to hit.
    far_->SetActive(false);
    EXPECT_FALSE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));

    near_->GetComponent<Collider>()->SetEnabled(true);
    far_->SetActive(true);
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, near_);
    EXPECT_EQ(World().GetColliderCount(), before);

    // Destroying differs from disabling in that a step runs before the next query. near_ must not
    // be used from here on.
    scene.Destroy(near_);
    Steps(1);
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, far_);
}

TEST_F(QueryTest, MovedAndScaledCollidersAreFollowed) {
    near_->GetTransform().SetPosition(Vec3(0, 0, 3));
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    // The box moved to z = 3, so its front face is at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    near_->GetTransform().SetLocalScale(Vec3(1, 1, 4));  // now 4 deep: front face at z = 1
    // A sync alone, with no simulation step, is enough for queries to see the changed scale.
    World().SyncTransforms();
    ASSERT_TRUE(World().Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);

    // A collider on a child follows its parent, and the centre offset is scaled with it.
    GameObject* parent = Object("Parent", Vec3(10, 0, 0));
    // The child stands exactly where its parent does, so after the parent moves to x = 20 the
    // child is there too and the ray at x = 20 meets it.
    GameObject* child = Object("Child", Vec3(10, 0, 0), parent);
    BoxCollider* box = Box(child, Vec3(1));
    box->SetCenter(Vec3(0, 0, 2));
    parent->GetTransform().SetPosition(Vec3(20, 0, 0));
    World().SyncTransforms();
    ASSERT_TRUE(World().Raycast(Vec3(20, 0, -5), Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, child);
    // The centre offset of 2 less half the box's size gives 2 - 0.5 = 1.5.
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
}

TEST_F(QueryTest, SphereCastAndOverlapSphere) {
    RaycastHit hit;
    // A sphere of radius 0.5 passing 0.8 beside the near box's centre still clips it.
    ASSERT_TRUE(World().SphereCast(Vec3(0.8f, 0, 0), 0.5f, Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, near_);
    // The box ends at x = 0.5 and the sphere reaches in to 0.8 - 0.5 = 0.3, so the sphere touches
    // it while a thin ray at x = 0.8 passes by.
    EXPECT_FALSE(World().Raycast(Vec3(0.8f, 0, 0), Vec3(0, 0, 1), 100.0f, 1u << 8, &hit));
    // The sphere first touches the box's edge when its centre is at about z = 4.1, so a sweep of 3
    // ends too early.
    EXPECT_FALSE(World().SphereCast(Vec3(0.8f, 0, 0), 0.5f, Vec3(0, 0, 1), 3.0f, Layers::kAll, &hit));
    // A sphere that starts inside a collider does not report it.
    ASSERT_TRUE(World().SphereCast(Vec3(0, 0, 5), 0.2f, Vec3(0, 0, 1), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, far_);

    // The back of the near box (5.5) and the front of the far one (9.5) are both 2.0 away from z =
    // 7.5. A radius of 2.2 therefore reaches both and 1.5 reaches neither.
    std::vector<Collider*> around = World().OverlapSphere(Vec3(0, 0, 7.5f), 2.2f, Layers::kAll);
    EXPECT_EQ(around.size(), 2u);
    around = World().OverlapSphere(Vec3(0, 0, 7.5f), 2.2f, 1u << 9);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(&around[0]->GetGameObject(), far_);
    EXPECT_TRUE(World().OverlapSphere(Vec3(0, 0, 7.5f), 1.5f, Layers::kAll).empty());
}

TEST_F(QueryTest, MeshColliderIsHitOnItsTriangles) {
    GameObject* ramp = Object("Ramp", Vec3(0, 0, -10));
    auto* mesh = ramp->AddComponent<MeshCollider>();
    // One quad rising from y = 0 at z = -2 to y = 2 at z = 2 (relative to the object).
    mesh->SetTriangles({{-2, 0, -2}, {2, 0, -2}, {2, 2, 2}, {-2, 2, 2}}, {0, 1, 2, 0, 2, 3, 7});
    // Seven indices were given. The last one completes no triple and names no vertex, so it must
    // be dropped, leaving two triangles.
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0, 10, -10), Vec3(0, -1, 0), 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, ramp);
    // The ray falls at the middle of the ramp, where the height is halfway between 0 and 2. That
    // point is on the diagonal shared by both triangles, so the ray must not slip through between
    // them.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    // A slope of 2 over 4 gives a normal with y of about 0.89. It has to point up, towards the
    // side the ray comes from.
    EXPECT_GT(hit.normal.y, 0.7f);
}

TEST(PhysicsStatic, QueriesWithoutAWorldHitNothing) {
    Scene s("Empty");
    s.MakeCurrent();
    RaycastHit hit;
    // The test sets up no physics for this scene, so the static calls have to answer with a miss
    // and an empty list.
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, -1, 0), 10.0f, Layers::kAll, &hit));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 5.0f).empty());
}

}  // namespace
}  // namespace vx::test
