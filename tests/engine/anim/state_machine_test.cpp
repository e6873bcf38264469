// The animator state machine on its own: events per loop, transitions on each condition kind,
// triggers, exit times and blends.
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vx;

namespace {

std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop) {
    return std::make_shared<AnimationClip>(std::move(name), length, loop);
}

struct Fired {
    std::string op;
    float stateTime;
};

// Advances `steps` times by dt and returns the events fired, with the state time after each.
std::vector<Fired> Advance(AnimatorStateMachine& m, int steps, float dt) {
    std::vector<Fired> out;
    for (int i = 0; i < steps; ++i)
        m.Advance(dt, [&](const AnimationClip&, const AnimationEvent& e) {
            out.push_back({e.operation, m.GetStateTime()});
            return true;
        });
    return out;
}

// A soldier-like controller: Idle <-> Run on "Run", Idle/Run -> Attack on "Attack", any state
// -> Dead on "Dead" with the death pose chosen by "DeathIndex".
struct SoldierController {
    std::shared_ptr<AnimatorController> c = std::make_shared<AnimatorController>("Soldier");
    int idle, run, attack, dead0, dead1;
    SoldierController() {
        c->AddBool("Run");
        c->AddBool("Attack");
        c->AddBool("Dead");
        c->AddInt("DeathIndex");
        c->AddTrigger("Hit");
        auto attackClip = Clip("Attack", 1.0f, true);
        attackClip->AddEvent(0.35f, "TakeDamageAnimKey").AddEvent(0.1f, "WhooshSound");
        idle = c->AddState("Idle", Clip("Idle", 2.0f, true));
        run = c->AddState("Run", Clip("Run", 0.8f, true));
        attack = c->AddState("Attack", attackClip);
        dead0 = c->AddState("Dead0", Clip("Dead0", 1.5f, false));
        dead1 = c->AddState("Dead1", Clip("Dead1", 1.5f, false));
        c->AddTransition(idle, run).If("Run");
        c->AddTransition(run, idle).IfNot("Run");
        c->AddTransition(idle, attack).If("Attack");
        c->AddTransition(run, attack).If("Attack");
        c->AddTransition(attack, idle).IfNot("Attack");
        c->AddAnyStateTransition(dead0).If("Dead").Equals("DeathIndex", 0);
        c->AddAnyStateTransition(dead1).If("Dead").Equals("DeathIndex", 1);
    }
};

}  // namespace

TEST(AnimatorStateMachine, AttackEventFiresOncePerLoopAtItsTime) {
    SoldierController s;
    AnimatorStateMachine m(s.c);
    m.SetBool("Attack", true);
    ASSERT_TRUE(m.Play("Attack"));
    std::vector<Fired> fired = Advance(m, 30, 0.1f);  // three loops of a 1 s clip
    std::vector<float> hits;
    int whooshes = 0;
    for (const Fired& f : fired) {
        if (f.op == "TakeDamageAnimKey") hits.push_back(f.stateTime);
        if (f.op == "WhooshSound") ++whooshes;
    }
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(whooshes, 3);
    // Each hit fires in the advance that passes 0.35 s into a loop: 0.3 -> 0.4.
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i], 0.4f + static_cast<float>(i), 1e-4f);
    // Within one loop the swing (0.1 s) precedes the hit (0.35 s).
    EXPECT_EQ(fired[0].op, "WhooshSound");
    EXPECT_EQ(fired[1].op, "TakeDamageAnimKey");
}

TEST(AnimatorStateMachine, EventTimingEdgeCases) {
    auto c = std::make_shared<AnimatorController>();
    auto once = Clip("Fade", 1.0f, false);
    once->AddEvent(0.0f, "Begin").AddEvent(1.0f, "FadeEnded").AddEvent(5.0f, "Clamped");
    c->AddState("Fade", once);
    auto loop = Clip("Loop", 0.5f, true);
    loop->AddEvent(0.25f, "Step");
    c->AddState("Loop", loop);

    AnimatorStateMachine m(c);
    std::vector<Fired> a = Advance(m, 1, 0.0f);  // a zero advance (paused game) fires nothing
    EXPECT_TRUE(a.empty());
    a = Advance(m, 100, 0.05f);  // 5 s of a 1 s one-shot clip
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].op, "Begin");
    EXPECT_EQ(a[1].op, "FadeEnded");  // the end event fires once, when the clip ends
    EXPECT_EQ(a[2].op, "Clamped");    // an event past the end is clamped to the end
    EXPECT_GE(a[1].stateTime, 1.0f);
    EXPECT_LE(a[1].stateTime, 1.05f + 1e-4f);

    // One long advance over several loops reports one event per loop.
    m.Play("Loop");
    a = Advance(m, 1, 2.1f);  // passes 0.25, 0.75, 1.25, 1.75
    EXPECT_EQ(a.size(), 4u);
}

TEST(AnimatorStateMachine, BoolTransitionsAndAnyStateDeathByIndex) {
    SoldierController s;
    AnimatorStateMachine m(s.c);
    EXPECT_EQ(m.GetCurrentStateName(), "Idle");
    m.SetBool("Run", true);
    Advance(m, 1, 0.02f);
    EXPECT_EQ(m.GetCurrentStateName(), "Run");
    m.SetBool("Attack", true);
    Advance(m, 1, 0.02f);
    EXPECT_EQ(m.GetCurrentStateName(), "Attack");
    m.SetBool("Attack", false);
    Advance(m, 1, 0.02f);
    EXPECT_EQ(m.GetCurrentStateName(), "Idle");

    m.SetInteger("DeathIndex", 1);
    m.SetBool("Dead", true);
    Advance(m, 1, 0.02f);
    EXPECT_EQ(m.GetCurrentStateName(), "Dead1");
    // The any-state transition does not restart the state it leads to while "Dead" stays set.
    Advance(m, 10, 0.1f);
    EXPECT_EQ(m.GetCurrentStateName(), "Dead1");
    EXPECT_NEAR(m.GetStateTime(), 1.02f, 1e-4f);
}

TEST(AnimatorStateMachine, IntAndFloatConditions) {
    auto c = std::make_shared<AnimatorController>();
    c->AddInt("n");
    c->AddFloat("f");
    int start = c->AddState("Start", Clip("S", 1.0f, true));
    int eq = c->AddState("Eq", nullptr);
    int gt = c->AddState("Gt", nullptr);
    int lt = c->AddState("Lt", nullptr);
    int ne = c->AddState("Ne", nullptr);
    int fgt = c->AddState("FGt", nullptr);
    int flt = c->AddState("FLt", nullptr);
    c->AddTransition(start, eq).Equals("n", 3);
    c->AddTransition(start, gt).Greater("n", 10);
    c->AddTransition(start, lt).Less("n", -5);
    c->AddTransition(start, ne).NotEqual("n", 0).Greater("n", 0).Less("n", 3);  // 1 or 2
    c->AddTransition(start, fgt).Greater("f", 0.5f);
    c->AddTransition(start, flt).Less("f", -0.5f);

    struct Case {
        int n;
        float f;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0.0f, "Start"},  {3, 0.0f, "Eq"},   {10, 0.0f, "Start"}, {11, 0.0f, "Gt"},
        {-5, 0.0f, "Start"}, {-6, 0.0f, "Lt"},  {2, 0.0f, "Ne"},     {0, 0.5f, "Start"},
        {0, 0.51f, "FGt"},   {0, -0.6f, "FLt"}, {4, 0.0f, "Start"},
    };
    for (const Case& k : cases) {
        AnimatorStateMachine m(c);
        m.SetInteger("n", k.n);
        m.SetFloat("f", k.f);
        Advance(m, 1, 0.02f);
        EXPECT_EQ(m.GetCurrentStateName(), k.expected) << "n=" << k.n << " f=" << k.f;
    }
}

TEST(AnimatorStateMachine, TriggerWaitsUntilUsedAndIsConsumed) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Fire");
    c->AddBool("Ready");
    int idle = c->AddState("Idle", Clip("Idle", 1.0f, true));
    int shoot = c->AddState("Shoot", Clip("Shoot", 0.5f, false));
    c->AddTransition(idle, shoot).If("Ready").If("Fire");
    c->AddTransition(shoot, idle).SetExitTime(1.0f);

    AnimatorStateMachine m(c);
    m.SetTrigger("Fire");
    Advance(m, 3, 0.1f);  // not ready: the trigger stays set
    EXPECT_EQ(m.GetCurrentStateName(), "Idle");
    m.SetBool("Ready", true);
    Advance(m, 1, 0.1f);
    EXPECT_EQ(m.GetCurrentStateName(), "Shoot");
    // Consumed: after the shot ends (exit time 1) the machine returns to Idle and stays there.
    Advance(m, 10, 0.1f);
    EXPECT_EQ(m.GetCurrentStateName(), "Idle");
    EXPECT_FALSE(m.ResetTrigger("Missing"));
}

TEST(AnimatorStateMachine, ExitTimeOnLoopingStateOpensOncePerLoop) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Go");
    int a = c->AddState("A", Clip("A", 1.0f, true));
    int b = c->AddState("B", Clip("B", 1.0f, true));
    c->AddTransition(a, b).If("Go").SetExitTime(0.5f);

    // Transitions are tested before each advance, against the time the previous one covered.
    AnimatorStateMachine m(c);
    Advance(m, 4, 0.2f);  // the window 0.4 -> 0.6 passed 0.5 while "Go" was clear
    m.SetBool("Go", true);
    Advance(m, 4, 0.2f);  // windows up to 1.2 -> 1.4: no crossing of 1.5 yet
    EXPECT_EQ(m.GetCurrentStateName(), "A");
    Advance(m, 1, 0.2f);  // the window 1.4 -> 1.6 passed 1.5
    EXPECT_EQ(m.GetCurrentStateName(), "B");
}

TEST(AnimatorStateMachine, BlendReportsSourceThenDestination) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Run");
    int idle = c->AddState("Idle", Clip("Idle", 1.0f, true));
    int run = c->AddState("Run", Clip("Run", 1.0f, true), 2.0f);
    c->AddTransition(idle, run).If("Run").SetDuration(0.25f);

    AnimatorStateMachine m(c);
    m.SetBool("Run", true);
    Advance(m, 1, 0.1f);
    EXPECT_TRUE(m.IsInTransition());
    EXPECT_EQ(m.GetCurrentStateName(), "Idle");
    EXPECT_EQ(m.GetNextStateName(), "Run");
    EXPECT_NEAR(m.GetBlendWeight(), 0.4f, 1e-5f);
    Advance(m, 2, 0.1f);
    EXPECT_FALSE(m.IsInTransition());
    EXPECT_EQ(m.GetCurrentStateName(), "Run");
    EXPECT_NEAR(m.GetStateTime(), 0.6f, 1e-5f);  // 0.3 s at state speed 2
}

TEST(AnimatorStateMachine, BadInputFailsSoftly) {
    Log::SetQuiet(true);
    Log::ClearRecent();
    auto c = std::make_shared<AnimatorController>("Bad");
    c->AddBool("Flag");
    int a = c->AddState("A", Clip("A", 1.0f, true));
    int b = c->AddState("B", Clip("B", 1.0f, true));
    c->AddTransition(a, b).If("Nope");           // unknown parameter: never holds
    c->AddTransition(a, b).Greater("Flag", 0.f);  // a bool cannot be compared
    c->AddTransition(a, b);                       // no condition, no exit time: never fires
    c->AddTransition(a, 99).If("Flag");           // no such state: never fires
    EXPECT_GE(Log::Recent().size(), 3u);

    AnimatorStateMachine m(c);
    m.SetBool("Flag", true);
    EXPECT_FALSE(m.SetBool("Missing", true));
    EXPECT_FALSE(m.SetInteger("Flag", 3));  // wrong kind
    EXPECT_FALSE(m.Play("Nowhere"));
    Advance(m, 5, 0.1f);
    EXPECT_EQ(m.GetCurrentStateName(), "A");
    EXPECT_TRUE(m.HasParameter("Flag"));
    EXPECT_FALSE(m.HasParameter("Missing"));

    AnimatorStateMachine empty;  // no controller at all
    Advance(empty, 1, 0.1f);
    EXPECT_EQ(empty.GetCurrentStateName(), "");
    Log::SetQuiet(false);
}

namespace {

// Five states; from A: If b -> B, Greater f 0.5 -> C, Equals i 2 -> D, trigger t -> E.
struct BranchController {
    std::shared_ptr<AnimatorController> c = std::make_shared<AnimatorController>("Branch");
    int a, b, cState, d, e;
    BranchController() {
        c->AddBool("b");
        c->AddFloat("f");
        c->AddInt("i");
        c->AddTrigger("t");
        a = c->AddState("A", Clip("A", 1.0f, true));
        b = c->AddState("B", Clip("B", 1.0f, true));
        cState = c->AddState("C", Clip("C", 1.0f, true));
        d = c->AddState("D", Clip("D", 1.0f, true));
        e = c->AddState("E", Clip("E", 1.0f, true));
        c->AddTransition(a, b).If("b");
        c->AddTransition(a, cState).Greater("f", 0.5f);
        c->AddTransition(a, d).Equals("i", 2);
        c->AddTransition(a, e).If("t");
    }
};

}  // namespace

// Frames without parameter changes skip re-testing parameter-only transitions; every way of
// changing a parameter must still open them on the next advance.
TEST(AnimatorStateMachine, ParameterChangesBetweenQuietFramesOpenTransitions) {
    BranchController bc;
    const int pb = bc.c->FindParameter("b"), pf = bc.c->FindParameter("f"), pi = bc.c->FindParameter("i");
    struct Case {
        const char* name;
        std::function<void(AnimatorStateMachine&)> change;
        int expected;
    };
    const std::vector<Case> cases{
        {"bool by name", [](AnimatorStateMachine& m) { m.SetBool("b", true); }, bc.b},
        {"bool by index", [&](AnimatorStateMachine& m) { m.SetBool(pb, true); }, bc.b},
        {"float by name", [](AnimatorStateMachine& m) { m.SetFloat("f", 0.75f); }, bc.cState},
        {"float by index", [&](AnimatorStateMachine& m) { m.SetFloat(pf, 0.75f); }, bc.cState},
        {"int by name", [](AnimatorStateMachine& m) { m.SetInteger("i", 2); }, bc.d},
        {"int by index", [&](AnimatorStateMachine& m) { m.SetInteger(pi, 2); }, bc.d},
        {"trigger", [](AnimatorStateMachine& m) { m.SetTrigger("t"); }, bc.e},
        {"float below the threshold", [](AnimatorStateMachine& m) { m.SetFloat("f", 0.25f); }, bc.a},
        {"set and set back", [](AnimatorStateMachine& m) { m.SetBool("b", true), m.SetBool("b", false); }, bc.a},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AnimatorStateMachine m(bc.c);
        Advance(m, 5, 0.05f);  // quiet frames
        ASSERT_EQ(m.GetCurrentState(), bc.a);
        k.change(m);
        Advance(m, 1, 0.05f);
        EXPECT_EQ(m.GetCurrentState(), k.expected);
    }
}

TEST(AnimatorStateMachine, QuietFramesStillOpenExitTimesBlendEndsAndNewTransitions) {
    auto c = std::make_shared<AnimatorController>("Quiet");
    c->AddBool("go");
    c->AddBool("late");
    const int a = c->AddState("A", Clip("A", 0.5f, true));
    const int b = c->AddState("B", Clip("B", 1.0f, true));
    const int cs = c->AddState("C", Clip("C", 1.0f, true));
    const int d = c->AddState("D", Clip("D", 1.0f, true));
    c->AddTransition(a, b).If("go").SetExitTime(1.0f).SetDuration(0.2f);  // after one loop, blended
    c->AddTransition(b, cs).If("go");                                     // holds as soon as B plays
    AnimatorStateMachine m(c);
    m.SetBool("go", true);
    Advance(m, 8, 0.05f);  // 0.4 s: before the exit time, nothing changes
    EXPECT_EQ(m.GetCurrentState(), a);
    EXPECT_FALSE(m.IsInTransition());
    Advance(m, 3, 0.05f);  // passes 0.5 s with no parameter change: the blend starts
    EXPECT_TRUE(m.IsInTransition());
    EXPECT_EQ(m.GetNextState(), b);
    Advance(m, 4, 0.05f);  // blend over, then B's own transition, still without a change
    EXPECT_EQ(m.GetCurrentState(), cs);

    // A transition added to the controller while the machine plays is tested on the next frame.
    m.SetBool("late", true);
    Advance(m, 3, 0.05f);
    EXPECT_EQ(m.GetCurrentState(), cs);
    c->AddTransition(cs, d).If("late");
    Advance(m, 1, 0.05f);
    EXPECT_EQ(m.GetCurrentState(), d);
}
