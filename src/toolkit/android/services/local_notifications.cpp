#include "toolkit/android/services/local_notifications.h"

#include "toolkit/android/android_activity.h"

namespace vrk::android {
namespace {

JavaObject notifications() { return Droid::jc("com.quillmoor.vrklib.notifications.LocalNotifications"); }

} // namespace

void LocalNotifications::schedule(std::int32_t id, std::string_view channelId, const Notification& notification) {
    notifications().callStatic("schedule", AndroidActivity::appContext(), id, channelId, notification.title,
                               notification.text, notification.fireAtMillis, notification.autoCancel,
                               notification.smallIcon, notification.largeIcon);
}

void LocalNotifications::cancel(std::int32_t id) {
    notifications().callStatic("cancel", AndroidActivity::appContext(), id);
}

} // namespace vrk::android
