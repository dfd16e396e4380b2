#pragma once

#include "reactive/futures/future.h"
#include "toolkit/android/system/context.h"

// Our own Java classes.
namespace vrk::android {

namespace InstallReferrerReceiver {

/// The key of the install referrer in `preferences`.
std::string PREF_REFERRER();
SharedPreferences preferences(const Context& context);

} // namespace InstallReferrerReceiver

namespace VRKBridge {

bool isTablet();
void sharePNG(std::string_view path, std::string_view title, std::string_view sharerText);
/// Asked on a thread of its own; completes on the main thread, with an error text for a Java exception.
Future<Either<std::string, Option<std::string>>> countryCodeFromLastKnownLocation();

} // namespace VRKBridge
} // namespace vrk::android
