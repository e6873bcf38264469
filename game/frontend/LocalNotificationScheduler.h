#pragma once
// LocalNotificationScheduler: each time its object is created, replaces the pending reminders
// by five new ones, one a day for the coming five days (24 h, 48 h, ... 120 h from now), in
// the player's language. Reminders that came due while the game was away are shown first,
// through the desktop's notification service when there is one. A reminder that cannot be
// written is logged; the game goes on.

#include "engine/core/Behaviour.h"

#include <array>
#include <cstdint>
#include <string>

class LocalNotificationScheduler : public vx::Behaviour {
public:
    struct Reminder {
        int32_t hours;
        const char* titleKey;  // word table keys
        const char* textKey;
    };
    static const std::array<Reminder, 5> kReminders;

    static constexpr const char* kChannelId = "channel_id";
    static constexpr const char* kChannelName = "Default Channel";
    static constexpr const char* kChannelDescription = "Generic notifications";
    static constexpr int32_t kChannelImportance = 3;

    // Schedules one reminder pHours from now on the channel (registered again on every call).
    void HitNotification(int32_t pHours, const std::string& pTitle, const std::string& pText);

    void Awake() override;
};
