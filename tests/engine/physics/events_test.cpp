// Trigger and contact events: once per contact start, to both sides and to the body's object,
// and fast small bodies (arrows) that must not pass thin colliders unnoticed.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vx::test {
namespace {

using EventTest = PhysicsTest;

TEST_F(EventTest, CollisionEnterOncePerContactStartOnBothSides) {
    GameObject* floor = Floor();
    auto* floorRec = floor->AddComponent<EventRecorder>();
    GameObject* box = DynamicBox("Box", Vec3(0, 2, 0), Vec3(1));
    auto* boxRec = box->AddComponent<EventRecorder>();
    Steps(150);  // falls, bounces a little, rests
    ASSERT_EQ(boxRec->collisions.size(), 1u);
    ASSERT_EQ(floorRec->collisions.size(), 1u);
    EXPECT_EQ(boxRec->collisions[0], "Floor");
    EXPECT_EQ(floorRec->collisions[0], "Box");
    const Collision& c = boxRec->lastCollision;
    EXPECT_EQ(c.collider, floor->GetComponent<Collider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_GT(c.normal.y, 0.9f);                 // from the floor toward the box
    EXPECT_GT(c.relativeVelocity.y, 3.0f);       // the floor comes up at the falling box
    EXPECT_NEAR(c.point.y, 0.0f, 0.1f);
    EXPECT_LT(floorRec->lastCollision.normal.y, -0.9f);
    EXPECT_EQ(floorRec->lastCollision.rigidbody, box->GetComponent<Rigidbody>());
    EXPECT_TRUE(floorRec->enters.empty());
}

TEST_F(EventTest, TriggerEnterAndExitReachTheBodysObjectToo) {
    GameObject* zone = StaticBox("Zone", Vec3(0, 0, 0), Vec3(2));
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* zoneRec = zone->AddComponent<EventRecorder>();
    World().SetGravity(Vec3(0));
    // A body whose collider sits on a child object.
    GameObject* cart = Object("Cart", Vec3(-4, 0, 0));
    auto* rb = cart->AddComponent<Rigidbody>();
    GameObject* wheel = Object("Wheel", Vec3(-4, 0, 0), cart);
    Box(wheel, Vec3(0.5f));
    auto* cartRec = cart->AddComponent<EventRecorder>();
    auto* wheelRec = wheel->AddComponent<EventRecorder>();
    rb->SetVelocity(Vec3(4, 0, 0));
    Steps(150);  // crosses the zone at 4 m/s: inside for about 0.6 s
    EXPECT_EQ(zoneRec->enters, std::vector<std::string>{"Wheel"});
    EXPECT_EQ(zoneRec->exits, std::vector<std::string>{"Wheel"});
    EXPECT_EQ(wheelRec->enters, std::vector<std::string>{"Zone"});
    EXPECT_EQ(cartRec->enters, std::vector<std::string>{"Zone"});
    EXPECT_EQ(cartRec->exits, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneRec->collisions.empty());
    EXPECT_GT(cart->GetTransform().GetPosition().x, 2.0f);  // triggers do not stop bodies
}

TEST_F(EventTest, StaticCollidersTouchingTriggersStayQuiet) {
    GameObject* zone = StaticBox("Zone", Vec3(0), Vec3(2));
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* rec = zone->AddComponent<EventRecorder>();
    StaticBox("Rock", Vec3(0.5f, 0, 0), Vec3(1));
    Steps(5);
    EXPECT_TRUE(rec->enters.empty());
}

TEST_F(EventTest, LayerMatrixFiltersTriggers) {
    GameObject* zone = StaticBox("Zone", Vec3(0), Vec3(2), 10);
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* rec = zone->AddComponent<EventRecorder>();
    World().SetLayerCollision(10, 11, false);
    DynamicBox("Filtered", Vec3(0, 0.5f, 0), Vec3(0.5f), 1.0f, 11)->GetComponent<Rigidbody>()->SetUseGravity(false);
    DynamicBox("Seen", Vec3(0, -0.5f, 0), Vec3(0.5f), 1.0f, 12)->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(3);
    EXPECT_EQ(rec->enters, std::vector<std::string>{"Seen"});
}

// Who hears a pair's event first follows the colliders' creation, not where their states lie
// in memory: a battle replayed in the same process must deliver its events as the first time.
class EventOrderTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

class HeardLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(GetGameObject().GetName() + " hears " + other.GetGameObject().GetName());
    }
};

TEST_P(EventOrderTest, TheOlderColliderHearsAPairsEventFirst) {
    std::vector<std::string> log;
    World().SetGravity(Vec3(0));
    // A collider made before the zone and destroyed again leaves its memory free for the box's
    // state, which then lies below the zone's.
    GameObject* spare = GetParam() ? StaticBox("Spare", Vec3(100, 0, 0), Vec3(1)) : nullptr;
    Steps(1);
    GameObject* zone = StaticBox("Zone", Vec3(0), Vec3(2));
    zone->GetComponent<Collider>()->SetTrigger(true);
    zone->AddComponent<HeardLog>()->log = &log;
    Steps(1);
    if (spare) scene.Destroy(spare);
    Steps(1);
    GameObject* box = DynamicBox("Box", Vec3(0), Vec3(0.5f));
    box->AddComponent<HeardLog>()->log = &log;
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone hears Box", "Box hears Zone"}));
}

INSTANTIATE_TEST_SUITE_P(FreedMemoryOrNot, EventOrderTest, ::testing::Bool());

// An arrow: a light, thin box body shot at speed along +Z toward a 0.3 m body part at z = 10.
class ArrowTest : public PhysicsTest, public ::testing::WithParamInterface<float> {
protected:
    GameObject* Arrow(bool trigger, float speed) {
        // Aimed high enough that gravity brings it to the part's height at z = 10.
        float t = 10.0f / speed;
        GameObject* a = Object("Arrow", Vec3(0, 1.0f + 0.5f * 9.81f * t * t, 0));
        BoxCollider* box = Box(a, Vec3(0.04f, 0.04f, 0.8f));
        box->SetTrigger(trigger);
        auto* rb = a->AddComponent<Rigidbody>();
        rb->SetMass(0.1f);
        rb->AddForce(Vec3(0, 0, speed * 0.1f), ForceMode::Impulse);
        return a;
    }
    GameObject* Part(bool trigger) {
        GameObject* p = StaticBox("Part", Vec3(0, 1, 10), Vec3(0.3f));
        p->GetComponent<Collider>()->SetTrigger(trigger);
        auto* rb = p->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        return p;
    }
};

TEST_P(ArrowTest, FastBodyEnteringATriggerIsReported) {
    GameObject* part = Part(true);
    auto* partRec = part->AddComponent<EventRecorder>();
    GameObject* arrow = Arrow(false, GetParam());
    auto* arrowRec = arrow->AddComponent<EventRecorder>();
    Steps(30);  // 0.6 s: well past the part
    EXPECT_EQ(partRec->enters, std::vector<std::string>{"Arrow"});
    EXPECT_EQ(arrowRec->enters, std::vector<std::string>{"Part"});
    EXPECT_EQ(partRec->exits.size(), 1u);
    EXPECT_GT(arrow->GetTransform().GetPosition().z, 20.0f);  // passed through the trigger
}

TEST_P(ArrowTest, FastTriggerArrowMeetsASolidPartAndCanStickWhereItHit) {
    GameObject* part = Part(false);
    GameObject* arrow = Arrow(true, GetParam());
    auto* arrowRec = arrow->AddComponent<EventRecorder>();
    Vec3 whereHit(0);
    arrowRec->onEnter = [&](Collider& other) {
        // As the arrow does: stick into what it hit, stop, drop the body.
        whereHit = arrow->GetTransform().GetPosition();
        arrow->GetTransform().SetParent(&other.GetTransform());
        auto* rb = arrow->GetComponent<Rigidbody>();
        rb->SetVelocity(Vec3(0));
        scene.Destroy(rb);
    };
    // Long frames of five physics steps: the destroyed body must not fly on after the hit.
    for (int i = 0; i < 6; ++i) scene.Step(0.1f);
    ASSERT_EQ(arrowRec->enters, std::vector<std::string>{"Part"});
    // The handler saw the arrow where its tip met the part's front face (z = 9.85).
    EXPECT_NEAR(whereHit.z + 0.4f, 9.85f, 0.1f);
    // And it stayed there, not even sagging under gravity.
    EXPECT_NEAR(arrow->GetTransform().GetPosition().z, whereHit.z, 0.05f);
    EXPECT_NEAR(arrow->GetTransform().GetPosition().y, whereHit.y, 0.005f);
    EXPECT_EQ(arrow->GetTransform().GetParent(), &part->GetTransform());
}

TEST_P(ArrowTest, FastSolidBodyDoesNotTunnelThroughAThinPart) {
    GameObject* part = Part(false);
    auto* partRec = part->AddComponent<EventRecorder>();
    GameObject* arrow = Arrow(false, GetParam());
    Steps(30);
    ASSERT_FALSE(partRec->collisions.empty());
    EXPECT_EQ(partRec->collisions[0], "Arrow");
    EXPECT_LT(arrow->GetTransform().GetPosition().z, 10.0f);  // bounced off, not through
}

INSTANTIATE_TEST_SUITE_P(Speeds, ArrowTest, ::testing::Values(40.0f, 50.0f, 60.0f));

TEST_F(EventTest, PassingThroughTriggersKeepsTheArrowFlying) {
    // Two friendly parts pass the arrow through; the third stops it.
    int seen = 0;
    GameObject* arrow = Object("Arrow", Vec3(0, 1, 0));
    Box(arrow, Vec3(0.04f, 0.04f, 0.8f))->SetTrigger(true);
    auto* rb = arrow->AddComponent<Rigidbody>();
    rb->SetMass(0.1f);
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(0, 0, 50));
    for (int i = 0; i < 3; ++i) StaticBox("Part" + std::to_string(i), Vec3(0, 1, 5.0f + float(i) * 0.5f), Vec3(0.3f));
    auto* rec = arrow->AddComponent<EventRecorder>();
    rec->onEnter = [&](Collider& other) {
        ++seen;
        if (other.GetGameObject().GetName() == "Part2") rb->SetVelocity(Vec3(0));
    };
    Steps(10);
    EXPECT_EQ(rec->enters, (std::vector<std::string>{"Part0", "Part1", "Part2"}));
    EXPECT_EQ(seen, 3);
    EXPECT_NEAR(arrow->GetTransform().GetPosition().z + 0.4f, 6.0f - 0.15f, 0.15f);
}

TEST_F(EventTest, ABodyTakenOutByAHandlerMeetsNothingElseOnItsPath) {
    // Both parts are crossed within one step; the first one's handler takes the body out of
    // the world at once, so the second is never met.
    GameObject* arrow = Object("Arrow", Vec3(0, 1, 0));
    Box(arrow, Vec3(0.04f, 0.04f, 0.8f))->SetTrigger(true);
    auto* rb = arrow->AddComponent<Rigidbody>();
    rb->SetMass(0.1f);
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(0, 0, 60));  // 1.2 m a step
    GameObject* first = StaticBox("Part0", Vec3(0, 1, 5.6f), Vec3(0.2f));
    GameObject* second = StaticBox("Part1", Vec3(0, 1, 6.0f), Vec3(0.2f));
    auto* secondRec = second->AddComponent<EventRecorder>();
    auto* rec = arrow->AddComponent<EventRecorder>();
    rec->onEnter = [&](Collider& other) {
        if (&other.GetGameObject() == first) rb->SetEnabled(false);
    };
    Steps(10);
    EXPECT_EQ(rec->enters, std::vector<std::string>{"Part0"});
    EXPECT_TRUE(secondRec->enters.empty());
    EXPECT_FALSE(rb->IsInWorld());
    EXPECT_LT(arrow->GetTransform().GetPosition().z, 5.6f);  // left where it met the first part
}

}  // namespace
}  // namespace vx::test
