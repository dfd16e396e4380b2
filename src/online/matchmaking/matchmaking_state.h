#pragma once

#include <variant>

#include "game/networking/corvex/region_pings.h"
#include "online/api/server_api.h"
#include "online/friends/in_msg.h"
#include "online/friends/variant_value.h"
#include "online/records/match/pre_match_start.h"
#include "reactive/futures/future.h"

namespace online {

enum class MatchedOnlineStage : std::uint8_t {
    JustMatched = 0,
    InLobby = 1,
    JoiningRoom = 2,
    InRoom = 3,
    StartingGame = 4
};
QEL_ENUM_NAMES(MatchedOnlineStage, JustMatched, InLobby, JoiningRoom, InRoom, StartingGame)

using PingsFuture = Future<Either<PingFailure, Regions>>;
using MatchmakingReply = Either<ServerAPI::RequestError, PreMatchStart::IResponsePtr>;
using MatchmakingFuture = Future<MatchmakingReply>;

namespace MatchmakingCase {

/// Futures compare by identity: two measurements with the same result are still two.
template <class A>
bool sameFuture(const Future<A>& a, const Future<A>& b) {
    return a.heapFuture() || b.heapFuture() ? a.heapFuture() == b.heapFuture() : a.value() == b.value();
}

struct PingGathering {
    PingsFuture future;
    bool operator==(const PingGathering& other) const { return sameFuture(future, other.future); }
    std::int32_t GetHashCode() const { return hashOf(static_cast<const void*>(future.heapFuture().get())); }
    std::string ToString() const { return format("PingGathering(future: {0})", future); }
};

struct Matchmaking {
    InMsg::MatchmakingStarted matchmakingStarted;
    MatchmakingFuture future;
    bool operator==(const Matchmaking& other) const {
        return matchmakingStarted == other.matchmakingStarted && sameFuture(future, other.future);
    }
    std::int32_t GetHashCode() const { return matchmakingStarted.GetHashCode(); }
    std::string ToString() const {
        return format("Matchmaking(matchmakingStarted: {0}, future: {1})", matchmakingStarted, future);
    }
};

/// Played on this device against bots.
struct MatchedOffline {
    QEL_RECORD(MatchedOffline)
};

/// In a room of the relay, reached in stages.
struct MatchedOnline {
    PreMatchStart::Response::Matched response;
    PreMatchStart::Online online;
    /// Compared by identity.
    std::shared_ptr<const std::function<void()>> onMapLoaded;
    MatchedOnlineStage stage = MatchedOnlineStage::JustMatched;
    QEL_RECORD(MatchedOnline, response, online, onMapLoaded, stage)

    MatchedOnline withStage(MatchedOnlineStage s) const { return {response, online, onMapLoaded, s}; }
};

struct IMatched {
    std::variant<MatchedOffline, MatchedOnline> v;
    STRAVELLE_VARIANT_VALUE(IMatched)
};

struct Canceling {
    QEL_RECORD(Canceling)
};

/// Runs the action, or returns the result, of the matched case.
namespace IMatchedMatcher {

template <class OnOffline, class OnOnline>
void voidMatch(const IMatched& matched, OnOffline offline, OnOnline online) {
    if (const auto* off = std::get_if<MatchedOffline>(&matched.v)) offline(*off);
    if (const auto* on = std::get_if<MatchedOnline>(&matched.v)) online(*on);
}

template <class OnOffline, class OnOnline>
auto match(const IMatched& matched, OnOffline offline, OnOnline online) {
    if (const auto* off = std::get_if<MatchedOffline>(&matched.v)) return offline(*off);
    if (const auto* on = std::get_if<MatchedOnline>(&matched.v)) return online(*on);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", toText(matched));
}

} // namespace IMatchedMatcher

/// One of the four, in this order.
struct Any {
    std::variant<PingGathering, Matchmaking, IMatched, Canceling> v;
    STRAVELLE_VARIANT_VALUE(Any)
};

} // namespace MatchmakingCase

/// A running matchmaking: when it began, by the game's scaled clock, and where it is.
struct MatchmakingState {
    using Case = MatchmakingCase::Any;
    float enteredAt = 0;
    Case state;
    QEL_RECORD(MatchmakingState, enteredAt, state)

    /// What the menu shows as searching.
    struct IsMatchmaking {
        Option<InMsg::MatchmakingStarted> mmStarted;
        QEL_RECORD(IsMatchmaking, mmStarted)
    };

    MatchmakingState withState(Case s) const { return {enteredAt, std::move(s)}; }
    /// Ping gathering without a started message, or matchmaking with its message.
    Option<IsMatchmaking> isMatchmaking() const;
    bool isMatchmakingBool() const { return isMatchmaking().isSome(); }
    bool isMatched() const { return std::holds_alternative<MatchmakingCase::IMatched>(state.v); }
    /// Null unless matched online.
    const MatchmakingCase::MatchedOnline* matchedOnline() const;
};

} // namespace online
