#include "toolkit/android/system/package_manager.h"

#include "toolkit/android/android_activity.h"
#include "toolkit/android/java/collections.h"

namespace vrk::android {

bool PackageManager::hasSystemFeature(std::string_view feature) const {
    return !onAndroid() || java().call<bool>("hasSystemFeature", feature);
}

Try<PackageInfo> PackageManager::getPackageInfo(std::string_view packageName, std::int32_t flags) const {
    return Try<Unit>().map([&](Unit) { return PackageInfo(Droid::cjo(java(), "getPackageInfo", packageName, flags)); });
}

Option<PermissionInfo> PackageManager::getPermissionInfo(const std::string& permission, bool withMetaData) const {
    try {
        const std::int32_t flags = withMetaData ? GET_META_DATA : 0;
        return some(PermissionInfo(Droid::cjo(java(), "getPermissionInfo", permission, flags), permission));
    } catch (const JavaException& error) {
        if (error.message().starts_with("android.content.pm.PackageManager$NameNotFoundException:")) return None;
        throw;
    }
}

ImmutableList<PackageInfo> PackageManager::getInstalledPackages(std::int32_t flags) const {
    std::vector<PackageInfo> packages;
    for (const JavaObject& info : util::List(Droid::cjo(java(), "getInstalledPackages", flags)))
        packages.emplace_back(info);
    return ImmutableList<PackageInfo>(std::move(packages));
}

Option<Intent> PackageManager::getLaunchIntentForPackage(std::string_view packageName) const {
    return wrapIfPresent<Intent>(Droid::cjo(java(), "getLaunchIntentForPackage", packageName));
}

Option<ErrorMsg> PackageManager::openApp(std::string_view packageName, const Option<Context>& context) const {
    const auto intent = getLaunchIntentForPackage(packageName);
    if (!intent) return some(ErrorMsg(format("Unknown bundle identifier '{0}'", packageName)));
    return context.getOrElse(AndroidActivity::current)
        .startActivity(intent.get())
        .exception()
        .map([&](const auto& error) {
            return ErrorMsg(format("Error while launching app '{0}': {1}", packageName, error));
        });
}

} // namespace vrk::android
