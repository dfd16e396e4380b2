#pragma once

#include "toolkit/android/android_activity.h"

namespace vrk::android {

struct AdvertisingIdClientInfo {
    std::string id;
    bool limitAdTrackingEnabled = false;

    std::string ToString() const {
        return format("AdvertisingIdClientInfo[id: {0}, limitAdTrackingEnabled: {1}]", id, limitAdTrackingEnabled);
    }
};

class AdvertisingIdClient {
public:
    /// None off Android.
    static Option<AdvertisingIdClient> instance() { return onAndroid() ? some(AdvertisingIdClient()) : None; }

    Try<AdvertisingIdClientInfo> getAdvertisingIdInfoForCurrentActivity() const {
        return getAdvertisingIdInfo(AndroidActivity::current());
    }

    Try<AdvertisingIdClientInfo> getAdvertisingIdInfo(const Context& context) const {
        return Try<Unit>().map([&](Unit) {
            const JavaObject client = Droid::jc("com.google.android.gms.ads.identifier.AdvertisingIdClient");
            const JavaObject info = Droid::csjo(client, "getAdvertisingIdInfo", context);
            return AdvertisingIdClientInfo{info.call<std::string>("getId"),
                                           info.call<bool>("isLimitAdTrackingEnabled")};
        });
    }
};

} // namespace vrk::android
