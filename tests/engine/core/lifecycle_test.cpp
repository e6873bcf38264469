// Hook order, activation and deferred destruction of behaviours.
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every recorder appends to this one list, so the order of hooks across different behaviours can
// be compared. Being a global it outlives a test, which is why SetUp clears it.
std::vector<std::string> g_events;

// Each hook logs the label as it reads at that moment, so a hook that runs before the caller has
// set the label shows up as "r".
struct Recorder : vx::Behaviour {
    std::string label = "r";
    bool spawnOnFirstUpdate = false;
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void FixedUpdate() override { g_events.push_back(label + ".FixedUpdate"); }
    void Update() override {
        g_events.push_back(label + ".Update");
        if (spawnOnFirstUpdate) {
            // Cleared before spawning, so one child is made in all; the child's own flag is false
            // and the chain ends there.
            spawnOnFirstUpdate = false;
            // Holds the child's Awake back until its label is set. The scope closes at the end of
            // this block, still inside Update, so "child.Awake" lands before the parent's
            // LateUpdate.
            vx::Scene::BuildScope scope(GetScene());
            auto* o = GetScene().CreateObject("spawned");
            o->AddComponent<Recorder>()->label = "child";
        }
    }
    void LateUpdate() override { g_events.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
};

struct Idle : vx::Behaviour {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // With this length Step(0.02f) owes exactly one fixed step, which the expected lists below
        // count on.
        scene.GetTime().fixedDeltaTime = 0.02f;
    }
    vx::Scene scene{"Test"};
};

TEST_F(LifecycleTest, HooksRunInEngineOrderAndObjectsCreatedDuringAFrameStartNextFrame) {
    auto* o = scene.CreateObject("a");
    auto* r = o->AddComponent<Recorder>();
    // Setting this after Awake is early enough, since only Update reads it.
    r->spawnOnFirstUpdate = true;
    // Outside a build scope Awake and OnEnable run at once (label is still the default here).
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_events.clear();

    scene.Step(0.02f);
    // The child wakes in the middle of the frame but gets neither Start nor LateUpdate in it,
    // although the LateUpdate pass is still to come.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "child.Awake",
                                                  "child.OnEnable", "r.LateUpdate"}));
    g_events.clear();

    scene.Step(0.02f);
    // Start comes ahead of the fixed step, and each hook then runs over both behaviours before the
    // next hook begins, rather than one behaviour running all its hooks.
    EXPECT_EQ(g_events, (std::vector<std::string>{"child.Start", "r.FixedUpdate", "child.FixedUpdate", "r.Update",
                                                  "child.Update", "r.LateUpdate", "child.LateUpdate"}));
}

TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilFieldsAreSet) {
    {
        // The inner braces matter: the deferred Awake runs when the scope is destroyed, so the
        // scope has to end before the second check.
        vx::Scene::BuildScope scope(scene);
        auto* r = scene.CreateObject("a")->AddComponent<Recorder>();
        r->label = "authored";
        EXPECT_TRUE(g_events.empty());
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"authored.Awake", "authored.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationAndDisableWithTheirParent) {
    auto* parent = scene.CreateObject("parent");
    auto* child = scene.CreateObject("child", parent);
    parent->SetActive(false);
    // No build scope is open here; Awake is held back only because the parent is inactive.
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    // Deactivating a parent leaves the child's own flag alone, which lets the child come back when
    // the parent does.
    EXPECT_TRUE(child->IsActiveSelf());

    parent->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_events.clear();
    scene.Step(0.01f);  // less than a fixed step: no FixedUpdate
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    g_events.clear();

    parent->SetActive(false);
    scene.Step(0.02f);
    // Checked after a whole step, so this also shows that an inactive behaviour gets no Update or
    // LateUpdate.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.OnDisable"}));
    g_events.clear();

    r->SetEnabled(false);  // disabled while inactive: no second OnEnable on reactivation
    parent->SetActive(true);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndReferencesReadEmpty) {
    auto* parent = scene.CreateObject("parent");
    auto* child = scene.CreateObject("child", parent);
    auto* r = child->AddComponent<Recorder>();
    vx::Ref<Recorder> ref(r);
    vx::ObjectRef childRef(child);
    // Gets Start and the first frame out of the way, so that the list checked later holds only
    // what the destruction causes.
    scene.Step(0.02f);
    g_events.clear();

    scene.Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the frame ends
    // Only the parent was passed to Destroy, yet the child's behaviour is marked at once: the mark
    // spreads down the hierarchy while removal waits.
    EXPECT_TRUE(r->IsBeingDestroyed());
    scene.Step(0.02f);
    // A behaviour marked before the step gets none of that step's update hooks, only the two
    // closing ones, with OnDisable first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.GetObjectCount(), 0u);

    // A slot reused by a new object does not revive the old handle.
    auto* again = scene.CreateObject("again");
    auto* r2 = again->AddComponent<Recorder>();
    EXPECT_FALSE(ref);
    // A handle made from the new behaviour resolves normally while the old one stays empty, so
    // handles must tell apart successive users of a slot.
    EXPECT_EQ(vx::Ref<Recorder>(r2).Get(), r2);
}

TEST_F(LifecycleTest, DestroyingOneBehaviourKeepsTheObject) {
    auto* o = scene.CreateObject("a");
    auto* r = o->AddComponent<Recorder>();
    o->AddComponent<Idle>();
    scene.Step(0.02f);
    // Passing the behaviour removes that component alone; passing its object would take everything
    // with it. Idle is there to show that a sibling component survives.
    scene.Destroy(r);
    scene.Step(0.02f);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(o->GetComponent<Idle>(), nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 1u);
}

TEST_F(LifecycleTest, TimeScaleZeroStopsFixedStepsButNotUpdates) {
    scene.CreateObject("a")->AddComponent<Recorder>();
    scene.Step(0.02f);
    g_events.clear();
    vx::Time::SetTimeScale(0.0f);
    // The scene goes through a frame with a scaled step of 0 and a real step of 0.1.
    scene.Step(0.1f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.Update", "r.LateUpdate"}));
    EXPECT_EQ(scene.GetTime().deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(scene.GetTime().unscaledDeltaTime, 0.1f);
    g_events.clear();
    vx::Time::SetTimeScale(1.0f);
    scene.Step(0.05f);  // owes two and a half fixed steps
    // The 0.1 s spent stopped must not be owed afterwards: 0.05 / 0.02 gives two whole steps,
    // whereas 0.15 s would owe far more.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.FixedUpdate"), 2);
}

struct Chain : vx::Behaviour {
    vx::ObjectRef next;        // destroyed from this one's OnDestroy
    vx::ObjectRef immediate;   // destroyed at once from this one's Update
    int updates = 0;
    void Update() override {
        ++updates;
        // The reference reads empty once its target is gone, so the Update of a later frame skips
        // this call.
        if (immediate) GetScene().DestroyImmediate(immediate.Get());
    }
    void OnDestroy() override {
        // Logged before the next destroy is queued, so the list gives the order in which the
        // objects went.
        g_events.push_back(GetGameObject().GetName() + ".OnDestroy");
        if (next) GetScene().Destroy(next.Get());
    }
};

TEST_F(LifecycleTest, DestroysQueuedFromOnDestroyLandInTheSameFrame) {
    auto* a = scene.CreateObject("a")->AddComponent<Chain>();
    auto* b = scene.CreateObject("b")->AddComponent<Chain>();
    auto* c = scene.CreateObject("c")->AddComponent<Chain>();
    a->next = &b->GetGameObject();
    b->next = &c->GetGameObject();
    scene.Step(0.02f);
    scene.Destroy(&a->GetGameObject());
    // b is queued while a is being destroyed, and c while b is. The end of the frame has to keep
    // going until nothing is queued; handling only what was there at its start would leave b and c
    // alive.
    scene.Step(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(scene.GetObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyImmediateDuringAnUpdatePassKeepsThePassSafe) {
    std::vector<Chain*> chains;
    for (int i = 0; i < 6; ++i) chains.push_back(scene.CreateObject("o" + std::to_string(i))->AddComponent<Chain>());
    // o3 disappears before the pass has reached it, and below o1 disappears after its turn. Both
    // must leave the pass neither skipping nor repeating a survivor.
    chains[0]->immediate = &chains[3]->GetGameObject();  // later in the same pass
    chains[4]->immediate = &chains[1]->GetGameObject();  // earlier in the same pass
    scene.Destroy(&chains[5]->GetGameObject());          // queued for the end of the frame
    scene.Step(0.02f);
    // Only o0, o2 and o4 are read from here on, because the pointers to o1, o3 and o5 no longer
    // refer to living behaviours.
    EXPECT_EQ(chains[0]->updates, 1);
    EXPECT_EQ(chains[2]->updates, 1);
    EXPECT_EQ(chains[4]->updates, 1);
    EXPECT_EQ(scene.GetObjectCount(), 3u);  // o1, o3 at once, o5 at the end of the frame
    scene.Step(0.02f);
    // Both immediate references are empty by now, so the second frame is a plain pass with one
    // more update for each survivor.
    EXPECT_EQ(chains[2]->updates, 2);
}

}  // namespace
