#pragma once

#include "toolkit/android/binding.h"

namespace vrk::android {

namespace net {

struct Uri : Binding {
    using Binding::Binding;

    static Uri parse(std::string_view text) { return Uri(Droid::csjo(Droid::jc("android.net.Uri"), "parse", text)); }
};

} // namespace net

struct Intent : Binding {
    using Binding::Binding;

    Option<std::string> getAction() const { return java().call<Option<std::string>>("getAction"); }
    Option<std::string> getDataString() const { return java().call<Option<std::string>>("getDataString"); }
    Option<net::Uri> getData() const { return wrapIfPresent<net::Uri>(Droid::cjo(java(), "getData")); }
};

} // namespace vrk::android
