#pragma once

#include <variant>

#include "core/collections/immutable_list.h"
#include "core/data/duration.h"
#include "core/time/unix_time.h"
#include "online/base.h"
#include "online/friends/variant_value.h"
#include "progression/metagame/ids.h"
#include "progression/metagame/match.h"
#include "sim/data/match/match_values.h"

// A friend's profile and presence, as the friend service sends them.

namespace online {

using detrix::Level;
using detrix::MMR;
using detrix::UpgradableGuid;

struct Friend {
    UserId id;
    /// Empty when the service sent null.
    Option<std::string> name;
    Level level;
    UpgradableGuid character;
    MMR mmr;
    QEL_RECORD(Friend, id, name, level, character, mmr)

    /// Given arguments replace their fields; the id never changes.
    Friend copy(Option<Option<std::string>> name = None, Option<UpgradableGuid> character = None,
                Option<Level> level = None, Option<MMR> mmr = None) const;

    /// {"id", "name" (text or null), "level", "character", "mmr"}.
    static const ConfigParser<Friend>& parser();
};

/// A search hit: a `Friend` whose name is always there.
struct FindFriendUser {
    UserId id;
    std::string name;
    Level level;
    UpgradableGuid character;
    MMR mmr;
    QEL_RECORD(FindFriendUser, id, name, level, character, mmr)

    operator Friend() const { return Friend{id, some(name), level, character, mmr}; }

    static const ConfigParser<FindFriendUser>& parser();
    static const ConfigParser<ImmutableArray<FindFriendUser>>& arrayParser();
};

struct IFriendStatus;

namespace FriendStatus {

enum class Type : std::uint8_t {
    PendingIncoming = 0,
    PendingOutgoing = 1,
    Offline = 2,
    OnlineNotInMatch = 3,
    OnlinePreMatch = 4,
    OnlineInMatch = 5,
    OnlineInNotTimedMatch = 6,
    OnlinePostMatch = 7,
};
QEL_ENUM_NAMES(Type, PendingIncoming, PendingOutgoing, Offline, OnlineNotInMatch, OnlinePreMatch, OnlineInMatch,
               OnlineInNotTimedMatch, OnlinePostMatch)

/// False for the pending types and `Offline`. Throws `ArgumentOutOfRangeException` on "t" for another number.
bool isOnline(Type t);
/// False only for the two pending types, which are requests not yet accepted.
bool isConfirmed(Type t);

// The word statuses carry nothing, so every value of one of them is the same status.
#define STRAVELLE_FRIEND_STATUS_WORD(Name)                                    \
    struct Name {                                                             \
        bool operator==(const Name&) const = default;                         \
        std::int32_t GetHashCode() const { return static_cast<int>(type()); } \
        std::string ToString() const { return #Name; }                        \
        static Type type();                                                   \
        static const char* word();                                            \
    };
STRAVELLE_FRIEND_STATUS_WORD(InvitationPendingIncoming)
STRAVELLE_FRIEND_STATUS_WORD(InvitationPendingOutgoing)
STRAVELLE_FRIEND_STATUS_WORD(Offline)
STRAVELLE_FRIEND_STATUS_WORD(Online)
STRAVELLE_FRIEND_STATUS_WORD(MatchStarting)
STRAVELLE_FRIEND_STATUS_WORD(MatchEnding)
/// Reports `OnlinePostMatch`, as `MatchEnding` does.
STRAVELLE_FRIEND_STATUS_WORD(InNotTimedMatch)
#undef STRAVELLE_FRIEND_STATUS_WORD

/// A friend in a running match.
struct InMatch {
    /// When the regular time ends.
    UnixTime matchEndsAt;
    /// How long overtime may last after `matchEndsAt`.
    qel::lib::Duration overtimeDuration;
    QEL_RECORD(InMatch, matchEndsAt, overtimeDuration)

    static Type type() { return Type::OnlineInMatch; }
    /// `matchEndsAt` plus the overtime in whole seconds, never before `matchEndsAt`.
    UnixTime overtimeEndsAt() const;
    /// Strictly after `matchEndsAt`.
    bool inOvertime(UnixTime now) const { return now.secondsSinceEpoch > matchEndsAt.secondsSinceEpoch; }

    /// [seconds since the epoch, overtime in milliseconds].
    static const ConfigParser<InMatch>& parser();
    static const ConfigParser<IFriendStatus>& friendStatusParser();
};

} // namespace FriendStatus

/// The statuses of the match family.
struct IFriendStatusOnlineInMatch {
    std::variant<FriendStatus::MatchStarting, FriendStatus::MatchEnding, FriendStatus::InNotTimedMatch,
                 FriendStatus::InMatch>
        v;
    STRAVELLE_VARIANT_VALUE(IFriendStatusOnlineInMatch)

    FriendStatus::Type type() const;
};

/// What the player can report of itself.
struct IFriendStatusOnline {
    std::variant<IFriendStatusOnlineInMatch, FriendStatus::Online> v;
    STRAVELLE_VARIANT_VALUE(IFriendStatusOnline)

    IFriendStatusOnline() : v(FriendStatus::Online{}) {}
    IFriendStatusOnline(FriendStatus::Online online) : v(online) {}
    IFriendStatusOnline(IFriendStatusOnlineInMatch inMatch) : v(std::move(inMatch)) {}
    template <class S>
    requires std::is_constructible_v<decltype(IFriendStatusOnlineInMatch::v), S> IFriendStatusOnline(S s)
        : v(IFriendStatusOnlineInMatch{std::move(s)}) {}

    FriendStatus::Type type() const;
    Option<IFriendStatusOnlineInMatch> asInMatch() const;
    /// A word, or [matchEndsAt, overtime in milliseconds] in a match.
    JsonNode toJsonObj() const;
};

/// Any status of a friend.
struct IFriendStatus {
    std::variant<IFriendStatusOnline, FriendStatus::InvitationPendingIncoming, FriendStatus::InvitationPendingOutgoing,
                 FriendStatus::Offline>
        v;
    STRAVELLE_VARIANT_VALUE(IFriendStatus)

    IFriendStatus() : v(FriendStatus::Offline{}) {}
    IFriendStatus(FriendStatus::InvitationPendingIncoming s) : v(s) {}
    IFriendStatus(FriendStatus::InvitationPendingOutgoing s) : v(s) {}
    IFriendStatus(FriendStatus::Offline s) : v(s) {}
    IFriendStatus(IFriendStatusOnline s) : v(std::move(s)) {}
    template <class S>
    requires std::is_constructible_v<IFriendStatusOnline, S> &&
        (!std::is_same_v<std::decay_t<S>, IFriendStatusOnline>)IFriendStatus(S s)
        : v(IFriendStatusOnline(std::move(s))) {}

    FriendStatus::Type type() const;
    Option<IFriendStatusOnlineInMatch> asInMatch() const;
    Option<IFriendStatusOnline> asOnline() const;

    /// A word ("pendingIn", "online" ...) or, for anything else, an `InMatch` list.
    static const ConfigParser<IFriendStatus>& parser();
};

struct FriendWithStatus {
    Friend friend_;
    IFriendStatus status;
    QEL_RECORD(FriendWithStatus, friend_, status)

    FriendWithStatus withStatus(IFriendStatus s) const { return {friend_, std::move(s)}; }
    FriendWithStatus withName(Option<std::string> name) const { return {friend_.copy(some(std::move(name))), status}; }
    FriendWithStatus withCharacter(UpgradableGuid c) const { return {friend_.copy(None, some(c)), status}; }
    FriendWithStatus withLevel(Level l) const { return {friend_.copy(None, None, some(l)), status}; }
    FriendWithStatus withMmr(MMR m) const { return {friend_.copy(None, None, None, some(m)), status}; }

    /// {"friend", "status"}.
    static const ConfigParser<FriendWithStatus>& parser();
    static const ConfigParser<ImmutableList<FriendWithStatus>>& listParser();
};

// Cases in the order: online, pending incoming, pending outgoing, offline.
namespace IFriendStatusMatcher {
auto match(const IFriendStatus& s, auto&& online, auto&& pendingIncoming, auto&& pendingOutgoing, auto&& offline) {
    return game::match(
        s.v, [&](const IFriendStatusOnline& x) { return online(x); },
        [&](const FriendStatus::InvitationPendingIncoming& x) { return pendingIncoming(x); },
        [&](const FriendStatus::InvitationPendingOutgoing& x) { return pendingOutgoing(x); },
        [&](const FriendStatus::Offline& x) { return offline(x); });
}
void voidMatch(const IFriendStatus& s, auto&& online, auto&& pendingIncoming, auto&& pendingOutgoing, auto&& offline) {
    match(s, online, pendingIncoming, pendingOutgoing, offline);
}
} // namespace IFriendStatusMatcher

// Cases in the order: in a match, online.
namespace IFriendStatusOnlineMatcher {
auto match(const IFriendStatusOnline& s, auto&& inMatch, auto&& online) {
    return game::match(
        s.v, [&](const IFriendStatusOnlineInMatch& x) { return inMatch(x); },
        [&](const FriendStatus::Online& x) { return online(x); });
}
void voidMatch(const IFriendStatusOnline& s, auto&& inMatch, auto&& online) { match(s, inMatch, online); }
} // namespace IFriendStatusOnlineMatcher

namespace IFriendStatusOnlineInMatchMatcher {
auto match(const IFriendStatusOnlineInMatch& s, auto&& matchStarting, auto&& matchEnding, auto&& inNotTimedMatch,
           auto&& inMatch) {
    return game::match(
        s.v, [&](const FriendStatus::MatchStarting& x) { return matchStarting(x); },
        [&](const FriendStatus::MatchEnding& x) { return matchEnding(x); },
        [&](const FriendStatus::InNotTimedMatch& x) { return inNotTimedMatch(x); },
        [&](const FriendStatus::InMatch& x) { return inMatch(x); });
}
void voidMatch(const IFriendStatusOnlineInMatch& s, auto&& matchStarting, auto&& matchEnding, auto&& inNotTimedMatch,
               auto&& inMatch) {
    match(s, matchStarting, matchEnding, inNotTimedMatch, inMatch);
}
} // namespace IFriendStatusOnlineInMatchMatcher

} // namespace online
