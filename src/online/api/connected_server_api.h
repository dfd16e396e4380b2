#pragma once

#include <memory>

#include "core/collections/immutable_set.h"
#include "core/values/guid.h"
#include "online/api/server_api.h"
#include "online/api/server_pref_val_backend.h"
#include "online/records/economy/economy_requests.h"
#include "online/records/economy/shop.h"
#include "online/records/featured_replays.h"
#include "online/records/leaderboards.h"
#include "online/records/match/match_finished.h"
#include "online/records/match/pre_match_start.h"
#include "online/records/match/tutorial_records.h"
#include "online/records/promo_codes.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/ids.h"
#include "reactive/values/rx_ref.h"

namespace online {

/// The game-server client of a logged-in session: every body carries the session token, the client's version and
/// its platform, and every reply becomes a `RequestError` or the route's result. Main thread only; every future
/// completes there.
class ConnectedServerAPI {
public:
    using RequestError = ServerAPI::RequestError;
    using Success = ServerAPI::Success;
    template <class A>
    using Result = Future<Either<RequestError, A>>;

    /// The login reply's session token. Its text form never shows it.
    struct SessionToken {
        Guid token;

        /// Lower-case 8-4-4-4-12 digits, for request bodies and the replay upload.
        std::string asString() const { return token.ToString(); }

        bool operator==(const SessionToken&) const = default;
        std::int32_t GetHashCode() const { return hashOf(token); }
        std::string ToString() const;
    };

    static constexpr std::string_view SESSION_TOKEN_NAME = "sessionToken";
    static constexpr std::string_view CLIENT_VERSION_NAME = "ver";
    static constexpr std::string_view CLIENT_PLATFORM_NAME = "cp";

    ConnectedServerAPI(std::shared_ptr<ServerAPI> api, SessionToken sessionToken, ClientVersion clientVersion);

    ServerAPI& api() const { return *api_; }
    const std::shared_ptr<ServerAPI>& sharedApi() const { return api_; }
    const SessionToken& sessionToken() const { return sessionToken_; }
    const ClientVersion& clientVersion() const { return clientVersion_; }
    /// The body of the routes without parameters; it keeps the session fields after its first use.
    const JsonObject& noParamsJsonDict() const { return noParamsJsonDict_; }

    void setSessionToken(JsonObject& jsonDict) const;
    void setClientVersionHash(JsonObject& jsonDict) const;
    void setClientPlatform(JsonObject& jsonDict) const;
    /// Sets the three session fields into the body itself, replacing any of the same name, and writes it.
    std::string serialize(JsonObject& jsonDict) const;

    /// A route whose reply is exactly the four characters `"OK"`.
    Result<Success> post(std::string_view route, JsonObject& jsonDict);
    /// What a session action's route answered besides its acknowledgement.
    struct ActionReply {
        /// The whole row of the shop's offers, when the action gave goods that one of them offered and the server
        /// drew that slot again.
        Option<ConcreteShopOffers> shopOffers;
    };
    /// A session action's route: its reply is the acknowledgement `"OK"` or an object; a named server error comes
    /// first, and a "shopOffers" member is read as the login reply's.
    Result<ActionReply> postAction(std::string_view route, JsonObject& jsonDict);
    /// A route whose reply object is read by `responseParser`; a named server error comes first.
    template <class T>
    Result<T> post(std::string_view route, const ConfigParser<T>& responseParser, JsonObject& jsonDict) {
        return api_->post(route, serialize(jsonDict))
            .map([responseParser](const Either<WebRequestError, Config>& reply) {
                return typedReply(reply, responseParser);
            });
    }

    Result<Success> setNickname(std::string_view nickname);
    /// `body` is a `MatchFinished::Request` in its JSON form, as the match reports keep it until it is acknowledged.
    Result<MatchFinished::Response> matchFinished(JsonObject body);
    Result<UseShopOffer::Response> useShopOffer(const UseShopOffer::Request& request);
    Result<Success> expandChestStorage();
    Result<SpinWheelOfFortune::Response> spinWheelOfFortune(bool fromAd);
    Result<RefreshDailyQuests::Response> refreshDailyQuests();
    Result<Success> refreshDailyOffers();
    Result<PurchaseLootBoxForHardCurrency::Response> purchaseLootBoxForHardCurrency(
        const PurchaseLootBoxForHardCurrency::Request& request);
    Result<TutorialPassed::Response> tutorialPassed(const TutorialPassed::Request& request);
    Result<ConnectGoogleAccount::Response> connectGoogleAccount(const ConnectGoogleAccount::Request& request);
    Result<ClaimPromoCode::ResponsePtr> claimPromoCode(const ClaimPromoCode::Request& request);
    /// Each of the two builds a new empty body.
    Result<FetchLeaderboard::CasualResponse> fetchLeaderboardCasual();
    Result<FetchLeaderboard::RankedResponse> fetchLeaderboardRanked();
    /// {"data": the batch}.
    Result<Success> storeServerPrefs(const ServerPrefValBackend::ServerUpdates& data);
    Result<ListFeaturedReplays::Response> listFeaturedReplays();
    Result<GetFeaturedReplay::ResponsePtr> getFeaturedReplay(const GetFeaturedReplay::Request& request);
    Result<UnlockRandomTechnology::Response> unlockRandomTechnology(const UnlockRandomTechnology::Request& request);
    Result<PreMatchStart::Response::Matched> launchCampaign(const LaunchCampaign::Request& request);
    Result<Success> doubleWheelOfFortuneReward();
    Result<GetChestKeysForAdWatched::Response> getChestKeysForAdWatched();

private:
    /// The reply of a route that acknowledges with `"OK"`: none for the acknowledgement, else the object it answered
    /// when `objectTaken`; a transport failure, a named server error and any other text are failures.
    static Either<RequestError, Option<Config>> acknowledgementOrObject(
        const Url& url, const Either<WebRequestError, std::string>& reply, bool objectTaken);
    Result<Option<Config>> postForAcknowledgement(std::string_view route, JsonObject& jsonDict, bool objectTaken);

    template <class T>
    static Either<RequestError, T> typedReply(const Either<WebRequestError, Config>& reply,
                                              const ConfigParser<T>& responseParser) {
        using Out = Either<RequestError, T>;
        if (reply.isLeft()) return Out::Left(RequestError{reply.unsafeGetLeft()});
        const Config& config = reply.unsafeGetRight();
        if (const auto expected = ServerAPI::parseExpectedErrors(config))
            return Out::Left(RequestError{expected.get()});
        auto value = config.eitherAs(responseParser);
        if (value.isLeft()) return Out::Left(RequestError{value.unsafeGetLeft()});
        return Out::Right(takeRight(value));
    }

    std::shared_ptr<ServerAPI> api_;
    SessionToken sessionToken_;
    ClientVersion clientVersion_;
    JsonObject noParamsJsonDict_;
};

/// The users that have a friend-service request in flight, for the social screens.
class RequestTracker {
public:
    RequestTracker() = default;

    RxVal<ImmutableHashSet<UserId>> rx() const { return rx_; }

    /// Adds the user at once and removes it when `completed` completes, at once if it already has. Of two
    /// overlapping requests for one user, the first to complete removes it.
    template <class A>
    void track(const UserId& userId, const Future<A>& completed) {
        rx_.setValue(rx_.value().add(userId));
        completed.onComplete([rx = rx_, userId](const A&) { rx.setValue(rx.value().remove(userId)); });
    }

private:
    RxRef<ImmutableHashSet<UserId>> rx_{ImmutableHashSet<UserId>()};
};

} // namespace online
