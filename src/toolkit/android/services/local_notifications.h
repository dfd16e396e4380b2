#pragma once

#include "toolkit/android/binding.h"

// The phone's local notifications, through our own Java class.
namespace vrk::android::LocalNotifications {

/// What a notification shows, and when. Icons are names of the application's drawables; empty for the default.
struct Notification {
    std::string title, text;
    /// Milliseconds since 1970, UTC; one in the past shows at once.
    std::int64_t fireAtMillis = 0;
    /// It goes when tapped.
    bool autoCancel = true;
    std::string smallIcon, largeIcon;
};

/// Schedules the notification on the channel under `id`, in place of what was scheduled or shown under it before.
void schedule(std::int32_t id, std::string_view channelId, const Notification& notification);
/// Withdraws what is scheduled or shown under `id`; nothing happens for an unknown one.
void cancel(std::int32_t id);

} // namespace vrk::android::LocalNotifications
