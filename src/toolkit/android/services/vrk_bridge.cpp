#include "toolkit/android/services/vrk_bridge.h"

#include "toolkit/android/android_activity.h"

namespace vrk::android {
namespace {

using CountryResult = Either<std::string, Option<std::string>>;

JavaObject receiver() { return Droid::jc("com.quillmoor.vrklib.referrer.InstallReferrerReceiver"); }
JavaObject bridge() { return Droid::jc("com.quillmoor.vrklib.Bridge"); }

CountryResult askForCountry() {
    constexpr std::string_view method = "countryCodeFromLastKnownLocation";
    try {
        return TelephonyManager::toCountryCode(bridge().callStatic<Option<std::string>>(method));
    } catch (const JavaException& error) {
        return format("Error in {0}.{1}: {2}", "VRKBridge", method, error);
    }
}

} // namespace

std::string InstallReferrerReceiver::PREF_REFERRER() { return receiver().getStatic<std::string>("PREF_REFERRER"); }

SharedPreferences InstallReferrerReceiver::preferences(const Context& context) {
    return SharedPreferences(Droid::csjo(receiver(), "getPrefs", context));
}

bool VRKBridge::isTablet() {
    static const bool tablet = bridge().callStatic<bool>("isTablet");
    return tablet;
}

void VRKBridge::sharePNG(std::string_view path, std::string_view title, std::string_view sharerText) {
    bridge().callStatic("sharePNG", path, title, sharerText);
}

Future<CountryResult> VRKBridge::countryCodeFromLastKnownLocation() {
    return Future<CountryResult>::async(
        [](const Promise<CountryResult>& promise) { JThread(completeOnMain(promise, askForCountry)).start(); });
}

} // namespace vrk::android
