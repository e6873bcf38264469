// The Animator component in a scene: events reach the object's behaviours by name, disabled
// animators stay silent, the pause stops them, and poses land on the named body parts.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vx;

namespace {

// Stands in for a soldier: counts hit-frame events and records their arguments.
class HitReceiver : public Behaviour {
    VX_OPERATIONS(HitReceiver, Behaviour, VX_OP(TakeDamageAnimKey), VX_OP_INT(Footstep), VX_OP(ActivateRagdoll),
                  VX_OP(Vanish))
public:
    std::vector<double> hitTimes;
    std::vector<int> footsteps;
    int ragdolls = 0;
    static inline int totalHits = 0;  // outlives the receiver
    void TakeDamageAnimKey() {
        hitTimes.push_back(GetScene().GetTime().time);
        ++totalHits;
    }
    void Footstep(int foot) { footsteps.push_back(foot); }
    // Like a dying soldier: switches its animation off from inside an event.
    void ActivateRagdoll() {
        ++ragdolls;
        GetComponent<Animator>()->SetEnabled(false);
    }
    // Like a first-person character dying: destroys its own object.
    void Vanish() { GetScene().Destroy(&GetGameObject()); }
};

// A second receiver on the same object: every behaviour with the operation is called.
class SecondReceiver : public Behaviour {
    VX_OPERATIONS(SecondReceiver, Behaviour, VX_OP(TakeDamageAnimKey))
public:
    int hits = 0;
    void TakeDamageAnimKey() { ++hits; }
};

AnimatorControllerPtr AttackController() {
    auto c = std::make_shared<AnimatorController>("Attack");
    c->AddBool("Attack");
    auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
    auto attack = std::make_shared<AnimationClip>("Attack", 1.0f, true);
    attack->AddEvent(0.35f, "TakeDamageAnimKey").AddEvent(0.6f, "Footstep", OpArg::Int(2));
    int i = c->AddState("Idle", idle);
    int a = c->AddState("Attack", attack);
    c->AddTransition(i, a).If("Attack");
    c->AddTransition(a, i).IfNot("Attack");
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        soldier = scene.CreateObject("Soldier");
        receiver = soldier->AddComponent<HitReceiver>();
        second = soldier->AddComponent<SecondReceiver>();
        animator = soldier->AddComponent<Animator>(AttackController());
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) scene.Step(dt);
    }
    Scene scene{"AnimTest"};
    GameObject* soldier = nullptr;
    HitReceiver* receiver = nullptr;
    SecondReceiver* second = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, HitEventReachesEveryReceiverOncePerLoopAtItsFrame) {
    animator->SetBool("Attack", true);
    Steps(31);  // the first frame enters Attack; then three loops of 1 s
    ASSERT_EQ(receiver->hitTimes.size(), 3u);
    EXPECT_EQ(second->hits, 3);
    // The first frame enters Attack and advances it 0.1 s, so clip time follows scene time: the
    // hit frame (0.35 s) is passed in the frame that ends at t = 0.4, then every second.
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(receiver->hitTimes[k], 0.4 + static_cast<double>(k), 1e-4);
    EXPECT_EQ(receiver->footsteps, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(animator->GetCurrentStateName(), "Attack");
}

TEST_F(AnimatorTest, DisabledAnimatorInactiveObjectAndPausedTimeFireNothing) {
    animator->SetBool("Attack", true);
    Steps(1);
    ASSERT_EQ(animator->GetCurrentStateName(), "Attack");

    animator->SetEnabled(false);
    Steps(20);
    EXPECT_TRUE(receiver->hitTimes.empty());
    EXPECT_EQ(scene.GetSystem<AnimationSystem>()->GetAnimatorCount(), 0u);

    animator->SetEnabled(true);
    soldier->SetActive(false);
    Steps(20);
    EXPECT_TRUE(receiver->hitTimes.empty());

    soldier->SetActive(true);
    scene.GetTime().timeScale = 0.0f;
    Steps(20);
    EXPECT_TRUE(receiver->hitTimes.empty());
    EXPECT_NEAR(animator->GetStateMachine().GetStateTime(), 0.1f, 1e-6f);  // it kept its place

    scene.GetTime().timeScale = 1.0f;
    Steps(3);  // 0.1 -> 0.4 passes the hit frame
    EXPECT_EQ(receiver->hitTimes.size(), 1u);
}

TEST_F(AnimatorTest, EventThatSwitchesTheAnimatorOffEndsItsEvents) {
    auto c = std::make_shared<AnimatorController>();
    auto die = std::make_shared<AnimationClip>("Die", 1.0f, false);
    die->AddEvent(0.1f, "ActivateRagdoll").AddEvent(0.15f, "TakeDamageAnimKey");
    c->AddState("Die", die);
    animator->SetController(c);
    Steps(1, 0.3f);  // one frame passes both events; the first disables the animator
    EXPECT_EQ(receiver->ragdolls, 1);
    EXPECT_TRUE(receiver->hitTimes.empty());
    EXPECT_FALSE(animator->IsEnabled());
    Steps(5);
    EXPECT_EQ(receiver->ragdolls, 1);
}

TEST_F(AnimatorTest, EventThatDestroysTheObjectEndsItsEvents) {
    auto c = std::make_shared<AnimatorController>();
    auto die = std::make_shared<AnimationClip>("Die", 1.0f, false);
    die->AddEvent(0.1f, "Vanish").AddEvent(0.15f, "TakeDamageAnimKey");
    c->AddState("Die", die);
    animator->SetController(c);
    Ref<HitReceiver> watch(receiver);
    HitReceiver::totalHits = 0;
    Steps(1, 0.3f);
    EXPECT_FALSE(watch);  // gone at the end of the frame
    EXPECT_EQ(HitReceiver::totalHits, 0);  // the later event of that frame was not delivered
    EXPECT_EQ(scene.GetSystem<AnimationSystem>()->GetAnimatorCount(), 0u);
}

TEST_F(AnimatorTest, SpeedScalesTheClipAndControllerSwapResetsParameters) {
    animator->SetBool("Attack", true);
    animator->SetSpeed(2.0f);
    Steps(3);  // frame 1 enters Attack; 0.4 s of clip later the hit has passed
    EXPECT_EQ(receiver->hitTimes.size(), 1u);
    animator->SetController(AttackController());
    EXPECT_FALSE(animator->GetBool("Attack"));
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST(AnimatorPose, ChildRotationAndPositionAreInterpolatedAndBlended) {
    Scene scene("Pose");
    GameObject* root = scene.CreateObject("Soldier");
    GameObject* body = scene.CreateObject("Body", root);
    GameObject* arm = scene.CreateObject("ArmR", body);
    GameObject* head = scene.CreateObject("Head", body);
    head->GetTransform().SetLocalPosition({0, 1.7f, 0});

    auto swing = std::make_shared<AnimationClip>("Swing", 1.0f, false);
    swing->AddEulerKey("Body/ArmR", 0.0f, {0, 0, 0}).AddEulerKey("Body/ArmR", 1.0f, {0, 90, 0});
    swing->AddPositionKey("Body/ArmR", 0.0f, {0, 0, 0}).AddPositionKey("Body/ArmR", 1.0f, {0, 2, 0});
    swing->AddEulerKey("Missing/Part", 0.0f, {0, 10, 0});  // absent body parts are skipped
    auto rest = std::make_shared<AnimationClip>("Rest", 1.0f, true);
    rest->AddEulerKey("Body/ArmR", 0.0f, {0, 0, 0});

    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Rest");
    int s = c->AddState("Swing", swing);
    int r = c->AddState("Rest", rest);
    c->AddTransition(s, r).If("Rest").SetDuration(0.5f);
    Animator* anim = root->AddComponent<Animator>(c);

    scene.Step(0.25f);
    scene.Step(0.25f);  // half way through the swing
    Transform& t = arm->GetTransform();
    EXPECT_NEAR(Angle(t.GetLocalRotation(), Euler(0, 45, 0)), 0.0f, 0.5f);
    EXPECT_NEAR(t.GetLocalPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(head->GetTransform().GetLocalPosition().y, 1.7f, 1e-6f);  // not animated: untouched

    scene.Step(0.25f);
    scene.Step(0.25f);  // end of the one-shot swing: holds its last key
    EXPECT_NEAR(Angle(t.GetLocalRotation(), Euler(0, 90, 0)), 0.0f, 0.5f);

    // Blend half way from the held swing pose (90) to the rest pose (0); the rest clip has no
    // position keys, so the position blends toward the bind-time position (0).
    anim->SetBool("Rest", true);
    scene.Step(0.25f);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_NEAR(Angle(t.GetLocalRotation(), Euler(0, 45, 0)), 0.0f, 0.5f);
    EXPECT_NEAR(t.GetLocalPosition().y, 1.0f, 1e-4f);
    scene.Step(0.25f);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_NEAR(Angle(t.GetLocalRotation(), IdentityQuat()), 0.0f, 0.5f);
}

TEST(AnimatorPose, PosesOffStillFiresEvents) {
    Scene scene("Headless");
    scene.GetOrCreateSystem<AnimationSystem>().SetApplyPoses(false);
    GameObject* root = scene.CreateObject("Soldier");
    GameObject* arm = scene.CreateObject("ArmR", root);
    auto* receiver = root->AddComponent<HitReceiver>();
    auto clip = std::make_shared<AnimationClip>("Attack", 1.0f, true);
    clip->AddEulerKey("ArmR", 0.0f, {0, 0, 0}).AddEulerKey("ArmR", 1.0f, {0, 90, 0});
    clip->AddEvent(0.35f, "TakeDamageAnimKey");
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Attack", clip);
    root->AddComponent<Animator>(c);
    for (int i = 0; i < 5; ++i) scene.Step(0.1f);
    EXPECT_EQ(receiver->hitTimes.size(), 1u);
    EXPECT_NEAR(Angle(arm->GetTransform().GetLocalRotation(), IdentityQuat()), 0.0f, 1e-3f);
}
