#pragma once

#include <functional>
#include <memory>

#include "core/collections/immutable_list.h"
#include "core/collections/immutable_set.h"
#include "core/data/forward.h"
#include "core/errors.h"
#include "core/json/json_node.h"
#include "core/values/guid.h"
#include "online/base.h"
#include "online/records/economy/shop.h"
#include "online/records/login/login_request.h"
#include "sim/data/match/match_values.h"

// Promo codes, the account link with the phone platform, and the level events for the social network's analytics.
namespace online {

/// Always upper case, by fixed rules that do not depend on the device's language.
class PromoCode {
public:
    explicit PromoCode(std::string_view code);

    const std::string& asString() const { return code_; }

    bool operator==(const PromoCode&) const = default;
    std::int32_t GetHashCode() const { return hashOf(code_); }
    std::string ToString() const { return format("PromoCode(code: {0})", code_); }

private:
    std::string code_;
};

/// A character granted with some of its skin parts.
struct PromoSkinParts {
    UpgradableGuid character;
    /// May be empty.
    ImmutableHashSet<QGuid> parts;
    QEL_RECORD(PromoSkinParts, character, parts)

    static const ConfigParser<PromoSkinParts>& parser();
};

namespace ClaimPromoCode {

struct Request {
    PromoCode code;
    QEL_RECORD(Request, code)

    /// {"code": the upper-case code}.
    JsonObject toJsonObj() const;
};

/// Implemented by the four cases of `Response`.
class ClaimPromoCodeResponse {
public:
    virtual ~ClaimPromoCodeResponse() = default;
    virtual std::string ToString() const = 0;
};

using ResponsePtr = std::shared_ptr<const ClaimPromoCodeResponse>;

namespace Response {

class UnknownCode final : public ClaimPromoCodeResponse {
public:
    static const std::shared_ptr<const UnknownCode>& instance();
    std::string ToString() const override { return "UnknownCode()"; }
};

class CodeAlreadyClaimed final : public ClaimPromoCodeResponse {
public:
    static const std::shared_ptr<const CodeAlreadyClaimed>& instance();
    std::string ToString() const override { return "CodeAlreadyClaimed()"; }
};

class SuccessfulHardCurrency final : public ClaimPromoCodeResponse {
public:
    explicit SuccessfulHardCurrency(std::uint32_t hardCurrency) : hardCurrency(hardCurrency) {}

    const std::uint32_t hardCurrency;

    bool operator==(const SuccessfulHardCurrency& other) const { return hardCurrency == other.hardCurrency; }
    std::int32_t GetHashCode() const { return static_cast<std::int32_t>(hardCurrency); }
    std::string ToString() const override { return format("SuccessfulHardCurrency(hardCurrency: {0})", hardCurrency); }
};

class SuccessfulCharacterWithSkin final : public ClaimPromoCodeResponse {
public:
    SuccessfulCharacterWithSkin(PromoSkinParts rewards, UpgradableGuid weapon,
                                Option<ConcreteShopOffers> shopOffers = None)
        : rewards(std::move(rewards)), weapon(std::move(weapon)), shopOffers(std::move(shopOffers)) {}

    const PromoSkinParts rewards;
    /// The weapon the character comes with.
    const UpgradableGuid weapon;
    /// The shop's whole row, when a slot offered the character and the server drew it again. Not part of the value:
    /// it is what the shop shows next, not what the code gave.
    const Option<ConcreteShopOffers> shopOffers;

    bool operator==(const SuccessfulCharacterWithSkin& other) const {
        return rewards == other.rewards && weapon == other.weapon;
    }
    std::int32_t GetHashCode() const { return combineHash(rewards.GetHashCode(), weapon.GetHashCode()); }
    std::string ToString() const override {
        return format("SuccessfulCharacterWithSkin(rewards: {0}, weapon: {1})", rewards, weapon);
    }
};

/// Chosen by "type": "character-with-skin", "hard-currency", "unknown-code" or "code-claimed".
const ConfigParser<ResponsePtr>& parser();

} // namespace Response
} // namespace ClaimPromoCode

namespace ClaimPromoCodeResponseMatcher {

using namespace ClaimPromoCode::Response;

/// Runs the action of the reply's case; nothing for null or a value of no case.
void voidMatch(const ClaimPromoCode::ClaimPromoCodeResponse* response,
               const std::function<void(const UnknownCode&)>& unknownCode,
               const std::function<void(const CodeAlreadyClaimed&)>& codeAlreadyClaimed,
               const std::function<void(const SuccessfulCharacterWithSkin&)>& successfulCharacterWithSkin,
               const std::function<void(const SuccessfulHardCurrency&)>& successfulHardCurrency);

/// Null or a value of no case throws `ArgumentOutOfRangeException`.
template <class F1, class F2, class F3, class F4>
auto match(const ClaimPromoCode::ClaimPromoCodeResponse* response, F1 unknownCode, F2 codeAlreadyClaimed,
           F3 successfulCharacterWithSkin, F4 successfulHardCurrency) {
    if (const auto* r = dynamic_cast<const UnknownCode*>(response)) return unknownCode(*r);
    if (const auto* r = dynamic_cast<const CodeAlreadyClaimed*>(response)) return codeAlreadyClaimed(*r);
    if (const auto* r = dynamic_cast<const SuccessfulCharacterWithSkin*>(response))
        return successfulCharacterWithSkin(*r);
    if (const auto* r = dynamic_cast<const SuccessfulHardCurrency*>(response)) return successfulHardCurrency(*r);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", response ? response->ToString() : "null");
}

} // namespace ClaimPromoCodeResponseMatcher

namespace ConnectGoogleAccount {

struct Request {
    LoginRequest::GoogleIdToken googleSignInIdToken;

    /// {"googleSignInIdToken": the identifier token}.
    JsonObject toJsonObj() const;

    bool operator==(const Request&) const = default;
    std::int32_t GetHashCode() const { return googleSignInIdToken.GetHashCode(); }
    /// Without the identifier token.
    std::string ToString() const { return "Request()"; }
};

struct Response {
    /// Present when the platform account already belongs to another player account.
    Option<Guid> alreadyConnectedToken;

    static const ConfigParser<Response>& parser();

    bool operator==(const Response&) const = default;
    std::int32_t GetHashCode() const { return hashOf(alreadyConnectedToken); }
    /// Shows whether there is a token, never the token.
    std::string ToString() const;
};

} // namespace ConnectGoogleAccount

struct FBConversionEvent {
    std::int32_t level = 0;
    std::string eventName;
    QEL_RECORD(FBConversionEvent, level, eventName)

    static const ConfigParser<FBConversionEvent>& parser();
    static const ConfigParser<ImmutableArray<FBConversionEvent>>& arrayParser();
};

struct FBConversionEvents {
    /// In the server's order.
    ImmutableArray<FBConversionEvent> eventsPlayerLevelReached;
    QEL_RECORD(FBConversionEvents, eventsPlayerLevelReached)

    static const ConfigParser<FBConversionEvents>& parser();

    /// The name of the first entry for `level`, if any.
    Option<std::string> eventFor(std::int32_t level) const;
};

} // namespace online
