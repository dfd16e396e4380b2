#include "toolkit/android/android_activity.h"

#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "toolkit/android/services/vrk_bridge.h"

namespace vrk::android {
namespace {

struct Running {
    Activity activity;
    Context appContext;
    PackageManager packageManager;
    std::string packageName;
};

Running findRunning() {
    if (kestrum::Application::isEditor()) return {};
    const Activity activity(Droid::gsjo(Droid::jc(phone::playerClassName), "currentActivity"));
    const Context context = activity.applicationContext();
    return {activity, context, context.packageManager(), activity.packageName()};
}

const Running& running() {
    static const auto& found = *new Running(findRunning());
    return found;
}

template <class T>
T packageField(std::string_view name) {
    try {
        return Droid::cjo(running().packageManager, "getPackageInfo", running().packageName, 0).get<T>(name);
    } catch (...) {
        Log::d().error(std::current_exception());
        return {};
    }
}

void logDebug(const std::string& text) {
    if (Log::d().isDebug()) Log::d().debug(text);
}

// The names of android.view.View's static fields.
constexpr const char* FLAG_HIDE_NAVIGATION = "SYSTEM_UI_FLAG_HIDE_NAVIGATION";
constexpr const char* FLAG_STABLE_LAYOUT = "SYSTEM_UI_FLAG_LAYOUT_STABLE";
constexpr const char* FLAG_IMMERSIVE_STICKY = "SYSTEM_UI_FLAG_IMMERSIVE_STICKY";
constexpr const char* FLAG_FULLSCREEN = "SYSTEM_UI_FLAG_FULLSCREEN";

bool hideBarOf(const Activity& activity, bool stableLayout) {
    try {
        const JavaObject view = Droid::jc("android.view.View");
        std::int32_t flags = 0;
        for (const char* flag : {FLAG_HIDE_NAVIGATION, FLAG_IMMERSIVE_STICKY, FLAG_FULLSCREEN}) {
            flags |= view.getStatic<std::int32_t>(flag);
        }
        if (stableLayout) flags |= view.getStatic<std::int32_t>(FLAG_STABLE_LAYOUT);
        Droid::cjo(Droid::cjo(activity, "getWindow"), "getDecorView").call("setSystemUiVisibility", flags);
        logDebug("Hiding android navigation bar succeeded.");
        return true;
    } catch (const std::exception& error) {
        logDebug("Error while trying to hide navigation bar on android: " + toText(error));
        return false;
    }
}

} // namespace

namespace AndroidActivity {

const Activity& current() { return running().activity; }
const Context& appContext() { return running().appContext; }
const PackageManager& packageManager() { return running().packageManager; }
const std::string& packageName() { return running().packageName; }

std::int32_t versionCode() { return packageField<std::int32_t>("versionCode"); }
std::string versionName() { return packageField<std::string>("versionName"); }
std::string rateURL() { return "market://details?id=" + packageName(); }

Option<std::string> installReferrer() {
    return InstallReferrerReceiver::preferences(current()).getString(InstallReferrerReceiver::PREF_REFERRER());
}

} // namespace AndroidActivity

Future<bool> AndroidView::hideNavigationBar(bool stableLayout) {
    if (!onAndroid()) return Future<>::successful(false);
    logDebug("Trying to hide android navigation bar.");
    return AndroidActivity::runOnUI(
        [activity = AndroidActivity::current(), stableLayout] { return hideBarOf(activity, stableLayout); });
}

void AndroidDevice::setSustainedPerformanceMode(bool enabled) {
    if (!onAndroid()) return;
    AndroidActivity::runOnUI([activity = AndroidActivity::current(), enabled] {
        try {
            Droid::cjo(activity, "getWindow").call("setSustainedPerformanceMode", enabled);
        } catch (const std::exception& error) {
            Log::d().error("The sustained performance mode could not be set: " + toText(error));
        }
    });
}

bool Droid::hasSystemFeature(std::string_view feature) {
    return AndroidActivity::packageManager().hasSystemFeature(feature);
}

bool Droid::hasTouchscreen() {
    static const bool has = hasSystemFeature("android.hardware.touchscreen");
    return has;
}

} // namespace vrk::android
