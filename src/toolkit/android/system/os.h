#pragma once

#include "toolkit/android/java/lang.h"

namespace vrk::android {

namespace Build {

inline std::string MANUFACTURER() { return Droid::jc("android.os.Build").getStatic<std::string>("MANUFACTURER"); }
inline std::string DEVICE() { return Droid::jc("android.os.Build").getStatic<std::string>("DEVICE"); }

namespace Version {

inline constexpr std::int32_t MARSHMALLOW_SDK_INT = 23;
inline std::string SDK() { return Droid::jc("android.os.Build$VERSION").getStatic<std::string>("SDK"); }
inline std::int32_t SDK_INT() { return Droid::jc("android.os.Build$VERSION").getStatic<std::int32_t>("SDK_INT"); }
inline bool marshmallowOrHigher() { return SDK_INT() >= MARSHMALLOW_SDK_INT; }

} // namespace Version
} // namespace Build

namespace Environment {

inline std::string DIRECTORY_DOWNLOADS() {
    return Droid::jc("android.os.Environment").getStatic<std::string>("DIRECTORY_DOWNLOADS");
}
inline io::File getExternalStoragePublicDirectory(std::string_view type) {
    return io::File(Droid::csjo(Droid::jc("android.os.Environment"), "getExternalStoragePublicDirectory", type));
}
inline io::File getExternalStoragePublicDirectoryDownloads() {
    return getExternalStoragePublicDirectory(DIRECTORY_DOWNLOADS());
}

} // namespace Environment

struct Vibrator : Binding {
    using Binding::Binding;

    bool hasVibrator() const { return java().call<bool>("hasVibrator"); }
    void cancel() const { java().call("cancel"); }
    void vibrate(std::int64_t millis) const { java().call("vibrate", millis); }
    /// Milliseconds off and on in turn; it goes back to the index `repeat`, or plays once for -1.
    void vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) const {
        java().call("vibrate", pattern, repeat);
    }
};

} // namespace vrk::android
