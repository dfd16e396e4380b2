#pragma once

#include "toolkit/android/android_activity.h"

namespace vrk::android {

namespace ContextCompat {

/// Whether it is granted.
bool checkSelfPermission(std::string_view permission, const Context& context = AndroidActivity::current());

} // namespace ContextCompat

namespace ActivityCompat {

bool shouldShowRequestPermissionRationale(std::string_view permission,
                                          const Activity& activity = AndroidActivity::current());
/// True as well for a permission that was never asked for.
bool shouldShowRequestPermissionRationaleIncludingFirstTime(const std::string& permission,
                                                            const Activity& activity = AndroidActivity::current());
/// Also remembers, across restarts, that they were asked for.
void requestPermissions(const std::vector<std::string>& permissions,
                        const Activity& activity = AndroidActivity::current(), std::int32_t requestCode = 0);

} // namespace ActivityCompat
} // namespace vrk::android
