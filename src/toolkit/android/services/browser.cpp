#include "toolkit/android/services/browser.h"

#include "platform/engine/system/application.h"
#include "platform/engine/system/debug.h"
#include "toolkit/android/android_activity.h"

namespace vrk {

bool Browser::open(const std::string& address) {
    if (!android::onAndroid()) return Application::openURL(address);
    if (!Application::isOpenableURL(address)) {
        Debug::logWarning(format("Refused to open '{0}': it is not a link.", address));
        return false;
    }
    constexpr std::string_view actionView = "android.intent.action.VIEW";
    const android::Intent intent(
        android::Droid::intent(actionView, android::JavaObject(android::net::Uri::parse(address))));
    const auto started = android::AndroidActivity::current().startActivity(intent);
    if (started.isError()) {
        Debug::logWarning(format("Can't open '{0}': {1}", address, started.exception().get()));
        return false;
    }
    return true;
}

} // namespace vrk
