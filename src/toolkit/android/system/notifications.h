#pragma once

#include "toolkit/android/system/intent.h"

namespace vrk::android {

struct NotificationChannel : Binding {
    enum class Importance { None = 0, Low = 2, Default = 3, High = 4 };
    enum class LockScreenVisibility { Private = 0, Secret = -1, Public = 1 };

    NotificationChannel(std::string_view id, std::string_view title, Importance importance)
        : Binding(Droid::jo("android.app.NotificationChannel", id, title, importance)) {}

    void setDescription(std::string_view description) const { java().call("setDescription", description); }
    void enableLights(bool on) const { java().call("enableLights", on); }
    void enableVibration(bool on) const { java().call("enableVibration", on); }
    void setBypassDnd(bool on) const { java().call("setBypassDnd", on); }
    void setShowBadge(bool on) const { java().call("setShowBadge", on); }
    void setVibrationPattern(const std::vector<std::int64_t>& millis) const {
        java().call("setVibrationPattern", millis);
    }
    void setLockscreenVisibility(LockScreenVisibility visibility) const {
        java().call("setLockscreenVisibility", visibility);
    }
    void setSound(const net::Uri& sound, const JavaObject& audioAttributes) const {
        java().call("setSound", sound, audioAttributes);
    }

    /// Those of a notification's sound.
    static JavaObject createAudioAttributes() {
        constexpr std::int32_t usageNotification = 5, contentSonification = 4;
        const JavaObject builder =
            Droid::cjo(Droid::jo("android.media.AudioAttributes$Builder"), "setUsage", usageNotification);
        return Droid::cjo(Droid::cjo(builder, "setContentType", contentSonification), "build");
    }
};

struct NotificationManager : Binding {
    using Binding::Binding;

    void createNotificationChannel(const NotificationChannel& channel) const {
        java().call("createNotificationChannel", channel);
    }
};

} // namespace vrk::android
