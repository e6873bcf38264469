/*
 * Shows the reminders that have come due, drops the rest and schedules the set of kReminders anew,
 * all from Awake. Each notification call returns a status that goes through Report, so a failure
 * ends in a warning and the next step still runs.
 */
#include "game/frontend/LocalNotificationScheduler.h"

#include "engine/core/Log.h"
#include "engine/platform/LocalNotifications.h"
#include "game/frontend/Localization.h"

const std::array<LocalNotificationScheduler::Reminder, 5> LocalNotificationScheduler::kReminders = {{
    {24, "reminder.1.title", "reminder.1.text"},
    {48, "reminder.2.title", "reminder.2.text"},
    {72, "reminder.3.title", "reminder.3.text"},
    {96, "reminder.4.title", "reminder.4.text"},
    {120, "reminder.5.title", "reminder.5.text"},
}};

namespace {
void Report(const vx::Status& st) {
    if (!st) vx::Log::Warning("reminders: " + st.error());
}
}  // namespace

void LocalNotificationScheduler::Awake() {
    Report(vx::LocalNotifications::DeliverDue(vx::LocalNotifications::Now()));
    // Must follow DeliverDue: cancelling first could drop reminders that are due but not yet
    // shown.
    Report(vx::LocalNotifications::CancelAll());
    for (const Reminder& r : kReminders) HitNotification(r.hours, WordTable::Word(r.titleKey), WordTable::Word(r.textKey));
}

void LocalNotificationScheduler::HitNotification(int32_t pHours, const std::string& pTitle, const std::string& pText) {
    Report(vx::LocalNotifications::RegisterChannel({kChannelId, kChannelName, kChannelDescription, kChannelImportance}));
    vx::ScheduledNotification n;
    n.channel = kChannelId;
    n.title = pTitle;
    n.text = pText;
    // Widened before multiplying, so the seconds are computed in 64 bits: 24 hours add 86400.
    n.fireTime = vx::LocalNotifications::Now() + int64_t(pHours) * 3600;
    Report(vx::LocalNotifications::Send(n));
}
