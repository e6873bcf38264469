#pragma once
// LocalNotifications: the game's local notification service. Reminders are kept in a schedule
// file in the data directory (kScheduleFile, JSON: {"channels": [...], "notifications": [...]});
// a reminder whose time has come is shown the next time the game asks (DeliverDue), through
// the desktop's notification service when the session has one (DesktopNotifier.h). A desktop
// without one is no error: the reminder is simply not shown.
//
// Every call reads and rewrites the file; a missing file is an empty schedule, a damaged one
// is replaced and named in the returned status.

#include "engine/platform/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int32_t importance = 3;  // 3 = default
};

struct ScheduledNotification {
    std::string channel;
    std::string title;
    std::string text;
    int64_t fireTime = 0;  // seconds since 1970-01-01 UTC
};

class LocalNotifications {
public:
    static constexpr const char* kScheduleFile = "Notifications.json";

    // Seconds since 1970-01-01 UTC, now.
    static int64_t Now();

    // Removes every scheduled notification (the channels stay).
    static Status CancelAll();
    // Adds or replaces a channel by id.
    static Status RegisterChannel(const NotificationChannel& channel);
    // Schedules a notification on a registered channel; fails for an unknown channel.
    static Status Send(const ScheduledNotification& notification);
    // The schedule as stored, in order of sending.
    static Status Scheduled(std::vector<ScheduledNotification>& out);
    // Shows every notification due at `now` on the desktop (when it has a notification
    // service) and drops it from the schedule. `shown` counts the ones the desktop took.
    static Status DeliverDue(int64_t now, int* shown = nullptr);
};

}  // namespace vx
