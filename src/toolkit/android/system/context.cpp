#include "toolkit/android/system/context.h"

#include "toolkit/android/system/package_manager.h"

namespace vrk::android {

PackageManager Context::packageManager() const { return PackageManager(Droid::cjo(java(), "getPackageManager")); }

Try<Unit> Context::startActivity(const Intent& intent) const {
    try {
        java().call("startActivity", intent);
        return Unit();
    } catch (const JavaException&) {
        return std::current_exception();
    }
}

} // namespace vrk::android
