// The reminders: every start of the game (the lobby) replaces the schedule with five reminders
// for the coming five days, in the player's language, kept in the data directory.
#include "tests/game/frontend/ServicesFixture.h"

#include "engine/platform/LocalNotifications.h"
#include "game/frontend/LocalNotificationScheduler.h"

#include <cstdlib>

namespace {

using Reminders = ServicesFixture;

TEST_F(Reminders, EachStartSchedulesTheFiveDaysAhead) {
    // No desktop session: the reminders are still kept, and nothing fails.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dataDir / "no-bus").string()).c_str(), 1);
    for (int language : {0, 6, 11}) {
        SCOPED_TRACE(language);
        SavedValues::_Language = language;
        const int64_t before = vx::LocalNotifications::Now();
        Enter("Scene_Lobby");
        const int64_t after = vx::LocalNotifications::Now();
        std::vector<vx::ScheduledNotification> got;
        ASSERT_TRUE(vx::LocalNotifications::Scheduled(got));
        ASSERT_EQ(got.size(), 5u) << "the earlier start's reminders are replaced";
        for (size_t i = 0; i < got.size(); ++i) {
            const int64_t hours = 24 * int64_t(i + 1);
            EXPECT_GE(got[i].fireTime, before + hours * 3600);
            EXPECT_LE(got[i].fireTime, after + hours * 3600);
            EXPECT_EQ(got[i].channel, "channel_id");
            EXPECT_EQ(got[i].title, WordTable::Word(LocalNotificationScheduler::kReminders[i].titleKey));
            EXPECT_EQ(got[i].text, WordTable::Word(LocalNotificationScheduler::kReminders[i].textKey));
        }
        if (language == 0) {
            EXPECT_EQ(got[0].title, "Our only Caesar");
            EXPECT_EQ(got[4].text, "YOU ARE NOT READING IT ANYWAY");
        }
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
