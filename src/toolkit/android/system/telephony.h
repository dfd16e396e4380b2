#pragma once

#include "toolkit/android/binding.h"

namespace vrk::android {

enum class PhoneType { NONE, GSM, CDMA, SIP };

/// Country codes are two lower-case letters. A Java exception gives none.
struct TelephonyManager : Binding {
    using Binding::Binding;

    PhoneType phoneType() const { return PhoneType{java().call<std::int32_t>("getPhoneType")}; }
    Option<std::string> simCountryIso() const { return countryIso("getSimCountryIso"); }
    Option<std::string> networkCountryIso() const { return countryIso("getNetworkCountryIso"); }
    /// The SIM's, else the network's, which cannot be trusted on CDMA.
    Option<std::string> phoneCountryIso() const;

    static Option<std::string> toCountryCode(const Option<std::string>& text);

private:
    Option<std::string> countryIso(std::string_view method) const;
};

} // namespace vrk::android
