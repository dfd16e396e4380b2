#include "toolkit/android/system/telephony.h"

#include "reactive/log/log.h"

namespace vrk::android {

Option<std::string> TelephonyManager::phoneCountryIso() const {
    return simCountryIso().orElse([&] { return phoneType() == PhoneType::CDMA ? None : networkCountryIso(); });
}

Option<std::string> TelephonyManager::toCountryCode(const Option<std::string>& text) {
    std::string code = text.unsafeGet();
    if (code.size() != 2) return None;
    for (char& letter : code) {
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    }
    return some(code);
}

Option<std::string> TelephonyManager::countryIso(std::string_view method) const {
    try {
        return toCountryCode(java().call<Option<std::string>>(method));
    } catch (const JavaException& error) {
        if (Log::d().isDebug())
            Log::d().debug(format("Error fetching country iso code from android via '{0}': {1}", method, error));
        return None;
    }
}

} // namespace vrk::android
