/*
 * Keeps reminders and their channels in one JSON file and shows the due ones on the desktop. No
 * schedule stays in memory between calls: the file is the only shared state. The calls that change
 * it go through Update, which loads a Schedule, runs the caller's lambda on it and writes the
 * whole result back. A channel must be registered before Send accepts a notification for it, and
 * DeliverDue must be called for anything to appear.
 */
#include "engine/platform/LocalNotifications.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/DesktopNotifier.h"
#include "engine/platform/Json.h"

#include <chrono>
#include <string>

namespace vx {
namespace {

constexpr const char* kAppName = "Vexilla";

struct Schedule {
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> notifications;
};

// Reads the schedule's records into `out`; the first bad one is named in the status.
Status ReadRecords(JsonRecord& root, Schedule& out) {
    std::vector<JsonRecord> channels, notifications;
    // Both arrays are required, though either may be empty; a file without one of them counts as
    // damaged.
    if (!root.Records("channels", channels) || !root.Records("notifications", notifications)) return root.status();
    for (JsonRecord& r : channels) {
        NotificationChannel c;
        // The || chain stops at the first field that fails. The error is kept in r, not in root,
        // so r's status is the one returned.
        if (!r.String("id", c.id) || !r.String("name", c.name) || !r.String("description", c.description) ||
            !r.Int("importance", c.importance))
            return r.status();
        out.channels.push_back(std::move(c));
    }
    for (JsonRecord& r : notifications) {
        ScheduledNotification n;
        if (!r.String("channel", n.channel) || !r.String("title", n.title) || !r.String("text", n.text))
            return r.status();
        // Seconds since 1970 need more than the record reader's 32-bit integers.
        const JsonValue fire = r.Field("fire_time");
        // A number written as 5.0 or 5e3 is refused here, since only one without fraction or
        // exponent counts as an integer.
        if (!fire.IsInteger()) {
            r.Fail("fire_time", fire.Exists() ? "expected an integer" : "is missing");
            return r.status();
        }
        n.fireTime = fire.GetInteger();
        out.notifications.push_back(std::move(n));
    }
    return Status::Ok();
}

// Reads the schedule; a missing file is empty, a damaged one is empty and named in the status.
Status Read(Schedule& out) {
    out = {};
    const DataDirectory& dir = DataDirectory::Current();
    if (!dir.Exists(LocalNotifications::kScheduleFile)) return Status::Ok();
    std::string text;
    if (Status st = dir.Read(LocalNotifications::kScheduleFile, text); !st) return st;
    JsonDocument doc;
    if (Status st = JsonDocument::Parse(text, LocalNotifications::kScheduleFile, doc); !st) return st;
    JsonRecord root(doc, "");
    Status st = ReadRecords(root, out);
    // ReadRecords may have added some entries before it met the bad one, so the partial result is
    // dropped.
    if (!st) out = {};
    return st;
}

// Builds the text by hand in the shape ReadRecords expects, so a field added to one must be added
// to the other. The comma goes before each entry except the first: two channels give one comma,
// none gives an empty array.
Status Write(const Schedule& s) {
    std::string j = "{\n  \"channels\": [";
    for (size_t i = 0; i < s.channels.size(); ++i) {
        const NotificationChannel& c = s.channels[i];
        j += std::string(i ? "," : "") + "\n    {\"id\": " + FormatJsonString(c.id) + ", \"name\": " + FormatJsonString(c.name) +
             ", \"description\": " + FormatJsonString(c.description) + ", \"importance\": " + std::to_string(c.importance) + "}";
    }
    j += "\n  ],\n  \"notifications\": [";
    for (size_t i = 0; i < s.notifications.size(); ++i) {
        const ScheduledNotification& n = s.notifications[i];
        j += std::string(i ? "," : "") + "\n    {\"channel\": " + FormatJsonString(n.channel) +
             ", \"title\": " + FormatJsonString(n.title) + ", \"text\": " + FormatJsonString(n.text) +
             ", \"fire_time\": " + std::to_string(n.fireTime) + "}";
    }
    j += "\n  ]\n}\n";
    return DataDirectory::Current().Write(LocalNotifications::kScheduleFile, j);
}

// Reads, lets `change` edit, writes back. A damaged file is replaced; its error is returned.
template <class F>
Status Update(F change) {
    Schedule s;
    // The read error is held back, not returned at once, so the change still runs, on an empty
    // schedule.
    Status read = Read(s);
    // A change that fails leaves the file untouched, and its error takes precedence over the read
    // error.
    if (Status st = change(s); !st) return st;
    if (Status st = Write(s); !st) return st;
    return read;
}

}  // namespace

int64_t LocalNotifications::Now() {
    using namespace std::chrono;
    // The cast drops the fraction: 12.9 seconds gives 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Status LocalNotifications::CancelAll() {
    return Update([](Schedule& s) {
        s.notifications.clear();
        return Status::Ok();
    });
}

Status LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    return Update([&](Schedule& s) {
        // A known id is overwritten in place, so it keeps its position and ids added here stay
        // unique.
        for (NotificationChannel& c : s.channels)
            if (c.id == channel.id) return (c = channel, Status::Ok());
        s.channels.push_back(channel);
        return Status::Ok();
    });
}

Status LocalNotifications::Send(const ScheduledNotification& notification) {
    return Update([&](Schedule& s) {
        for (const NotificationChannel& c : s.channels)
            if (c.id == notification.channel) return (s.notifications.push_back(notification), Status::Ok());
        // Failing here makes Update skip the write.
        return Status::Fail(std::string(kScheduleFile) + ": no notification channel '" + notification.channel + "'");
    });
}

Status LocalNotifications::Scheduled(std::vector<ScheduledNotification>& out) {
    Schedule s;
    // After a failed read s is empty, so out is emptied too.
    Status st = Read(s);
    out = std::move(s.notifications);
    return st;
}

Status LocalNotifications::DeliverDue(int64_t now, int* shown) {
    if (shown) *shown = 0;
    std::vector<ScheduledNotification> due;
    Status st = Update([&](Schedule& s) {
        std::vector<ScheduledNotification> later;
        // A fireTime equal to now is due: with now 100, 100 is shown and 101 waits. Both lists
        // keep the stored order.
        for (ScheduledNotification& n : s.notifications) (n.fireTime <= now ? due : later).push_back(std::move(n));
        s.notifications = std::move(later);
        return Status::Ok();
    });
    // Display comes after the schedule is rewritten, so a notification the desktop does not take
    // is not kept for another try.
    for (const ScheduledNotification& n : due)
        if (ShowDesktopNotification(kAppName, n.title, n.text) && shown) ++*shown;
    return st;
}

}  // namespace vx
