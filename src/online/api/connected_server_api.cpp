/*
 * Turns each game-server action into a POST whose body is the request's fields plus the session
 * token, client version and platform. Every call passes through serialize and then takes one of
 * two ways: routes that answer "OK" go through postForAcknowledgement, and routes with a result go
 * through the typed post with the parser of their record. On both ways a named server error is
 * looked for before a reply object is read as a result. Routes without parameters share
 * noParamsJsonDict_, which serialize writes into, so those calls change this object.
 */
#include "online/api/connected_server_api.h"

#include "core/json/json.h"
#include "online/wire/credentials.h"
#include "sim/values/match_credit.h"

namespace online {
namespace {

// A body with a single key; the session fields join it later, in serialize.
JsonObject body(std::string_view key, JsonNode value) {
    JsonObject object;
    object.set(std::string(key), std::move(value));
    return object;
}

} // namespace

std::string ConnectedServerAPI::SessionToken::ToString() const {
    return format("SessionToken(token: {0})", wire::tokenMask);
}

ConnectedServerAPI::ConnectedServerAPI(std::shared_ptr<ServerAPI> api, SessionToken sessionToken,
                                       ClientVersion clientVersion)
    : api_(std::move(api)), sessionToken_(sessionToken), clientVersion_(std::move(clientVersion)) {
    // Tests the member, since the parameter has been moved from. api() dereferences the pointer
    // without a check and relies on this.
    if (!api_) throw ArgumentNullException("api");
}

void ConnectedServerAPI::setSessionToken(JsonObject& jsonDict) const {
    jsonDict.set(std::string(SESSION_TOKEN_NAME), sessionToken_.asString());
}

void ConnectedServerAPI::setClientVersionHash(JsonObject& jsonDict) const {
    jsonDict.set(std::string(CLIENT_VERSION_NAME), clientVersion_.asString());
}

void ConnectedServerAPI::setClientPlatform(JsonObject& jsonDict) const {
    jsonDict.set(std::string(CLIENT_PLATFORM_NAME), ClientPlatform::current().asString());
}

// The const is about this client: the caller's body is changed. Setting by name replaces, so the
// shared noParamsJsonDict_ holds the same three fields however often it is posted.
std::string ConnectedServerAPI::serialize(JsonObject& jsonDict) const {
    setSessionToken(jsonDict);
    setClientVersionHash(jsonDict);
    setClientPlatform(jsonDict);
    return Json::Serialize(jsonDict);
}

// Decides in order: transport failure, acknowledgement, named server error, object. With
// objectTaken false, {"error": "bad-session-token"} is the named error and {"shopOffers": []} an
// unexpected text; with it true, the second is returned as the object.
Either<ConnectedServerAPI::RequestError, Option<Config>> ConnectedServerAPI::acknowledgementOrObject(
    const Url& url, const Either<WebRequestError, std::string>& reply, bool objectTaken) {
    using Out = Either<RequestError, Option<Config>>;
    if (reply.isLeft()) return Out::Left(RequestError{reply.unsafeGetLeft()});
    const std::string& text = reply.unsafeGetRight();
    // The quotes belong to the reply, which is a JSON string; a bare OK is a failure.
    if (text == "\"OK\"") return Out::Right(None);
    // A parsing error is not reported itself: such text ends in the message below, which quotes it
    // masked.
    auto parsed = Config::parseJson(text);
    if (parsed.isRight()) {
        if (const auto expected = ServerAPI::parseExpectedErrors(parsed.unsafeGetRight())) {
            return Out::Left(RequestError{expected.get()});
        }
        if (objectTaken) return Out::Right(some(takeRight(parsed)));
    }
    // The reply may carry credentials; the failure text is logged and shown.
    const auto message =
        format(objectTaken ? "Expected \"OK\" or an object but got '{0}'" : "Expected \"OK\" but got '{0}'",
               wire::maskCredentials(text));
    return Out::Left(RequestError{WebRequestError{url, LogEntry::simple(message, true)}});
}

ConnectedServerAPI::Result<Option<Config>> ConnectedServerAPI::postForAcknowledgement(std::string_view route,
                                                                                      JsonObject& jsonDict,
                                                                                      bool objectTaken) {
    // Worked out ahead for the failure entry and held by value with the flag, so the continuation
    // uses nothing of this object.
    auto url = api_->routeUrl(route);
    return api_->postSimple(route, serialize(jsonDict))
        .map([url = std::move(url), objectTaken](const Either<WebRequestError, std::string>& reply) {
            return acknowledgementOrObject(url, reply, objectTaken);
        });
}

// With objectTaken false a success holds no object, so dropping the option loses nothing.
ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::post(std::string_view route,
                                                                                 JsonObject& jsonDict) {
    return postForAcknowledgement(route, jsonDict, false).map([](const Either<RequestError, Option<Config>>& reply) {
        return reply.mapRight([](const Option<Config>&) { return Success{}; });
    });
}

// The plain "OK" and an object without "shopOffers" both give an ActionReply with no offers. A
// "shopOffers" member that cannot be read fails the whole reply instead of passing as no offers.
ConnectedServerAPI::Result<ConnectedServerAPI::ActionReply> ConnectedServerAPI::postAction(std::string_view route,
                                                                                           JsonObject& jsonDict) {
    using Out = Either<RequestError, ActionReply>;
    return postForAcknowledgement(route, jsonDict, true).map([](const Either<RequestError, Option<Config>>& reply) {
        if (reply.isLeft()) return Out::Left(reply.unsafeGetLeft());
        ActionReply out;
        const Option<Config>& object = reply.unsafeGetRight();
        // Looked up first, so that a missing member is told apart from one that cannot be read.
        if (object && object.get().root().asObject()->find("shopOffers")) {
            auto offers = object.get().eitherGet("shopOffers", ConcreteShopOffer::arrayParser());
            if (offers.isLeft()) return Out::Left(RequestError{offers.unsafeGetLeft()});
            out.shopOffers = some(ConcreteShopOffers{takeRight(offers)});
        }
        return Out::Right(std::move(out));
    });
}

ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::setNickname(std::string_view nickname) {
    auto request = body("nickname", std::string(nickname));
    return post("set-nickname", request);
}

// The body comes by value, so the session fields are written into this call's copy. A report that
// is kept and sent again later gets the fields of the session that sends it, since serialize
// replaces them.
ConnectedServerAPI::Result<MatchFinished::Response> ConnectedServerAPI::matchFinished(JsonObject body) {
    return post(detrix::credit::reportRoute, MatchFinished::Response::parser(), body);
}

// toJsonObj gives a separate object that serialize can write into, so the request stays unchanged.
// The other calls that take a request work the same way.
ConnectedServerAPI::Result<UseShopOffer::Response> ConnectedServerAPI::useShopOffer(
    const UseShopOffer::Request& request) {
    auto object = request.toJsonObj();
    return post("use-shop-offer", UseShopOffer::Response::parser(), object);
}

ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::expandChestStorage() {
    return post("expand-chest-key-storage", noParamsJsonDict_);
}

// The ad is told by the route alone; both routes send the same body and read the same reply.
ConnectedServerAPI::Result<SpinWheelOfFortune::Response> ConnectedServerAPI::spinWheelOfFortune(bool fromAd) {
    return post(fromAd ? "spin-wheel-of-fortune-from-ad" : "spin-wheel-of-fortune",
                SpinWheelOfFortune::Response::parser(), noParamsJsonDict_);
}

ConnectedServerAPI::Result<RefreshDailyQuests::Response> ConnectedServerAPI::refreshDailyQuests() {
    return post("refresh-daily-quests", RefreshDailyQuests::Response::parser(), noParamsJsonDict_);
}

// The route is named after the shop's offers, not after this method. Success only acknowledges:
// the new offers are not part of this result.
ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::refreshDailyOffers() {
    return post("refresh-shop-offers", noParamsJsonDict_);
}

ConnectedServerAPI::Result<PurchaseLootBoxForHardCurrency::Response> ConnectedServerAPI::purchaseLootBoxForHardCurrency(
    const PurchaseLootBoxForHardCurrency::Request& request) {
    auto object = request.toJsonObj();
    return post("purchase-lootbox-for-hard-currency", PurchaseLootBoxForHardCurrency::Response::parser(), object);
}

ConnectedServerAPI::Result<TutorialPassed::Response> ConnectedServerAPI::tutorialPassed(
    const TutorialPassed::Request& request) {
    auto object = request.toJsonObject();
    return post("tutorial-passed", TutorialPassed::Response::parser(), object);
}

ConnectedServerAPI::Result<ConnectGoogleAccount::Response> ConnectedServerAPI::connectGoogleAccount(
    const ConnectGoogleAccount::Request& request) {
    auto object = request.toJsonObj();
    return post("connect-google-account", ConnectGoogleAccount::Response::parser(), object);
}

// Builds a body of its own, as the ranked call does, so neither touches noParamsJsonDict_.
ConnectedServerAPI::Result<FetchLeaderboard::CasualResponse> ConnectedServerAPI::fetchLeaderboardCasual() {
    JsonObject object;
    return post("leaderboard-casual", FetchLeaderboard::CasualResponse::parser(), object);
}

ConnectedServerAPI::Result<FetchLeaderboard::RankedResponse> ConnectedServerAPI::fetchLeaderboardRanked() {
    JsonObject object;
    return post("leaderboard-ranked", FetchLeaderboard::RankedResponse::parser(), object);
}

// Nesting the updates under "data" keeps their keys apart from the session fields: at the top
// level, a pref called "ver" would be overwritten by serialize.
ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::storeServerPrefs(
    const ServerPrefValBackend::ServerUpdates& data) {
    auto object = body("data", data.toJsonObj());
    return post("store-server-prefs", object);
}

ConnectedServerAPI::Result<ListFeaturedReplays::Response> ConnectedServerAPI::listFeaturedReplays() {
    return post("list-featured-replays", ListFeaturedReplays::Response::parser(), noParamsJsonDict_);
}

ConnectedServerAPI::Result<GetFeaturedReplay::ResponsePtr> ConnectedServerAPI::getFeaturedReplay(
    const GetFeaturedReplay::Request& request) {
    auto object = request.toJsonObj();
    return post("get-featured-replay", GetFeaturedReplay::Response::parser(), object);
}

ConnectedServerAPI::Result<ClaimPromoCode::ResponsePtr> ConnectedServerAPI::claimPromoCode(
    const ClaimPromoCode::Request& request) {
    auto object = request.toJsonObj();
    return post("claim-promo-code", ClaimPromoCode::Response::parser(), object);
}

ConnectedServerAPI::Result<UnlockRandomTechnology::Response> ConnectedServerAPI::unlockRandomTechnology(
    const UnlockRandomTechnology::Request& request) {
    auto object = request.toJsonObj();
    return post("unlock-random-technology", UnlockRandomTechnology::Response::parser(), object);
}

// The reply is read with the parser of a matched PreMatchStart response, so the caller gets the
// same record as for a match that was found.
ConnectedServerAPI::Result<PreMatchStart::Response::Matched> ConnectedServerAPI::launchCampaign(
    const LaunchCampaign::Request& request) {
    auto object = request.toJsonObj();
    return post("launch-campaign", PreMatchStart::Response::Matched::parser(), object);
}

// The body names no reward: the session fields are all that is sent.
ConnectedServerAPI::Result<ConnectedServerAPI::Success> ConnectedServerAPI::doubleWheelOfFortuneReward() {
    return post("double-wheel-of-fortune-reward", noParamsJsonDict_);
}

// Nothing in the body tells which ad was watched; the route alone says what is asked for.
ConnectedServerAPI::Result<GetChestKeysForAdWatched::Response> ConnectedServerAPI::getChestKeysForAdWatched() {
    return post("get-chest-keys-for-ad-watched", GetChestKeysForAdWatched::Response::parser(), noParamsJsonDict_);
}

} // namespace online
