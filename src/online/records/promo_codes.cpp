#include "online/records/promo_codes.h"

#include "core/json/collection_parsers.h"
#include "core/text/utf8.h"
#include "game/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
namespace {

namespace Parsers = qel::replays::Parsers;

/// Upper case by fixed rules: Latin, Greek and Cyrillic letters; every other character stays.
char32_t upperInvariant(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c == 0xB5) return 0x39C;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';
    // Latin Extended-A: pairs of upper and lower case, with two runs that start on an odd code point.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    if (c == 0x17F) return U'S';
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::string toUpperInvariant(std::string_view text) {
    std::string upper;
    upper.reserve(text.size());
    while (!text.empty()) utf8::append(upper, upperInvariant(utf8::takeCodePoint(text)));
    return upper;
}

} // namespace

PromoCode::PromoCode(std::string_view code) : code_(toUpperInvariant(code)) {}

const ConfigParser<PromoSkinParts>& PromoSkinParts::parser() {
    return objectParser([](const Config& c) {
        auto character = c.get("character", Parsers::upgradableGuid());
        return PromoSkinParts{character, c.get("parts", Parsers::qGuidHS())};
    });
}

JsonObject ClaimPromoCode::Request::toJsonObj() const { return JsonObject{{"code", code.asString()}}; }

const std::shared_ptr<const ClaimPromoCode::Response::UnknownCode>& ClaimPromoCode::Response::UnknownCode::instance() {
    static const auto& shared = *new std::shared_ptr<const UnknownCode>(std::make_shared<const UnknownCode>());
    return shared;
}

const std::shared_ptr<const ClaimPromoCode::Response::CodeAlreadyClaimed>&
ClaimPromoCode::Response::CodeAlreadyClaimed::instance() {
    static const auto& shared =
        *new std::shared_ptr<const CodeAlreadyClaimed>(std::make_shared<const CodeAlreadyClaimed>());
    return shared;
}

const ConfigParser<ClaimPromoCode::ResponsePtr>& ClaimPromoCode::Response::parser() {
    return objectParser([](const Config& c) -> ResponsePtr {
        const std::string type = c.getString("type");
        if (type == "character-with-skin") {
            auto rewards = c.get("rewards", PromoSkinParts::parser());
            return std::make_shared<const SuccessfulCharacterWithSkin>(std::move(rewards),
                                                                       c.get("weapon", Parsers::upgradableGuid()));
        }
        if (type == "hard-currency") return std::make_shared<const SuccessfulHardCurrency>(c.getUInt("hardCurrency"));
        if (type == "unknown-code") return UnknownCode::instance();
        if (type == "code-claimed") return CodeAlreadyClaimed::instance();
        fail<FormatException>("Unknown type '{0}'", type);
    });
}

void ClaimPromoCodeResponseMatcher::voidMatch(
    const ClaimPromoCode::ClaimPromoCodeResponse* response, const std::function<void(const UnknownCode&)>& unknownCode,
    const std::function<void(const CodeAlreadyClaimed&)>& codeAlreadyClaimed,
    const std::function<void(const SuccessfulCharacterWithSkin&)>& successfulCharacterWithSkin,
    const std::function<void(const SuccessfulHardCurrency&)>& successfulHardCurrency) {
    if (const auto* r = dynamic_cast<const UnknownCode*>(response))
        unknownCode(*r);
    else if (const auto* r = dynamic_cast<const CodeAlreadyClaimed*>(response))
        codeAlreadyClaimed(*r);
    else if (const auto* r = dynamic_cast<const SuccessfulCharacterWithSkin*>(response))
        successfulCharacterWithSkin(*r);
    else if (const auto* r = dynamic_cast<const SuccessfulHardCurrency*>(response))
        successfulHardCurrency(*r);
}

JsonObject ConnectGoogleAccount::Request::toJsonObj() const {
    return JsonObject{{"googleSignInIdToken", googleSignInIdToken.token}};
}

const ConfigParser<ConnectGoogleAccount::Response>& ConnectGoogleAccount::Response::parser() {
    return objectParser(
        [](const Config& c) { return Response{c.get("alreadyConnectedToken", Config::opt(Config::guidParser()))}; });
}

std::string ConnectGoogleAccount::Response::ToString() const {
    return format("Response(alreadyConnectedToken: {0})", alreadyConnectedToken.isSome() ? "#####" : "None");
}

const ConfigParser<FBConversionEvent>& FBConversionEvent::parser() {
    return objectParser([](const Config& c) {
        const std::int32_t level = c.getInt("level");
        return FBConversionEvent{level, c.getString("eventName")};
    });
}

const ConfigParser<ImmutableArray<FBConversionEvent>>& FBConversionEvent::arrayParser() {
    static const auto& parser = immortal(Config::immutableArrayParser(FBConversionEvent::parser()));
    return parser;
}

const ConfigParser<FBConversionEvents>& FBConversionEvents::parser() {
    return objectParser([](const Config& c) {
        return FBConversionEvents{c.get("eventsPlayerLevelReached", FBConversionEvent::arrayParser())};
    });
}

Option<std::string> FBConversionEvents::eventFor(std::int32_t level) const {
    for (const FBConversionEvent& event : eventsPlayerLevelReached) {
        if (event.level == level) return some(event.eventName);
    }
    return None;
}

} // namespace online
