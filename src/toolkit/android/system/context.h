#pragma once

#include "core/values/try.h"
#include "toolkit/android/system/notifications.h"
#include "toolkit/android/system/os.h"
#include "toolkit/android/system/shared_preferences.h"
#include "toolkit/android/system/telephony.h"

namespace vrk::android {

struct PackageManager;

struct ContentResolver : Binding {
    using Binding::Binding;
};

struct Context : Binding {
    using Binding::Binding;

    enum class SharedPreferencesMode { MODE_PRIVATE };
    static constexpr std::string_view SERVICE_VIBRATOR = "vibrator";
    static constexpr std::string_view SERVICE_TELEPHONY_MANAGER = "phone";
    static constexpr std::string_view NOTIFICATION_MANAGER = "notification";

    Context applicationContext() const { return Context(Droid::cjo(java(), "getApplicationContext")); }
    PackageManager packageManager() const;
    std::string packageName() const { return java().call<std::string>("getPackageName"); }
    ContentResolver contentResolver() const { return ContentResolver(Droid::cjo(java(), "getContentResolver")); }

    JavaObject getSystemService(std::string_view name) const { return Droid::cjo(java(), "getSystemService", name); }
    Vibrator vibrator() const { return Vibrator(getSystemService(SERVICE_VIBRATOR)); }
    TelephonyManager telephonyManager() const { return TelephonyManager(getSystemService(SERVICE_TELEPHONY_MANAGER)); }
    NotificationManager notificationManager() const {
        return NotificationManager(getSystemService(NOTIFICATION_MANAGER));
    }

    SharedPreferences getSharedPreferences(std::string_view name) const {
        return SharedPreferences(Droid::cjo(java(), "getSharedPreferences", name, SharedPreferencesMode::MODE_PRIVATE));
    }
    /// A Java exception is the failure.
    Try<Unit> startActivity(const Intent& intent) const;
};

struct Application : Context {
    using Context::Context;
};

struct Activity : Context {
    using Context::Context;

    Application application() const { return Application(Droid::cjo(java(), "getApplication")); }
    Intent getIntent() const { return Intent(Droid::cjo(java(), "getIntent")); }
    void runOnUIThread(std::function<void()> action) const {
        java().call("runOnUiThread", Runnable(std::move(action)));
    }
};

} // namespace vrk::android
