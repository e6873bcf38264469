// Scheduled operations by name: delays, periods, cancellation, time scale and owner lifetime.
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Ticker : vx::Behaviour {
    // Lists the methods that can be reached by name; VX_OP_INT is for one that takes an int.
    VX_OPERATIONS(Ticker, vx::Behaviour, VX_OP(Tick), VX_OP(Once), VX_OP_INT(Add))
    std::vector<double> ticks;
    std::vector<double> onces;
    int total = 0;
    void Tick() { ticks.push_back(GetScene().GetTime().time); }
    void Once() { onces.push_back(GetScene().GetTime().time); }
    void Add(int n) { total += n; }
};

struct Derived : Ticker {
    // Names Ticker as the base, so a name missing from this table, such as "Add", is looked up
    // there.
    VX_OPERATIONS(Derived, Ticker, VX_OP(Extra))
    int extra = 0;
    void Extra() { ++extra; }
};

constexpr float kFrame = 1.0f / 60.0f;

void RunFor(vx::Scene& s, float seconds) {
    // Adding 0.5 rounds to the nearest frame; otherwise a quotient just under 18 for 0.3 s would
    // be cut to 17.
    int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) s.Step(kFrame);
}

TEST(Scheduler, InvokeAndInvokeRepeatingRunInScaledTime) {
    vx::Scene scene;
    auto* t = scene.CreateObject("t")->AddComponent<Ticker>();
    t->Invoke("Once", 0.2f);
    t->InvokeRepeating("Tick", 0.5f, 0.5f);
    EXPECT_TRUE(t->IsInvoking("Tick"));
    EXPECT_TRUE(t->IsInvoking());
    RunFor(scene, 2.05f);
    ASSERT_EQ(t->onces.size(), 1u);
    EXPECT_NEAR(t->onces[0], 0.2, kFrame);
    // Due at 0.5, 1.0, 1.5 and 2.0. The extra 0.05 s is three frames of margin for the last one.
    ASSERT_EQ(t->ticks.size(), 4u);
    for (size_t i = 0; i < t->ticks.size(); ++i) EXPECT_NEAR(t->ticks[i], 0.5 * (i + 1), kFrame) << i;
    // A single call drops off the schedule once it has run.
    EXPECT_FALSE(t->IsInvoking("Once"));
}

TEST(Scheduler, TimeScaleZeroHoldsScheduledStepsAndResumesWhereTheyWere) {
    vx::Scene scene;
    auto* t = scene.CreateObject("t")->AddComponent<Ticker>();
    t->InvokeRepeating("Tick", 0.5f, 0.5f);
    RunFor(scene, 0.3f);
    vx::Time::SetTimeScale(0.0f);
    RunFor(scene, 5.0f);
    EXPECT_TRUE(t->ticks.empty());
    vx::Time::SetTimeScale(2.0f);  // 0.2 s of scaled time left: 0.1 s of real time
    // Nine frames at double speed make 0.3 s of scaled time: past the 0.2 s left, but well short
    // of the next period.
    RunFor(scene, 0.15f);
    EXPECT_EQ(t->ticks.size(), 1u);
}

TEST(Scheduler, CancelByNameOrAllAndOwnerDestructionEndTheSteps) {
    vx::Scene scene;
    auto* t = scene.CreateObject("t")->AddComponent<Ticker>();
    t->InvokeRepeating("Tick", 0.1f, 0.1f);
    t->Invoke("Once", 0.5f);
    RunFor(scene, 0.25f);
    size_t before = t->ticks.size();
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking("Tick"));
    EXPECT_TRUE(t->IsInvoking("Once"));
    RunFor(scene, 1.0f);
    EXPECT_EQ(t->ticks.size(), before);
    // Cancelling "Tick" by name left this one to run at its own time.
    EXPECT_EQ(t->onces.size(), 1u);

    auto* u = scene.CreateObject("u")->AddComponent<Ticker>();
    u->InvokeRepeating("Tick", 0.1f, 0.1f);
    u->Invoke("Once", 0.1f);
    u->CancelInvoke();
    EXPECT_FALSE(u->IsInvoking());

    u->InvokeRepeating("Tick", 0.1f, 0.1f);
    scene.Destroy(&u->GetGameObject());
    RunFor(scene, 0.5f);
    // Counts the whole scene: t has nothing left either, with one operation cancelled and the
    // other done.
    EXPECT_EQ(scene.GetScheduledCount(), 0u);
}

TEST(Scheduler, StepsRunOnDisabledBehavioursAndUnknownNamesAreRefused) {
    vx::Scene scene;
    auto* t = scene.CreateObject("t")->AddComponent<Ticker>();
    t->SetEnabled(false);
    t->Invoke("Once", 0.1f);
    // Refused without leaving an entry behind, or IsInvoking() would still be true at the end.
    t->Invoke("NoSuchOperation", 0.1f);
    RunFor(scene, 0.2f);
    EXPECT_EQ(t->onces.size(), 1u);
    EXPECT_FALSE(t->IsInvoking());
}

TEST(Scheduler, OperationTablesChainToTheBaseAndCarryArguments) {
    vx::Scene scene;
    auto* d = scene.CreateObject("d")->AddComponent<Derived>();
    EXPECT_TRUE(d->CallOperation("Extra"));
    EXPECT_TRUE(d->CallOperation("Add", vx::OpArg::Int(5)));
    EXPECT_FALSE(d->CallOperation("Missing"));
    EXPECT_EQ(d->extra, 1);
    EXPECT_EQ(d->total, 5);
    // Sent to the object, which answers with a number: 1 for the single behaviour here, which has
    // "Once" through its base.
    EXPECT_EQ(d->GetGameObject().SendOperation("Once"), 1);
}

}  // namespace
