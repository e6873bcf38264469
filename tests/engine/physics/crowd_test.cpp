// A crowd's worth of moving colliders: animated kinematic parts and walking capsules are
// followed exactly by queries and events even though the world does little work for them, and
// joints between kinematic parts wait, made but idle, until a part turns dynamic.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Parallel.h"

#include <algorithm>
#include <cstdio>

namespace vx::test {
namespace {

class CrowdTest : public PhysicsTest {
protected:
    GameObject* KinematicBox(const std::string& name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
        GameObject* o = Object(name, pos, parent);
        Box(o, size);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        return o;
    }
    // Distance along +Z from z = -20 to the first thing on the given layers, or -1.
    float RayAlongZ(float x, float y, uint32_t mask = Layers::kAll) {
        RaycastHit hit;
        if (!World().Raycast(Vec3(x, y, -20), Vec3(0, 0, 1), 100.0f, mask, &hit)) return -1.0f;
        return hit.distance;
    }
};

TEST_F(CrowdTest, RaysFollowKinematicPartsStepByStep) {
    GameObject* root = Object("Soldier", Vec3(0));
    GameObject* part = KinematicBox("Part", Vec3(0, 1, 0), Vec3(1), root);
    Steps(2);
    ASSERT_NEAR(RayAlongZ(0, 1), 19.5f, 1e-3f);
    // Moves far smaller than the broadphase's slack and moves far beyond it, by the parent and
    // by the part itself, seen after a step or after an explicit sync (then stepped on).
    struct Move {
        Vec3 rootPos;
        Vec3 partLocal;
        bool step;
    };
    for (Move m : {Move{Vec3(0, 0, 0.03f), Vec3(0, 1, 0), true}, Move{Vec3(0, 0, 0.06f), Vec3(0, 1, 0), true},
                   Move{Vec3(0, 0, 0.06f), Vec3(0, 1, 0.1f), false}, Move{Vec3(0, 0, 3), Vec3(0, 1, 0.1f), true},
                   Move{Vec3(0, 0, 3), Vec3(0, 1, -4), false}, Move{Vec3(0.7f, 0, 3), Vec3(0, 1, -4), true}}) {
        root->GetTransform().SetPosition(m.rootPos);
        part->GetTransform().SetLocalPosition(m.partLocal);
        if (m.step) Steps(1);
        else World().SyncTransforms();
        float front = m.rootPos.z + m.partLocal.z - 0.5f;
        // Hit at its front face; a ray just past its side misses.
        EXPECT_NEAR(RayAlongZ(m.rootPos.x, 1), front + 20.0f, 1e-3f) << front;
        EXPECT_LT(RayAlongZ(m.rootPos.x + 0.52f, 1), 0.0f) << front;
        EXPECT_NEAR(RayAlongZ(m.rootPos.x + 0.48f, 1), front + 20.0f, 1e-3f) << front;
    }
}

TEST_F(CrowdTest, AStillPartNoticesLayerAndScaleChanges) {
    GameObject* part = KinematicBox("Part", Vec3(0, 1, 0), Vec3(1));
    part->SetLayer(9);
    Steps(2);
    EXPECT_GT(RayAlongZ(0, 1, 1u << 9), 0.0f);
    part->SetLayer(10);  // not moved: only the layer differs
    Steps(1);
    EXPECT_LT(RayAlongZ(0, 1, 1u << 9), 0.0f);
    EXPECT_NEAR(RayAlongZ(0, 1, 1u << 10), 19.5f, 1e-3f);
    part->GetTransform().SetLocalScale(Vec3(1, 1, 3));  // now 3 deep
    Steps(1);
    EXPECT_NEAR(RayAlongZ(0, 1, 1u << 10), 18.5f, 1e-3f);
    // Moved and scaled at once.
    part->GetTransform().SetPosition(Vec3(0, 1, 2));
    part->GetTransform().SetLocalScale(Vec3(1, 1, 1));
    Steps(1);
    EXPECT_NEAR(RayAlongZ(0, 1, 1u << 10), 21.5f, 1e-3f);
}

TEST_F(CrowdTest, WalkingPartsMeetArrowsAndRestingBodies) {
    World().SetGravity(Vec3(0));
    // A resting arrow-like trigger body, and a dynamic box at rest.
    GameObject* arrow = DynamicBox("Arrow", Vec3(0, 1, 5), Vec3(0.1f, 0.1f, 0.8f), 0.1f);
    arrow->GetComponent<Collider>()->SetTrigger(true);
    auto* arrowRec = arrow->AddComponent<EventRecorder>();
    GameObject* crate = DynamicBox("Crate", Vec3(0, 1, 10), Vec3(1), 5.0f);
    Steps(2);
    // A walker: a capsule (static collider) carrying a kinematic part, and a trigger riding on it.
    GameObject* walker = Object("Walker", Vec3(0, 0, 0));
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->SetCenter(Vec3(0, 1, 0));
    GameObject* part = KinematicBox("Part", Vec3(0, 1, 0), Vec3(0.5f), walker);
    GameObject* sensor = Object("Sensor", Vec3(0, 1, 0), part);
    Box(sensor, Vec3(0.6f))->SetTrigger(true);
    auto* partRec = part->AddComponent<EventRecorder>();
    for (int i = 0; i < 100; ++i) {  // 5 m/s along +Z for 2 s
        walker->GetTransform().SetPosition(Vec3(0, 0, 0.1f * float(i + 1)));
        Steps(1);
    }
    // The part met the resting arrow (and the arrow the capsule never: neither moves itself,
    // and static colliders meet triggers only through bodies).
    EXPECT_NE(std::find(arrowRec->enters.begin(), arrowRec->enters.end(), "Part"), arrowRec->enters.end());
    EXPECT_NE(std::find(arrowRec->enters.begin(), arrowRec->enters.end(), "Sensor"), arrowRec->enters.end());
    EXPECT_NE(std::find(partRec->enters.begin(), partRec->enters.end(), "Arrow"), partRec->enters.end());
    // And pushed the crate ahead of it.
    EXPECT_NE(std::find(partRec->collisions.begin(), partRec->collisions.end(), "Crate"), partRec->collisions.end());
    EXPECT_GT(crate->GetTransform().GetPosition().z, 10.5f);
}

TEST_F(CrowdTest, JointsBetweenKinematicPartsHoldOnceAPartIsDynamic) {
    Floor();
    GameObject* chest = KinematicBox("Chest", Vec3(0, 2, 0), Vec3(0.4f));
    GameObject* arm = KinematicBox("Arm", Vec3(0.5f, 2, 0), Vec3(0.4f), chest);
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(chest->GetComponent<Rigidbody>());
    joint->SetAnchor(Vec3(-0.25f, 0, 0));
    Steps(3);
    EXPECT_EQ(World().GetJointCount(), 1);
    EXPECT_TRUE(joint->IsActive());
    // The kinematic arm follows its animation, not the joint.
    arm->GetTransform().SetLocalPosition(Vec3(3, 0, 0));
    Steps(3);
    EXPECT_NEAR(arm->GetTransform().GetPosition().x, 3.0f, 1e-4f);

    // Released while the chest stays kinematic: the arm hangs from where the joint is made.
    arm->GetTransform().SetLocalPosition(Vec3(0.5f, 0, 0));
    auto* rb = arm->GetComponent<Rigidbody>();
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    Steps(100);
    EXPECT_EQ(World().GetJointCount(), 1);
    Vec3 p = arm->GetTransform().GetPosition();
    EXPECT_GT(p.y, 1.3f);  // held up, not on the floor
    EXPECT_NEAR(Distance(p, Vec3(0.25f, 2, 0)), 0.25f, 0.05f);  // swung down about the anchor

    // A joint to the world holds a dynamic body in the air too; with a kinematic body it holds
    // nothing and the body follows its object.
    GameObject* lamp = DynamicBox("Lamp", Vec3(5, 3, 0), Vec3(0.3f));
    lamp->AddComponent<CharacterJoint>()->SetAnchor(Vec3(0, 0.5f, 0));
    Steps(50);
    EXPECT_NEAR(Distance(lamp->GetTransform().GetPosition(), Vec3(5, 3.5f, 0)), 0.5f, 0.05f);
    lamp->GetComponent<Rigidbody>()->SetKinematic(true);
    lamp->GetTransform().SetPosition(Vec3(8, 3, 0));
    Steps(5);
    EXPECT_NEAR(Distance(lamp->GetTransform().GetPosition(), Vec3(8, 3, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(World().GetJointCount(), 2);
}

TEST_F(CrowdTest, ManyCollidersComingAndGoingBeforeASync) {
    std::vector<GameObject*> objs;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = i % 3 == 0 ? KinematicBox("K", Vec3(float(i), 0, 0), Vec3(0.5f))
                                   : StaticBox("S", Vec3(float(i), 0, 0), Vec3(0.5f));
        objs.push_back(o);
    }
    // Half leave again before the world ever synced them, some come back at once.
    for (int i = 0; i < 300; i += 2) objs[size_t(i)]->GetComponent<Collider>()->SetEnabled(false);
    for (int i = 0; i < 300; i += 10) objs[size_t(i)]->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_EQ(World().GetColliderCount(), 180);
    Steps(1);
    RaycastHit hit;
    for (int i : {0, 1, 2, 4, 10, 299}) {
        bool in = i % 2 == 1 || i % 10 == 0;
        EXPECT_EQ(World().Raycast(Vec3(float(i), 5, 0), Vec3(0, -1, 0), 10.0f, Layers::kAll, &hit), in) << i;
        if (in) {
            EXPECT_EQ(hit.gameObject, objs[size_t(i)]);
        }
    }
    for (GameObject* o : objs) scene.Destroy(o);
    Steps(1);
    EXPECT_EQ(World().GetColliderCount(), 0);
    EXPECT_EQ(World().GetBodyCount(), 0);
}

TEST_F(CrowdTest, BodiesLeavingInAnyOrderLeaveTheOthersSimulated) {
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 30; ++i) {
        GameObject* o = DynamicBox("Box", Vec3(float(i) * 2.0f, 10, 0), Vec3(0.5f));
        if (i % 4 == 0) o->GetComponent<Rigidbody>()->SetKinematic(true);  // mixed in
        boxes.push_back(o);
    }
    Steps(1);
    // The last, the first and scattered ones in between leave.
    std::vector<int> gone = {29, 1, 14, 2, 27, 15, 3};
    for (int i : gone) boxes[size_t(i)]->GetComponent<Rigidbody>()->SetEnabled(false);
    std::vector<float> before;
    for (GameObject* o : boxes) before.push_back(o->GetTransform().GetPosition().y);
    Steps(10);
    auto left = [&](int i) { return std::find(gone.begin(), gone.end(), i) != gone.end(); };
    for (int i = 0; i < 30; ++i) {
        float y = boxes[size_t(i)]->GetTransform().GetPosition().y;
        bool falls = !left(i) && i % 4 != 0;
        if (falls) {
            EXPECT_LT(y, before[size_t(i)] - 0.1f) << i;
        } else {
            EXPECT_NEAR(y, before[size_t(i)], 1e-5f) << i;
        }
    }
    EXPECT_EQ(World().GetBodyCount(), 30 - int(gone.size()));
    // Back in: they fall again (one falls as a dynamic body once its kinematic switch is off).
    for (int i : gone) boxes[size_t(i)]->GetComponent<Rigidbody>()->SetEnabled(true);
    boxes[0]->GetComponent<Rigidbody>()->SetKinematic(false);
    for (size_t i = 0; i < boxes.size(); ++i) before[i] = boxes[i]->GetTransform().GetPosition().y;
    Steps(10);
    for (int i = 0; i < 30; ++i) {
        float y = boxes[size_t(i)]->GetTransform().GetPosition().y;
        if (i == 0 || i % 4 != 0) {
            EXPECT_LT(y, before[size_t(i)] - 0.1f) << i;
        }
    }
}

// What a walking crowd met, in the order it was told, and where it left what it pushed.
struct CrowdWalk {
    // "frame arrow>walker", sorted: the order within one frame follows the colliders'
    // addresses, which differ between two worlds of one process.
    std::vector<std::string> events;
    std::vector<Vec3> crates;         // where the pushed crates ended
    std::vector<float> rays;          // first hit along each lane at the end
};

class SharedLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        char frame[16];
        std::snprintf(frame, sizeof frame, "%04lld ", static_cast<long long>(GetScene().GetTime().frameCount));
        log->push_back(frame + GetGameObject().GetName() + ">" + other.GetGameObject().GetName());
    }
};

// 2,000 walking capsules at three speeds (the last quarter children of a column object that
// moves too, some changing layer or scale on the way) push crates and are crossed by trigger
// arrows; `workers` threads sync them.
CrowdWalk WalkCapsuleCrowd(int workers) {
    const int before = WorkerCount();
    SetWorkerCount(workers);
    CrowdWalk out;
    {
        Scene scene("CapsuleCrowd");
        scene.MakeCurrent();
        Physics::ResetLayerCollisions();
        PhysicsWorld& world = scene.GetOrCreateSystem<PhysicsWorld>();
        world.SetGravity(Vec3(0));
        GameObject* column = scene.CreateObject("Column");
        std::vector<GameObject*> walkers;
        for (int i = 0; i < 2000; ++i) {
            GameObject* o = scene.CreateObject("W" + std::to_string(i), i >= 1500 ? column : nullptr);
            o->GetTransform().SetPosition(Vec3(float(i % 50) * 1.5f, 0.0f, float(i / 50) * 1.5f));
            auto* c = o->AddComponent<CapsuleCollider>();
            c->SetRadius(0.4f);
            c->SetHeight(1.8f);
            c->SetCenter(Vec3(0, 0.9f, 0));
            walkers.push_back(o);
        }
        std::vector<GameObject*> crates;
        for (int i = 0; i < 40; ++i) {
            GameObject* o = scene.CreateObject("Crate" + std::to_string(i));
            o->GetTransform().SetPosition(Vec3(float(i) * 1.5f + 0.3f, 1.0f, 61.0f));
            o->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f));
            o->AddComponent<Rigidbody>()->SetMass(2.0f);
            crates.push_back(o);
        }
        for (int i = 0; i < 30; ++i) {
            GameObject* o = scene.CreateObject("Arrow" + std::to_string(i));
            o->GetTransform().SetPosition(Vec3(-3.0f, 1.2f, float(i) * 2.0f + 0.5f));
            auto* box = o->AddComponent<BoxCollider>();
            box->SetSize(Vec3(0.8f, 0.05f, 0.05f));
            box->SetTrigger(true);
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetMass(0.1f);
            rb->SetVelocity(Vec3(12.0f, 0.0f, 0.0f));
            o->AddComponent<SharedLog>()->log = &out.events;
        }
        for (int frame = 0; frame < 150; ++frame) {
            for (size_t i = 0; i < walkers.size(); ++i) {
                Transform& t = walkers[i]->GetTransform();
                t.SetLocalPosition(t.GetLocalPosition() + Vec3(0.0f, 0.0f, 0.01f * float(1 + i % 3)));
            }
            if (frame % 30 == 29) column->GetTransform().SetPosition(Vec3(0.05f * float(frame / 30 + 1), 0.0f, 0.0f));
            if (frame == 40)
                for (size_t i = 1; i < walkers.size(); i += 97) walkers[i]->SetLayer(5);
            if (frame == 70)
                for (size_t i = 2; i < walkers.size(); i += 89) walkers[i]->GetTransform().SetLocalScale(Vec3(1.0f, 1.5f, 1.0f));
            scene.Step(scene.GetTime().fixedDeltaTime);
        }
        std::sort(out.events.begin(), out.events.end());
        for (GameObject* c : crates) out.crates.push_back(c->GetTransform().GetPosition());
        for (int lane = 0; lane < 50; ++lane) {
            RaycastHit hit;
            const bool found = world.Raycast(Vec3(float(lane) * 1.5f, 1.0f, -5.0f), Vec3(0, 0, 1), 200.0f,
                                             Layers::kAll, &hit);
            out.rays.push_back(found ? hit.distance : -1.0f);
        }
    }
    SetWorkerCount(before);
    return out;
}

// The walkers' poses and bounds are synced on the workers and their leaves moved in collider
// order afterwards: the same pairs, the same pushes and the same reports with any number of
// threads, bit for bit.
TEST(PhysicsCrowd, ManyWorkersSyncAWalkingCrowdAsOneThreadDoes) {
    const CrowdWalk one = WalkCapsuleCrowd(1);
    const CrowdWalk eight = WalkCapsuleCrowd(8);
    EXPECT_GT(one.events.size(), 100u);
    EXPECT_EQ(eight.events, one.events);
    ASSERT_EQ(eight.crates.size(), one.crates.size());
    int pushed = 0, differing = 0;
    for (size_t i = 0; i < one.crates.size(); ++i) {
        pushed += one.crates[i].z > 61.5f;
        differing += eight.crates[i] != one.crates[i];
    }
    EXPECT_GT(pushed, 10);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(eight.rays, one.rays);
}

}  // namespace
}  // namespace vx::test
