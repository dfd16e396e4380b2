/*
 * Picks the store name from the runtime platform, and keeps a replay's description as UTF-16, to
 * be read back as UTF-8 or ASCII.
 */
#include "progression/metagame/client_identity.h"

#include "core/text/utf8.h"
#include "platform/engine/system/application.h"

namespace game {

ClientPlatform ClientPlatform::current() {
    const auto& flags = Application::flags();
    if (flags.platform == RuntimePlatform::Android) return googlePlay;
    if (flags.platform == RuntimePlatform::IPhonePlayer) return ios;
    // Reached only off Android and iOS, so a debug build on a phone still reports its store.
    return flags.isDebugBuild ? devel : steam;
}

ClientMeta::ClientMeta(std::string_view text) : units_(utf8::toUtf16(text).substr(0, maxLength)) {}

std::string ClientMeta::meta() const { return utf8::fromUtf16(units_); }

std::vector<std::uint8_t> ClientMeta::bytes() const {
    std::vector<std::uint8_t> ascii;
    // `é` becomes one `?`, while an emoji stored as two surrogates becomes two.
    for (const char16_t unit : units_) ascii.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : '?');
    return ascii;
}

} // namespace game
