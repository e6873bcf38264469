// Local notifications: the schedule file in the data directory, and the desktop's
// notification service, which may be missing without that being an error.
#include "engine/platform/DataDirectory.h"
#include "engine/platform/DesktopNotifier.h"
#include "engine/platform/LocalNotifications.h"
#include "tests/engine/platform/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using vx::LocalNotifications;

// An environment variable set for the scope, restored after.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a literal
    // does. The old value is copied before setenv replaces it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, which is different from set to an empty string; the
    // destructor then removes the variable.
    std::optional<std::string> old_;
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { vx::DataDirectory::SetCurrentRoot(dir.path()); }
    void TearDown() override { vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot()); }
    // Declared first because the two variables below use its path. Members are destroyed in
    // reverse order, so the environment is restored before the directory object goes.
    vx::test::TempDir dir;
    // No session bus anywhere: the address names a socket that is not there.
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string()};
    // A session bus may also be found through this directory, so it too points to a place without
    // one.
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(LocalNotificationsTest, TheScheduleIsKeptInTheDataDirectory) {
    ASSERT_TRUE(LocalNotifications::RegisterChannel({"c", "Default", "Generic", 3}));
    // The quotes and the line break in the text check that the file escapes them. The time does
    // not fit in 32 bits.
    ASSERT_TRUE(LocalNotifications::Send({"c", "Caesar", "New battles \"await\"\nyou", 5000000000LL}));
    ASSERT_TRUE(LocalNotifications::Send({"c", "Second", "Text", 7}));
    EXPECT_FALSE(LocalNotifications::Send({"other", "No channel", "x", 1})) << "an unknown channel is refused";
    EXPECT_TRUE(vx::DataDirectory::Current().Exists(LocalNotifications::kScheduleFile));

    std::vector<vx::ScheduledNotification> got;
    ASSERT_TRUE(LocalNotifications::Scheduled(got));
    // Two, not three: the refused reminder was not stored.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].title, "Caesar");
    EXPECT_EQ(got[0].text, "New battles \"await\"\nyou");
    EXPECT_EQ(got[0].fireTime, 5000000000LL) << "times past 2038 survive the file";
    EXPECT_EQ(got[1].channel, "c");

    // Removes the reminders but keeps the registered channels.
    ASSERT_TRUE(LocalNotifications::CancelAll());
    ASSERT_TRUE(LocalNotifications::Scheduled(got));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(LocalNotifications::Send({"c", "After", "the cancel", 9})) << "the channel outlives the cancel";
}

TEST_F(LocalNotificationsTest, WithoutADesktopServiceDueRemindersGoQuietly) {
    EXPECT_FALSE(vx::DesktopNotificationsAvailable());
    EXPECT_FALSE(vx::ShowDesktopNotification("Vexilla", "t", "x"));
    ASSERT_TRUE(LocalNotifications::RegisterChannel({"c", "Default", "Generic", 3}));
    ASSERT_TRUE(LocalNotifications::Send({"c", "due", "x", 100}));
    ASSERT_TRUE(LocalNotifications::Send({"c", "later", "x", 300}));
    // Starts at -1, so the 0 below shows that DeliverDue has written the count.
    int shown = -1;
    const vx::Status st = LocalNotifications::DeliverDue(200, &shown);
    EXPECT_TRUE(st) << st.error();
    EXPECT_EQ(shown, 0);
    std::vector<vx::ScheduledNotification> left;
    ASSERT_TRUE(LocalNotifications::Scheduled(left));
    // The reminder for 100 was due at 200 and has left the schedule although nobody showed it, so
    // it will not come up again later.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].title, "later");
}

TEST_F(LocalNotificationsTest, ADamagedScheduleIsNamedAndReplaced) {
    // The list is closed with a brace, so the file cannot be parsed.
    ASSERT_TRUE(vx::DataDirectory::Current().Write(LocalNotifications::kScheduleFile, "{\"channels\": [}"));
    // The first call to meet the damage reports it, naming the file, and still writes a new
    // schedule.
    const vx::Status st = LocalNotifications::RegisterChannel({"c", "Default", "Generic", 3});
    EXPECT_FALSE(st);
    EXPECT_NE(st.error().find(LocalNotifications::kScheduleFile), std::string::npos) << st.error();
    std::vector<vx::ScheduledNotification> got;
    EXPECT_TRUE(LocalNotifications::Scheduled(got)) << "the file was written anew";
    // Sending needs a known channel, so this also shows that the registration took effect despite
    // the error it returned.
    EXPECT_TRUE(LocalNotifications::Send({"c", "t", "x", 1}));
}

}  // namespace
