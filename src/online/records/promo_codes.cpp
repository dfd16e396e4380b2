/*
 * Reads and writes the JSON exchanged when a player claims a promo code or links a Google account,
 * and reads the level events for analytics. A request holds an already normalised PromoCode, so
 * the text sent is the stored upper-case form. A claim's reply is parsed into one immutable object
 * behind a base pointer, chosen by its type, and ClaimPromoCodeResponseMatcher later turns that
 * object back into a call for its case. A new kind of reply therefore needs a class, a branch in
 * the parser and a branch in both matchers.
 */
#include "online/records/promo_codes.h"

#include "core/json/collection_parsers.h"
#include "core/text/letter_case.h"
#include "core/text/utf8.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
namespace {

namespace Parsers = qel::replays::Parsers;

} // namespace

// Malformed bytes become U+FFFD first, so that the stored code is well-formed text.
PromoCode::PromoCode(std::string_view code) : code_(utf8::toUpperCase(utf8::decode(utf8::encode(code)))) {}

const ConfigParser<PromoSkinParts>& PromoSkinParts::parser() {
    return objectParser([](const Config& c) {
        auto character = c.get("character", Parsers::upgradableGuid());
        return PromoSkinParts{character, c.get("parts", Parsers::qGuidHS())};
    });
}

JsonObject ClaimPromoCode::Request::toJsonObj() const { return JsonObject{{"code", code.asString()}}; }

const std::shared_ptr<const ClaimPromoCode::Response::UnknownCode>& ClaimPromoCode::Response::UnknownCode::instance() {
    // The pointer is allocated once and never deleted, so the shared value stays usable even while
    // other statics are destroyed at exit. C++ makes the first initialisation of a local static
    // thread-safe.
    static const auto& shared = *new std::shared_ptr<const UnknownCode>(std::make_shared<const UnknownCode>());
    return shared;
}

const std::shared_ptr<const ClaimPromoCode::Response::CodeAlreadyClaimed>&
ClaimPromoCode::Response::CodeAlreadyClaimed::instance() {
    // Held for the life of the process like UnknownCode, so repeated replies of this kind allocate
    // nothing new.
    static const auto& shared =
        *new std::shared_ptr<const CodeAlreadyClaimed>(std::make_shared<const CodeAlreadyClaimed>());
    return shared;
}

const ConfigParser<ClaimPromoCode::ResponsePtr>& ClaimPromoCode::Response::parser() {
    return objectParser([](const Config& c) -> ResponsePtr {
        // The type is read first because it decides which other keys are looked at.
        const std::string type = c.getString("type");
        if (type == "character-with-skin") {
            auto rewards = c.get("rewards", PromoSkinParts::parser());
            auto weapon = c.get("weapon", Parsers::upgradableGuid());
            // Read as an action's reply reads it: present, the row must be whole.
            Option<ConcreteShopOffers> offers;
            // Only an absent key leaves the offers at none; a key that is present goes through the
            // array parser whatever its value.
            if (c.root().asObject()->find("shopOffers"))
                offers = some(ConcreteShopOffers{c.get("shopOffers", ConcreteShopOffer::arrayParser())});
            return std::make_shared<const SuccessfulCharacterWithSkin>(std::move(rewards), std::move(weapon),
                                                                       std::move(offers));
        }
        if (type == "hard-currency") return std::make_shared<const SuccessfulHardCurrency>(c.getUInt("hardCurrency"));
        if (type == "unknown-code") return UnknownCode::instance();
        if (type == "code-claimed") return CodeAlreadyClaimed::instance();
        // An unrecognised type is a format error, whereas UnknownCode is the server's own answer
        // about the code.
        fail<FormatException>("Unknown type '{0}'", type);
    });
}

void ClaimPromoCodeResponseMatcher::voidMatch(
    const ClaimPromoCode::ClaimPromoCodeResponse* response, const std::function<void(const UnknownCode&)>& unknownCode,
    const std::function<void(const CodeAlreadyClaimed&)>& codeAlreadyClaimed,
    const std::function<void(const SuccessfulCharacterWithSkin&)>& successfulCharacterWithSkin,
    const std::function<void(const SuccessfulHardCurrency&)>& successfulHardCurrency) {
    // The case classes are final and do not derive from each other, so at most one cast succeeds
    // and the order of the tests has no effect. A cast of null gives null, which falls past all
    // four branches.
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
    // The mask is a fixed text, so a printed reply reveals neither the token nor its length.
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
        // Levels must match exactly: with entries for 5 and 10 only, level 7 gives none.
        if (event.level == level) return some(event.eventName);
    }
    return None;
}

} // namespace online
