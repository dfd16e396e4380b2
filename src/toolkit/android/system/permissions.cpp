#include "toolkit/android/system/permissions.h"

#include "toolkit/prefs/pref_val_storage.h"

namespace vrk::android {
namespace {

constexpr std::int32_t PERMISSION_GRANTED = 0;

JavaObject activityCompat() { return Droid::jc("android.support.v4.app.ActivityCompat"); }

PrefVal<ImmutableHashSet<std::string>> permissionsRequestedBefore() {
    return PrefValStorage::player().hashSet("VRKLib_Android_ActivityCompat_PermissionsRequestedBefore",
                                            SerializedRW::str());
}

} // namespace

bool ContextCompat::checkSelfPermission(std::string_view permission, const Context& context) {
    return Droid::jc("android.support.v4.content.ContextCompat")
               .callStatic<std::int32_t>("checkSelfPermission", context, permission) == PERMISSION_GRANTED;
}

bool ActivityCompat::shouldShowRequestPermissionRationale(std::string_view permission, const Activity& activity) {
    return activityCompat().callStatic<bool>("shouldShowRequestPermissionRationale", activity, permission);
}

bool ActivityCompat::shouldShowRequestPermissionRationaleIncludingFirstTime(const std::string& permission,
                                                                            const Activity& activity) {
    return !permissionsRequestedBefore().value().contains(permission) ||
           shouldShowRequestPermissionRationale(permission, activity);
}

void ActivityCompat::requestPermissions(const std::vector<std::string>& permissions, const Activity& activity,
                                        std::int32_t requestCode) {
    activityCompat().callStatic("requestPermissions", activity, permissions, requestCode);
    const auto requested = permissionsRequestedBefore();
    auto all = requested.value();
    for (const std::string& permission : permissions) all = all.add(permission);
    requested.setValue(all);
}

} // namespace vrk::android
