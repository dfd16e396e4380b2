/*
 * Reads friends, search results and statuses from JSON, writes online statuses back, and
 * classifies statuses by type. On the wire a status is either a word, such as "offline", or a list
 * of two numbers for a timed match. The status variants are nested: IFriendStatus can hold an
 * IFriendStatusOnline, which holds either Online or one of the in-match kinds, and type and
 * asInMatch pass through these layers. The longer-lived parsers are built once, on first use, and
 * then shared.
 */
#include "online/friends/friend_records.h"

#include "core/errors.h"
#include "core/json/collection_parsers.h"
#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {

namespace {

// Rejects a number cast to Type that lies beyond the last enumerator. The underlying value is
// compared as an unsigned byte, so only the upper end needs a check. An enumerator added after
// OnlinePostMatch has to be reflected here.
void checkType(FriendStatus::Type t) {
    if (static_cast<std::uint8_t>(t) > static_cast<std::uint8_t>(FriendStatus::Type::OnlinePostMatch)) {
        throw ArgumentOutOfRangeException("Unknown friend status type", "t", toText(static_cast<int>(t)));
    }
}

} // namespace

// Each None keeps the current value, and id cannot be changed. The name is itself optional, hence
// the double Option: None keeps it, while some(None) clears it. The parameters put character
// before level, but the record below is filled with level first.
Friend Friend::copy(Option<Option<std::string>> newName, Option<UpgradableGuid> newCharacter, Option<Level> newLevel,
                    Option<MMR> newMmr) const {
    return Friend{id, newName.isSome() ? newName.get() : name, newLevel.isSome() ? newLevel.get() : level,
                  newCharacter.isSome() ? newCharacter.get() : character, newMmr.isSome() ? newMmr.get() : mmr};
}

const ConfigParser<Friend>& Friend::parser() {
    return objectParser([](const Config& c) {
        auto id = c.get("id", UserId::parser());
        auto name = c.get("name", ParsersU::strOpt());
        auto level = c.get("level", Level::parser());
        auto character = c.get("character", qel::replays::Parsers::upgradableGuid());
        return Friend{id, std::move(name), level, std::move(character), c.get("mmr", MMR::parser())};
    });
}

// Unlike in Friend, the name here is a plain string and so has to be present.
const ConfigParser<FindFriendUser>& FindFriendUser::parser() {
    return objectParser([](const Config& c) {
        auto id = c.get("id", UserId::parser());
        auto name = c.get("name", Config::stringParser());
        auto level = c.get("level", Level::parser());
        auto character = c.get("character", qel::replays::Parsers::upgradableGuid());
        return FindFriendUser{id, std::move(name), level, std::move(character), c.get("mmr", MMR::parser())};
    });
}

const ConfigParser<ImmutableArray<FindFriendUser>>& FindFriendUser::arrayParser() {
    static const auto& parser = immortal(Config::immutableArrayParser(FindFriendUser::parser()));
    return parser;
}

namespace FriendStatus {

// Relies on the order of the enumerators: everything from OnlineNotInMatch upwards counts as
// online, so a new offline kind must be placed before it.
bool isOnline(Type t) {
    checkType(t);
    return static_cast<std::uint8_t>(t) >= static_cast<std::uint8_t>(Type::OnlineNotInMatch);
}

// Confirmed means only that no invitation is pending; an offline friend is confirmed too.
bool isConfirmed(Type t) {
    checkType(t);
    return t != Type::PendingIncoming && t != Type::PendingOutgoing;
}

// Defines the type and the wire word of each status without data. The words are repeated in the
// table of IFriendStatus::parser, and both must change together, or a written status could not be
// read back. MatchEnding and InNotTimedMatch share the type OnlinePostMatch, so only the word or
// the variant itself tells them apart.
#define STRAVELLE_WORD(Name, TypeValue, Word)     \
    Type Name::type() { return Type::TypeValue; } \
    const char* Name::word() { return Word; }
STRAVELLE_WORD(InvitationPendingIncoming, PendingIncoming, "pendingIn")
STRAVELLE_WORD(InvitationPendingOutgoing, PendingOutgoing, "pendingOut")
STRAVELLE_WORD(Offline, Offline, "offline")
STRAVELLE_WORD(Online, OnlineNotInMatch, "online")
STRAVELLE_WORD(MatchStarting, OnlinePreMatch, "preMatch")
STRAVELLE_WORD(MatchEnding, OnlinePostMatch, "postMatch")
STRAVELLE_WORD(InNotTimedMatch, OnlinePostMatch, "notTimedMatch")
#undef STRAVELLE_WORD

UnixTime InMatch::overtimeEndsAt() const {
    // A negative overtime counts as none: with matchEndsAt 1000, an overtime of 90 seconds gives
    // 1090 and one of -5 seconds gives 1000.
    return matchEndsAt + std::max<std::int32_t>(0, overtimeDuration.secondsInt());
}

// Expects exactly two numbers: [1000, 5000] becomes UnixTime(1000) and Duration(5000). A longer
// list is refused as well, not cut short.
const ConfigParser<InMatch>& InMatch::parser() {
    static const auto& parser =
        immortal(ConfigParser<InMatch>([](const ConfigPath& path, const JsonNode& node) -> ConfigResult<InMatch> {
            const JsonList* list = node.asList();
            if (!list) return Config::parseErrorEFor<InMatch>(path, node);
            if (list->size() != 2) {
                return Config::parseErrorEFor<InMatch>(path, node, format("expected list of 2, got {0}", node));
            }
            // The end time must be unsigned, while the overtime may be negative, which
            // overtimeEndsAt allows for. Each element is parsed under its own indexed path, and
            // the first failure is returned at once.
            auto endsAt = Config::uintParser()(path.indexed(0), (*list)[0]);
            if (endsAt.isLeft()) return ConfigResult<InMatch>::Left(endsAt.unsafeGetLeft());
            auto overtime = Config::intParser()(path.indexed(1), (*list)[1]);
            if (overtime.isLeft()) return ConfigResult<InMatch>::Left(overtime.unsafeGetLeft());
            return ConfigResult<InMatch>::Right(
                InMatch{UnixTime(endsAt.unsafeGetRight()), qel::lib::Duration(overtime.unsafeGetRight())});
        }));
    return parser;
}

// Wraps the result in IFriendStatus so that IFriendStatus::parser can return it directly.
const ConfigParser<IFriendStatus>& InMatch::friendStatusParser() {
    static const auto& parser = immortal(InMatch::parser().map([](InMatch m) { return IFriendStatus(m); }));
    return parser;
}

} // namespace FriendStatus

FriendStatus::Type IFriendStatusOnlineInMatch::type() const {
    return std::visit([](const auto& s) { return s.type(); }, v);
}

FriendStatus::Type IFriendStatusOnline::type() const {
    return game::match(
        v, [](const IFriendStatusOnlineInMatch& s) { return s.type(); },
        [](const FriendStatus::Online&) { return FriendStatus::Online::type(); });
}

Option<IFriendStatusOnlineInMatch> IFriendStatusOnline::asInMatch() const {
    if (const auto* inMatch = std::get_if<IFriendStatusOnlineInMatch>(&v)) return some(*inMatch);
    return None;
}

// A timed match becomes a list of the end time in seconds and the overtime in milliseconds; any
// other online status becomes its word. Both branches of write return a JsonNode because
// std::visit needs one result type for all alternatives.
JsonNode IFriendStatusOnline::toJsonObj() const {
    const auto write = [](const auto& s) {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, FriendStatus::InMatch>) {
            return JsonNode(JsonList{JsonNode(s.matchEndsAt.secondsSinceEpoch), JsonNode(s.overtimeDuration.millis())});
        } else {
            return JsonNode(s.word());
        }
    };
    return game::match(
        v, [&](const IFriendStatusOnlineInMatch& s) { return std::visit(write, s.v); },
        [&](const FriendStatus::Online& s) { return write(s); });
}

FriendStatus::Type IFriendStatus::type() const {
    return std::visit([](const auto& s) { return s.type(); }, v);
}

Option<IFriendStatusOnline> IFriendStatus::asOnline() const {
    if (const auto* online = std::get_if<IFriendStatusOnline>(&v)) return some(*online);
    return None;
}

// Unwraps two layers, so None means either not online or online without being in a match.
Option<IFriendStatusOnlineInMatch> IFriendStatus::asInMatch() const {
    const auto online = asOnline();
    return online.isSome() ? online.get().asInMatch() : None;
}

// Tries the fixed words first, by exact match, and hands everything else to the timed-match
// parser.
const ConfigParser<IFriendStatus>& IFriendStatus::parser() {
    static const auto& parser = immortal(
        ConfigParser<IFriendStatus>([](const ConfigPath& path, const JsonNode& node) -> ConfigResult<IFriendStatus> {
            using namespace FriendStatus;
            if (const std::string* text = node.asText()) {
                static const std::pair<const char*, IFriendStatus> words[] = {
                    {"pendingIn", InvitationPendingIncoming{}},
                    {"pendingOut", InvitationPendingOutgoing{}},
                    {"offline", Offline{}},
                    {"online", Online{}},
                    {"preMatch", MatchStarting{}},
                    {"postMatch", MatchEnding{}},
                    {"notTimedMatch", InNotTimedMatch{}},
                };
                for (const auto& [word, status] : words) {
                    if (*text == word) return ConfigResult<IFriendStatus>::Right(status);
                }
            }
            // An unknown word also ends up here; as it is not a list, it yields that parser's
            // error instead of some default status.
            return InMatch::friendStatusParser()(path, node);
        }));
    return parser;
}

const ConfigParser<FriendWithStatus>& FriendWithStatus::parser() {
    return objectParser([](const Config& c) {
        auto f = c.get("friend", Friend::parser());
        return FriendWithStatus{std::move(f), c.get("status", IFriendStatus::parser())};
    });
}

const ConfigParser<ImmutableList<FriendWithStatus>>& FriendWithStatus::listParser() {
    static const auto& parser = immortal(Config::immutableListParser(FriendWithStatus::parser()));
    return parser;
}

} // namespace online
