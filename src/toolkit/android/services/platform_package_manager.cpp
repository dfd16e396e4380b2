#include "toolkit/android/services/platform_package_manager.h"

#include "toolkit/android/android_activity.h"

namespace vrk {

using android::AndroidActivity::packageManager;

AndroidPlatformPackageManager::AndroidPlatformPackageManager() {
    std::vector<std::string> names;
    for (const auto& info : packageManager().getInstalledPackages(android::PackageManager::GET_ACTIVITIES))
        names.push_back(info.packageName);
    packageNames_ = ImmutableSortedSet<std::string>(std::move(names));
}

Option<ErrorMsg> AndroidPlatformPackageManager::openApp(const std::string& bundleIdentifier) const {
    return packageManager().openApp(bundleIdentifier);
}

const IPlatformPackageManager& PlatformPackageManager::packageManager() {
    static const IPlatformPackageManager& manager =
        Application::isEditor() ? static_cast<IPlatformPackageManager&>(*new NoOpPlatformPackageManager)
                                : *new AndroidPlatformPackageManager;
    return manager;
}

} // namespace vrk
