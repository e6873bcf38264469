// The Animator component in a scene: events reach the object's behaviours by name, disabled
// animators stay silent, the pause stops them, and poses land on the named body parts.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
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

namespace {

// A fighter's animations: a looping run with footsteps, an attack with a hit and a shot that
// is left by exit time, a fall triggered from outside, blends and a zero-length switch.
AnimatorControllerPtr FighterController() {
    auto c = std::make_shared<AnimatorController>("Fighter");
    c->AddBool("Run");
    c->AddBool("Attack");
    c->AddTrigger("Hit");
    c->AddFloat("Speed", 1.0f);
    auto idle = std::make_shared<AnimationClip>("Idle", 1.3f, true);
    auto run = std::make_shared<AnimationClip>("Run", 0.7f, true);
    run->AddEvent(0.1f, "Step").AddEvent(0.45f, "Step");
    auto attack = std::make_shared<AnimationClip>("Attack", 0.9f, false);
    attack->AddEvent(0.0f, "Swing").AddEvent(0.5f, "Strike");
    auto hit = std::make_shared<AnimationClip>("Hit", 0.4f, false);
    int i = c->AddState("Idle", idle);
    int r = c->AddState("Run", run);
    int a = c->AddState("Attack", attack);
    int h = c->AddState("Hit", hit);
    c->AddTransition(i, r).If("Run").SetDuration(0.2f);
    c->AddTransition(r, i).IfNot("Run").SetDuration(0.15f);
    c->AddTransition(i, a).If("Attack");
    c->AddTransition(r, a).If("Attack").SetDuration(0.1f).SetOffset(0.2f);
    c->AddTransition(a, i).SetExitTime(1.0f).SetDuration(0.1f);
    c->AddTransition(h, i).SetExitTime(0.9f);
    c->AddAnyStateTransition(h).If("Hit").SetCanTransitionToSelf(true);
    return c;
}

// Moves the fighter's parameters the way a battle does, from a seeded sequence.
struct Lcg {
    uint32_t s;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
};

}  // namespace

// The prediction the animation system puts advances off by says "quiet" exactly when the
// advance reports no event, through transitions, blends, exit times, loops and long frames.
TEST(AnimatorStateMachineQuiet, SaysQuietExactlyWhenTheAdvanceReportsNothing) {
    AnimatorStateMachine m(FighterController());
    Lcg rng{7};
    int quiet = 0, loud = 0;
    for (int step = 0; step < 5000; ++step) {
        const uint32_t r = rng.Next() >> 8;
        if (r % 7 == 0) m.SetBool("Run", (r >> 4) & 1);
        if (r % 11 == 0) m.SetBool("Attack", (r >> 5) & 1);
        if (r % 23 == 0) m.SetTrigger("Hit");
        const float dt = r % 97 == 0 ? 2.5f : r % 41 == 0 ? 0.0f : 0.004f + float(r % 40) * 0.001f;
        const bool predicted = m.AdvanceIsQuiet(dt);
        int reported = 0;
        m.Advance(dt, [&](const AnimationClip&, const AnimationEvent&) {
            ++reported;
            return true;
        });
        ASSERT_EQ(predicted, reported == 0) << "step " << step << " dt " << dt << " state " << m.GetCurrentStateName();
        (predicted ? quiet : loud) += 1;
    }
    EXPECT_GT(quiet, 1000);
    EXPECT_GT(loud, 100);
}

namespace {

// What a crowd of fighters did, frame by frame, in the order it happened.
struct FighterLog {
    std::vector<std::string> lines;
};

// A fighter whose events reach into other fighters' animators, as strikes do: a strike sets
// its victim's hit trigger and reads the victim's state, a step reads a neighbour's.
class Fighter : public Behaviour {
    VX_OPERATIONS(Fighter, Behaviour, VX_OP(Step), VX_OP(Swing), VX_OP(Strike))
public:
    FighterLog* log = nullptr;
    int id = 0;
    Animator* self = nullptr;
    Animator* victim = nullptr;
    Animator* neighbour = nullptr;
    void Note(const std::string& what) {
        log->lines.push_back(std::to_string(GetScene().GetTime().frameCount) + " " + std::to_string(id) + " " + what);
    }
    void Step() { Note(std::string("step ") + std::string(neighbour->GetCurrentStateName())); }
    void Swing() { Note("swing " + std::to_string(victim->GetNormalizedTime())); }
    void Strike() {
        Note(std::string("strike ") + std::string(victim->GetCurrentStateName()));
        victim->SetTrigger("Hit");
        if (id % 5 == 0) victim->SetBool("Run", !victim->GetBool("Run"));
        if (id % 13 == 0) victim->SetSpeed(victim->GetSpeed() == 1.0f ? 1.5f : 1.0f);
        if (id % 17 == 0) self->SetBool("Attack", false);
    }
};

FighterLog FightWithAnimators(int workers) {
    const int before = WorkerCount();
    SetWorkerCount(workers);
    FighterLog log;
    {
        Scene scene("Fighters");
        scene.MakeCurrent();
        scene.GetOrCreateSystem<AnimationSystem>().SetApplyPoses(false);
        const AnimatorControllerPtr controller = FighterController();
        constexpr int kCount = 1200;
        std::vector<Animator*> animators;
        std::vector<Fighter*> fighters;
        for (int i = 0; i < kCount; ++i) {
            GameObject* o = scene.CreateObject("Fighter" + std::to_string(i));
            Fighter* f = o->AddComponent<Fighter>();
            f->log = &log;
            f->id = i;
            fighters.push_back(f);
            animators.push_back(o->AddComponent<Animator>(controller));
        }
        Lcg rng{11};
        for (int i = 0; i < kCount; ++i) {
            fighters[size_t(i)]->self = animators[size_t(i)];
            // Victims before and after the striker in the animators' order, near and far.
            fighters[size_t(i)]->victim = animators[rng.Next() % kCount];
            fighters[size_t(i)]->neighbour = animators[size_t((i + (i % 2 ? 1 : kCount - 1)) % kCount)];
        }
        for (int frame = 0; frame < 120; ++frame) {
            for (int k = 0; k < 40; ++k) {
                const uint32_t r = rng.Next() >> 8;
                Animator* a = animators[r % kCount];
                if ((r >> 12) % 3 == 0) a->SetBool("Attack", true);
                else a->SetBool("Run", (r >> 14) & 1);
            }
            if (frame == 60)  // some fall and switch their animation off mid-battle
                for (int i = 3; i < kCount; i += 50) animators[size_t(i)]->SetEnabled(false);
            scene.Step(1.0f / 60.0f);
        }
        for (Animator* a : animators)
            log.lines.push_back(std::string(a->GetCurrentStateName()) + " " + std::to_string(a->GetNormalizedTime()));
    }
    SetWorkerCount(before);
    return log;
}

}  // namespace

// Headless animators whose advances report nothing run on the workers after the others; event
// handlers that read and change other animators see them as the plain order has them: the same
// events, the same readings and the same end, with one worker and with eight.
TEST(AnimationSystemWorkers, EventsReachingIntoOtherAnimatorsSeeThemAsInOrder) {
    const FighterLog one = FightWithAnimators(1);
    const FighterLog eight = FightWithAnimators(8);
    EXPECT_GT(one.lines.size(), 3000u);
    ASSERT_EQ(eight.lines.size(), one.lines.size());
    for (size_t i = 0; i < one.lines.size(); ++i) ASSERT_EQ(eight.lines[i], one.lines[i]) << "line " << i;
}
