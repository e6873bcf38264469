// The advertising stand-in: what it reports, in which order, for every way a show can go.
#include "engine/platform/AdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::AdService;

// Writes every result into one log line each.
struct Recorder : vx::AdInitListener, vx::AdLoadListener, vx::AdShowListener {
    // One log serves all three listener interfaces, which makes the order of calls across them
    // checkable.
    std::vector<std::string> log;
    void OnInitializationComplete() override { log.push_back("init"); }
    // The error code and text are dropped here and in the other failure callbacks, so the log
    // shows which callback came, not why.
    void OnInitializationFailed(vx::AdInitError, const std::string&) override { log.push_back("init failed"); }
    void OnAdLoaded(const std::string& p) override { log.push_back("loaded " + p); }
    void OnAdFailedToLoad(const std::string& p, vx::AdLoadError, const std::string&) override {
        log.push_back("load failed " + p);
    }
    void OnShowStart(const std::string& p) override { log.push_back("start " + p); }
    void OnShowClick(const std::string& p) override { log.push_back("click " + p); }
    void OnShowFailure(const std::string& p, vx::AdShowError, const std::string&) override {
        log.push_back("show failed " + p);
    }
    // The completion state goes into the line because it is what tells a watched show from a
    // skipped one.
    void OnShowComplete(const std::string& p, vx::AdCompletion s) override {
        log.push_back("complete " + p + " " + vx::ToString(s));
    }
};

class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override { AdService::Get().Reset(); }
    // The service is a single shared instance that is handed pointers to r, which dies with the
    // fixture. Resetting here keeps it from carrying state or listeners into the next test.
    void TearDown() override { AdService::Get().Reset(); }
    AdService& ads = AdService::Get();
    Recorder r;
};

TEST_F(AdServiceTest, AShowRunsToItsEndOrIsSkippedByTheClose) {
    struct Case {
        const char* name;
        std::vector<float> advance;  // seconds, then the close control
        bool close;
        std::vector<std::string> expected;
    };
    // The cases are built from the service's own show length, so they still hold if that constant
    // changes.
    const float full = AdService::kShowSeconds;
    const std::vector<Case> cases = {
        {"watched to the end", {full * 0.5f, full * 0.5f}, false, {"start R", "complete R COMPLETED"}},
        {"closed a moment before the end", {full - 0.05f}, true, {"start R", "complete R SKIPPED"}},
        {"closed at once", {}, true, {"start R", "complete R SKIPPED"}},
        {"the close after the end changes nothing", {full + 1.0f}, true, {"start R", "complete R COMPLETED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads.Reset();
        ads.Initialize("123", false, &r);
        ads.Load("R", &r);
        // The lines from initialising and loading are removed, leaving just what the show itself
        // reports.
        r.log.clear();
        ads.Show("R", &r);
        for (float s : c.advance) ads.Advance(s);
        // In the second case the show has 0.05 seconds left when it is closed, so it counts as
        // skipped. In the last one it ended during Advance, and the close must not add a second
        // completion.
        if (c.close) ads.Close();
        EXPECT_EQ(r.log, c.expected);
        EXPECT_FALSE(ads.IsShowing());
        EXPECT_FALSE(ads.IsLoaded("R")) << "a shown placement must be loaded again";
    }
}

TEST_F(AdServiceTest, NothingShowsThatIsNotInitialisedAndLoaded) {
    ads.Load("I", &r);  // before the service is initialised
    ads.Show("I", &r);
    // A failed initialisation leaves the service uninitialised but does not block the valid
    // attempt that follows.
    ads.Initialize("12a", false, &r);  // not a game id
    EXPECT_FALSE(ads.IsInitialized());
    ads.Initialize("4817259", true, &r);
    ads.Show("I", &r);  // initialised, but never loaded
    ads.Load("I", &r);
    ads.Show("I", &r);
    // The second Show is refused without disturbing the first: the click below still goes to the
    // running ad.
    ads.Show("I", &r);  // while it shows
    ads.Click();
    // Every refusal reaches the listener as a callback, even before initialisation, and the log
    // follows the calls above one by one.
    EXPECT_EQ(r.log, (std::vector<std::string>{"load failed I", "show failed I", "init failed", "init",
                                                "show failed I", "loaded I", "start I", "show failed I", "click I"}));
    EXPECT_TRUE(ads.IsTestMode());
    // Nothing advanced the clock, so the full length is still left.
    EXPECT_NEAR(ads.SecondsLeft(), AdService::kShowSeconds, 1e-6f);
}

TEST_F(AdServiceTest, AListenerThatGoesAwayHearsNothingMore) {
    ads.Initialize("1", false, &r);
    ads.Load("R", &r);
    ads.Show("R", &r);
    r.log.clear();
    // Recorder has three listener bases, and the cast names the one to forget.
    ads.Forget(static_cast<vx::AdShowListener*>(&r));
    // The show still ends on close, although nobody is told about it.
    ads.Close();
    EXPECT_TRUE(r.log.empty());
    EXPECT_FALSE(ads.IsShowing());
}

}  // namespace
