// Rigid bodies: resting on terrain, forces, kinematic following, ragdolls, the layer matrix.
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

namespace vx::test {
namespace {

using BodyTest = PhysicsTest;

// A 33 x 33 grid over 32 x 32 m: a ramp rising along +X from 0 to 4 m, plus a 2 m bump.
std::vector<float> RampHeights(int res) {
    // Row-major fractions of the terrain height, not metres. With res 33, column 24 gives 0.4 * 24
    // / 32 = 0.3, and the bump raises that one grid point to 0.5, which is 5 m at a height of 10.
    std::vector<float> h(size_t(res * res));
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            float fx = float(x) / float(res - 1);
            float bump = (x == 24 && z == 24) ? 0.2f : 0.0f;
            h[size_t(z * res + x)] = 0.4f * fx + bump;
        }
    return h;
}

TEST_F(BodyTest, TerrainHeightfieldMatchesTheGrid) {
    GameObject* ground = Object("Terrain", Vec3(-16, 0, -16));
    auto* terrain = ground->AddComponent<TerrainCollider>();
    std::vector<float> h = RampHeights(33);
    terrain->SetHeightfield(33, Vec3(32, 10, 32), h.data());

    RaycastHit hit;
    struct Sample {
        float x, z, height;
    };
    // Corner (0,0) is the object position; heights are 0..1 of size.y; row-major [z][x].
    for (Sample s : {Sample{-15, -15, 0.125f}, Sample{15, -15, 3.875f}, Sample{0, 5, 2}, Sample{8, 8, 5}}) {
        // World x = -15 is 1 m from the corner at -16, so column 1: 0.4 / 32 * 10 = 0.125 m.
        // Likewise x = 15 is column 31, and (8, 8) falls exactly on the bump at (24, 24). No step
        // has run yet, so the query itself must take the new collider into account.
        ASSERT_TRUE(World().Raycast(Vec3(s.x, 50, s.z), Vec3(0, -1, 0), 100.0f, Layers::kAll, &hit));
        EXPECT_EQ(hit.gameObject, ground);
        EXPECT_NEAR(hit.point.y, s.height, 1e-3f) << s.x << "," << s.z;
    }
    // Takes grid indices and returns metres above the object: 3 m of ramp plus the 2 m bump.
    EXPECT_NEAR(terrain->GetSampleHeight(24, 24), 0.4f * 0.75f * 10 + 2.0f, 1e-4f);

    // New heights replace the old ones.
    std::vector<float> flat(33 * 33, 0.5f);
    terrain->SetHeightfield(33, Vec3(32, 10, 32), flat.data());
    ASSERT_TRUE(World().Raycast(Vec3(8, 50, 8), Vec3(0, -1, 0), 100.0f, Layers::kAll, &hit));
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

TEST_F(BodyTest, TerrainRejectsBadGridsAndClampsHeights) {
    GameObject* ground = Object("Terrain", Vec3(0));
    auto* terrain = ground->AddComponent<TerrainCollider>();
    std::vector<float> h(4 * 4, 0.25f);
    // In a 4 x 4 row-major grid, index 5 is x 1, z 1; index 6 is x 2, z 1; index 9 is x 1, z 2.
    // The size is 4 m high, so a clamped fraction of 1 reads back as 4.
    h[5] = std::nanf("");
    h[6] = 7.0f;
    h[9] = -3.0f;
    terrain->SetHeightfield(4, Vec3(3, 4, 3), h.data());
    EXPECT_EQ(terrain->GetSampleHeight(1, 1), 0.0f);  // not finite: 0
    EXPECT_EQ(terrain->GetSampleHeight(2, 1), 4.0f);  // above 1: clamped
    EXPECT_EQ(terrain->GetSampleHeight(1, 2), 0.0f);  // below 0: clamped
    // This cell has the non-finite sample as one of its corners, so the hit shows that the
    // replaced value still gives a usable shape.
    EXPECT_TRUE(World().Raycast(Vec3(0.5f, 10, 0.5f), Vec3(0, -1, 0), 100.0f, Layers::kAll, nullptr));

    // A single point spans no cell. The call drops the previous grid as well, so the ray that hit
    // above now finds nothing.
    terrain->SetHeightfield(1, Vec3(3, 4, 3), h.data());
    EXPECT_EQ(terrain->GetResolution(), 0);
    EXPECT_FALSE(World().Raycast(Vec3(0.5f, 10, 0.5f), Vec3(0, -1, 0), 100.0f, Layers::kAll, nullptr));
    // A null pointer means no terrain, even with a valid resolution.
    terrain->SetHeightfield(4, Vec3(3, 4, 3), nullptr);
    EXPECT_FALSE(terrain->IsInWorld());
}

TEST_F(BodyTest, DroppedBoxComesToRestOnTheTerrain) {
    GameObject* ground = Object("Terrain", Vec3(-16, 0, -16));
    std::vector<float> flat(33 * 33, 0.3f);
    ground->AddComponent<TerrainCollider>()->SetHeightfield(33, Vec3(32, 10, 32), flat.data());
    GameObject* box = DynamicBox("Box", Vec3(2, 8, 3), Vec3(1), 2.0f);
    auto* rb = box->GetComponent<Rigidbody>();

    // After 0.2 s at 9.81 m/s^2 the speed is near 2 m/s and the drop about 0.2 m, enough to pass
    // both checks while still well above the ground.
    Steps(10);
    EXPECT_LT(box->GetTransform().GetPosition().y, 8.0f);  // falling
    EXPECT_LT(rb->GetVelocity().y, -1.0f);
    // The 4.5 m fall takes roughly 1 s, or 48 steps; the remainder is time to settle and fall
    // asleep.
    Steps(240);
    Vec3 p = box->GetTransform().GetPosition();
    EXPECT_NEAR(p.y, 3.5f, 0.05f);  // resting on the 3 m high ground, half a metre up
    EXPECT_NEAR(p.x, 2.0f, 0.1f);
    EXPECT_NEAR(p.z, 3.0f, 0.1f);
    EXPECT_LT(Length(rb->GetVelocity()), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
    // The box is the one moving body here, and static terrain does not count as awake.
    EXPECT_EQ(World().GetAwakeBodyCount(), 0);
}

TEST_F(BodyTest, ForceModesAndSwitches) {
    // With gravity off, the measured velocity comes from the applied force alone.
    World().SetGravity(Vec3(0));
    struct Case {
        ForceMode mode;
        float mass;
        Vec3 expectedVelocity;  // after one 0.02 s step
    };
    const Case cases[] = {
        {ForceMode::Impulse, 2.0f, {5, 0, 0}},          // 10 N s / 2 kg
        {ForceMode::VelocityChange, 2.0f, {10, 0, 0}},  // mass ignored
        {ForceMode::Force, 2.0f, {0.1f, 0, 0}},         // 10 N over 0.02 s / 2 kg
        {ForceMode::Acceleration, 2.0f, {0.2f, 0, 0}},  // 10 m/s^2 over 0.02 s
    };
    int i = 0;
    for (const Case& c : cases) {
        // Earlier boxes keep drifting along x while later cases run, by 0.6 m at most (10 m/s for
        // three steps), so a spacing of 5 m keeps them from touching.
        GameObject* o = DynamicBox("B" + std::to_string(i), Vec3(float(i) * 5, 0, 0), Vec3(1), c.mass);
        o->GetComponent<Rigidbody>()->AddForce(Vec3(10, 0, 0), c.mode);  // before the body joins the world
        Steps(1);
        Vec3 v = o->GetComponent<Rigidbody>()->GetVelocity();
        EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-3f) << "case " << i;
        ++i;
    }

    // Kinematic bodies ignore forces and gravity; switching gravity off keeps a body afloat.
    World().SetGravity(Vec3(0, -9.81f, 0));
    GameObject* k = DynamicBox("K", Vec3(0, 5, 20), Vec3(1));
    k->GetComponent<Rigidbody>()->SetKinematic(true);
    // On a dynamic body of 1 kg this would give 100 m/s, or some 40 m of travel over the 20 steps,
    // so an ignored impulse is easy to tell apart.
    k->GetComponent<Rigidbody>()->AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    GameObject* f = DynamicBox("Float", Vec3(5, 5, 20), Vec3(1));
    f->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(20);
    EXPECT_FLOAT_EQ(k->GetTransform().GetPosition().y, 5.0f);
    EXPECT_NEAR(f->GetTransform().GetPosition().y, 5.0f, 1e-4f);
    f->GetComponent<Rigidbody>()->SetUseGravity(true);
    // 0.4 s of free fall is about 0.8 m, which brings the box to roughly 4.2, below the 4.5 limit.
    Steps(20);
    EXPECT_LT(f->GetTransform().GetPosition().y, 4.5f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirObjectsAndPushDynamicOnes) {
    Floor();
    GameObject* pusher = DynamicBox("Pusher", Vec3(-3, 0.5f, 0), Vec3(1));
    pusher->GetComponent<Rigidbody>()->SetKinematic(true);
    GameObject* crate = DynamicBox("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    Steps(30);
    // 50 moves of 0.05 m carry the pusher from -3 to -0.5. Its front face starts at -2.5 and meets
    // the crate's near face at -0.5 after 40 moves; the last 10 push the crate to about 0.5.
    // Stepping after each small move makes this a motion of 2.5 m/s rather than one jump.
    for (int i = 0; i < 50; ++i) {
        Vec3 p = pusher->GetTransform().GetPosition();
        pusher->GetTransform().SetPosition(p + Vec3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher->GetTransform().GetPosition().x, -0.5f, 1e-4f);
    EXPECT_GT(crate->GetTransform().GetPosition().x, 0.4f);  // pushed ahead of the pusher

    // A dynamic body moved from code is teleported (keeping its velocity).
    crate->GetTransform().SetPosition(Vec3(10, 3, 10));
    Steps(1);
    EXPECT_NEAR(crate->GetTransform().GetPosition().x, 10.0f, 0.1f);
    EXPECT_LT(crate->GetTransform().GetPosition().y, 3.0f);
}

TEST_F(BodyTest, CollidersOnChildrenFormOneBody) {
    Floor();
    GameObject* cart = Object("Cart", Vec3(0, 3, 0));
    cart->AddComponent<Rigidbody>();
    GameObject* left = Object("Left", Vec3(-1, 3, 0), cart);
    GameObject* right = Object("Right", Vec3(1, 3, 0), cart);
    Box(left, Vec3(1));
    Box(right, Vec3(1));
    Steps(150);
    // The cart has no collider of its own; both child boxes become shapes of its body. The floor
    // is static and is not counted.
    EXPECT_EQ(World().GetBodyCount(), 1);
    // The cart's origin is level with the box centres, so it rests half a box above the floor, and
    // the children keep their offsets.
    EXPECT_NEAR(cart->GetTransform().GetPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(left->GetTransform().GetPosition().y, 0.5f, 0.05f);
    EXPECT_EQ(left->GetComponent<Collider>()->GetAttachedRigidbody(), cart->GetComponent<Rigidbody>());
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(1, 5, 0), Vec3(0, -1, 0), 10.0f, Layers::kAll, &hit));
    // A hit names the object that carries the collider, while the rigidbody is the one found on
    // the parent.
    EXPECT_EQ(hit.gameObject, right);
    EXPECT_EQ(hit.rigidbody, cart->GetComponent<Rigidbody>());

    // Without the body the colliders stay where they are, static.
    cart->GetComponent<Rigidbody>()->SetEnabled(false);
    EXPECT_EQ(left->GetComponent<Collider>()->GetAttachedRigidbody(), nullptr);
    ASSERT_TRUE(World().Raycast(Vec3(-1, 5, 0), Vec3(0, -1, 0), 10.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, left);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(BodyTest, LayerMatrixDecidesWhatMeets) {
    Floor(0);
    GameObject* ghost = DynamicBox("Ghost", Vec3(-2, 2, 0), Vec3(1), 1.0f, 8);
    GameObject* solid = DynamicBox("Solid", Vec3(2, 2, 0), Vec3(1), 1.0f, 9);
    World().SetLayerCollision(8, 0, false);
    EXPECT_FALSE(World().GetLayerCollision(0, 8));  // symmetric
    EXPECT_TRUE(World().GetLayerCollision(9, 0));
    // Just bit 0 is cleared, so layer 8 still meets all the others.
    EXPECT_EQ(World().GetLayerCollisionMask(8), ~1u);
    // Two seconds are plenty for the solid box to drop 1.5 m and settle, while the ghost falls far
    // below the floor.
    Steps(100);
    EXPECT_LT(ghost->GetTransform().GetPosition().y, -2.0f);  // fell through the floor
    EXPECT_NEAR(solid->GetTransform().GetPosition().y, 0.5f, 0.05f);

    // The process-wide matrix seeds new worlds; out-of-range layers are ignored.
    Physics::SetLayerCollision(5, 6, false);
    Physics::SetLayerCollision(40, 6, false);
    // The scene is created after the calls above because a world takes its matrix from the
    // process-wide one when it is made.
    Scene other("Other");
    EXPECT_FALSE(other.GetOrCreateSystem<PhysicsWorld>().GetLayerCollision(6, 5));
    EXPECT_TRUE(other.GetOrCreateSystem<PhysicsWorld>().GetLayerCollision(6, 7));
    EXPECT_FALSE(World().GetLayerCollision(-1, 3));
    scene.MakeCurrent();
    // The matrix outlives this scene; without the reset the 5-6 exclusion would seed worlds made
    // later in the same process.
    Physics::ResetLayerCollisions();
}

// A standing chain of body parts (hips, chest, head) jointed to their parents, as a ragdoll.
class RagdollTest : public PhysicsTest {
protected:
    // Parts are built from the root outwards, each a child of the one before, and joints come last
    // because each needs the Rigidbody of both its parts.
    RagdollTest() {
        Floor();
        soldier = Object("Soldier", Vec3(0));
        hips = Part("Hips", Vec3(0, 1.0f, 0), soldier);
        chest = Part("Chest", Vec3(0, 1.6f, 0), hips);
        head = Part("Head", Vec3(0, 2.2f, 0), chest);
        Joint(chest, hips);
        Joint(head, chest);
    }
    GameObject* Part(const std::string& name, Vec3 pos, GameObject* parent) {
        GameObject* o = Object(name, pos, parent);
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.15f);
        capsule->SetHeight(0.55f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(5.0f);
        // Parts start kinematic, so they hold the pose set by their transforms until Release.
        rb->SetKinematic(true);
        return o;
    }
    void Joint(GameObject* part, GameObject* parent) {
        auto* j = part->AddComponent<CharacterJoint>();
        j->SetConnectedBody(parent->GetComponent<Rigidbody>());
        // The anchor is local to the part. Centres are 0.6 m apart, so 0.3 m down is halfway: for
        // the chest at 1.6 the joint lies at 1.3, with the hips at 1.0.
        j->SetAnchor(Vec3(0, -0.3f, 0));
        // Twist turns about the length of the chain, and the swing axis is perpendicular to it.
        j->SetAxis(Vec3(0, 1, 0));
        j->SetSwingAxis(Vec3(1, 0, 0));
        j->SetTwistLimits(-30, 30);
        j->SetSwingLimits(60, 60);
    }
    void Release() {
        for (GameObject* p : {hips, chest, head}) p->GetComponent<Rigidbody>()->SetKinematic(false);
    }
    GameObject *soldier, *hips, *chest, *head;
};

TEST_F(RagdollTest, KinematicPartsFollowTheAnimatedSoldier) {
    Steps(30);
    // Three parts make two joints, and they exist even while both ends are kinematic.
    EXPECT_EQ(World().GetJointCount(), 2);
    EXPECT_NEAR(head->GetTransform().GetPosition().y, 2.2f, 1e-4f);
    // Moving the root moves the child transforms; the step then brings the bodies along. The ray
    // from above meets the head first, as it is the highest part.
    soldier->GetTransform().SetPosition(Vec3(5, 0, 0));
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(5, 5, 0), Vec3(0, -1, 0), 10.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, head);
}

TEST_F(RagdollTest, CollapsesOntoTheGroundOnceReleased) {
    Steps(10);
    // A small push, as a blow would give, so the chain does not balance on end.
    Release();
    // 8 N s on 5 kg gives the chest 1.6 m/s sideways.
    chest->GetComponent<Rigidbody>()->AddForce(Vec3(8, 0, 0), ForceMode::Impulse);
    Steps(200);
    EXPECT_EQ(World().GetJointCount(), 2);
    for (GameObject* p : {hips, chest, head}) {
        // A capsule lying flat has its centre about one radius, 0.15 m, above the floor. The upper
        // limit leaves room for a part propped on another.
        EXPECT_LT(p->GetTransform().GetPosition().y, 0.45f) << p->GetName();
        EXPECT_GT(p->GetTransform().GetPosition().y, 0.05f) << p->GetName();  // on, not through, the floor
    }
    // Still jointed: neighbouring parts keep their spacing.
    EXPECT_NEAR(Distance(hips->GetTransform().GetPosition(), chest->GetTransform().GetPosition()), 0.6f, 0.1f);
    // Each centre is 0.3 m from the shared joint point, so bending shortens the distance: at the
    // 60 degree swing limit it is 0.6 * cos(30) = 0.52 m, still within the tolerance.
    EXPECT_NEAR(Distance(chest->GetTransform().GetPosition(), head->GetTransform().GetPosition()), 0.6f, 0.1f);
    EXPECT_NEAR(soldier->GetTransform().GetPosition().y, 0.0f, 1e-5f);  // the root stays
}

TEST_F(RagdollTest, DisabledPartsCostNothingUntilEnabled) {
    for (GameObject* p : {hips, chest, head}) {
        // Both components have to go: with just the Rigidbody disabled, the collider would stay in
        // the world as a static one.
        p->GetComponent<Collider>()->SetEnabled(false);
        p->GetComponent<Rigidbody>()->SetEnabled(false);
    }
    Steps(2);
    EXPECT_EQ(World().GetBodyCount(), 0);
    EXPECT_EQ(World().GetJointCount(), 0);
    EXPECT_EQ(World().GetColliderCount(), 1);  // the floor
    for (GameObject* p : {hips, chest, head}) {
        p->GetComponent<Collider>()->SetEnabled(true);
        p->GetComponent<Rigidbody>()->SetEnabled(true);
    }
    // The joints were never set up again, so the count of two below shows that they return with
    // their bodies.
    Release();
    Steps(2);
    EXPECT_EQ(World().GetBodyCount(), 3);
    EXPECT_EQ(World().GetJointCount(), 2);
}

}  // namespace
}  // namespace vx::test
