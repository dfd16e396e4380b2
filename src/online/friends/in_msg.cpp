/*
 * Turns the friend service's JSON messages into IInMsg values. parser() reads the envelope, takes
 * "type" and "data" from it and asks inMsgParser() for the reader of that type. inMsgParser()
 * searches table(), whose rows build a message struct from the data object and wrap it in IInMsg.
 * IInMsg::type() goes the other way, from the held alternative back to its text. A kind is
 * therefore spelled out in three places that must agree: the variant, the table and the array in
 * type().
 */
#include "online/friends/in_msg.h"

#include <array>

#include "core/json/collection_parsers.h"
#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online::InMsg {

namespace {

using qel::replays::Parsers::qGuid;
using qel::replays::Parsers::qGuidHS;
using qel::replays::Parsers::upgradableGuid;

// Maps the reason text to the enum by exact, case-sensitive comparison. The numbers of the enum
// play no part in it.
const ConfigParser<JoinPartyFailedReason>& reasonParser() {
    static const auto& parser = immortal(Config::stringParser().flatMapTry([](const std::string& text) {
        if (text == "inviter-offline") return JoinPartyFailedReason::InviterOffline;
        if (text == "party-doesnt-exist") return JoinPartyFailedReason::PartyDoesNotExistAnymore;
        if (text == "party-full") return JoinPartyFailedReason::PartyFull;
        // A text outside the three leaves by exception and not as a default, so the initial value
        // InviterOffline in JoinPartyFailed can't pass for a reason that was never sent.
        throw Exception(format("Unknown reason '{0}'", text));
    }));
    return parser;
}

// For ids that must be present. Where the sender may be missing, the table uses
// UserId::optParser() instead.
const ConfigParser<UserId>& userId() { return UserId::parser(); }

/// A reader of one kind's data object, seen as any message.
template <class Read>
ConfigParser<IInMsg> kind(Read read) {
    // Wrapping the struct in IInMsg makes readers with different result types fit the one parser
    // type of Entry. The message is taken by value so that it can be moved into the variant.
    return objectParser(read).map([](auto msg) { return IInMsg(std::move(msg)); });
}

// For kinds without fields. The data must still read as a Config, but its content is ignored: {}
// and {"a": 1} both give M::instance.
template <class M>
ConfigParser<IInMsg> singleton() {
    return Config::configParser().map([](const Config&) { return IInMsg(M::instance); });
}

// One row: the exact text of "type" and the reader for the data that comes with it. The view owns
// no characters; the rows fill it from string literals, which live as long as the program.
struct Entry {
    std::string_view type;
    ConfigParser<IInMsg> parser;
};

// Rows are found by text, so their order has no effect while each text occurs once. A new kind
// needs a row here, an alternative in IInMsg's variant, and its text in IInMsg::type() at the same
// position as that alternative.
const std::vector<Entry>& table() {
    // Built on the first call only, which C++ guarantees for a function-local static even when
    // several threads call at once. Later calls return the same vector.
    static const auto& entries = immortal(std::vector<Entry>{
        {"login", kind([](const Config& c) {
             // The friends are required, while "maybeParty" goes through the optional parser, so a
             // login without a party is still a valid message.
             auto friends = c.get("friends", FriendWithStatus::listParser());
             return Login{std::move(friends), c.get("maybeParty", PartyState::optParser())};
         })},
        {"version-mismatch", singleton<VersionMismatch>()},
        {"msg-conf", kind([](const Config& c) { return Confirmation{c.get("msgId", MsgId::parser())}; })},
        {"msg-conf-s", kind([](const Config& c) {
             auto id = c.get("msgId", MsgId::parser());
             return ConfirmationWithSuccess{id, c.getBool("success")};
         })},
        {"find-friend",
         kind([](const Config& c) { return FindFriendResult{c.get("users", FindFriendUser::arrayParser())}; })},
        {"req-incoming",
         kind([](const Config& c) { return IncomingFriendRequest{c.get("friend", Friend::parser())}; })},
        {"friendship-established",
         kind([](const Config& c) { return FriendshipEstablished{c.get("friend", FriendWithStatus::parser())}; })},
        {"unfriended", kind([](const Config& c) { return Unfriended{c.get("userId", userId())}; })},
        {"nick-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return NickChanged{id, c.getString("nick")};
         })},
        {"character-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             // Character and weapon are upgradable ids. The skin parts are plain ids read into a
             // hash set, so their order in the JSON is lost and a repeated id counts once.
             auto character = c.get("character", upgradableGuid());
             auto weapon = c.get("startingWeapon", upgradableGuid());
             return CharacterChanged{id, std::move(character), std::move(weapon), c.get("skinParts", qGuidHS())};
         })},
        {"user-level-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return UserLevelChanged{id, c.get("level", Level::parser())};
         })},
        {"user-mmr-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return UserMmrChanged{id, c.get("mmr", MMR::parser())};
         })},
        {"party-user-level-changed", kind([](const Config& c) {
             // Same two keys as "user-level-changed". Only the type text tells them apart, and
             // each gets its own struct so that a matcher can treat them differently.
             auto id = c.get("userId", userId());
             return PartyUserLevelChanged{id, c.get("level", Level::parser())};
         })},
        {"status-update", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return StatusUpdate{id, c.get("status", IFriendStatus::parser())};
         })},
        {"invited-to-party", kind([](const Config& c) { return InvitedToParty{c.get("userId", userId())}; })},
        {"you-joined-party", kind([](const Config& c) {
             // The inviter may be missing here, whereas "join-party-failed" reads the same key
             // with the plain userId() and needs it.
             auto from = c.get("invitationFrom", UserId::optParser());
             auto partyId = c.get("partyId", PartyId::parser());
             return YouJoinedParty{from, partyId, c.get("state", PartyState::parser())};
         })},
        {"party-created-from-your-invite", kind([](const Config& c) {
             auto partyId = c.get("partyId", PartyId::parser());
             auto state = c.get("state", PartyState::parser());
             return PartyCreatedFromYourInvite{partyId, std::move(state), c.get("invitedUser", userId())};
         })},
        {"join-party-failed", kind([](const Config& c) {
             auto from = c.get("invitationFrom", userId());
             return JoinPartyFailed{from, c.get("reason", reasonParser())};
         })},
        {"party-invitation-declined",
         kind([](const Config& c) { return PartyInvitationDeclined{c.get("userId", userId())}; })},
        {"user-joined-party", kind([](const Config& c) {
             auto user = c.get("partyUserState", PartyUserState::parser());
             return UserJoinedParty{std::move(user), c.getBool("fromYourInvitation")};
         })},
        {"user-left-party", kind([](const Config& c) {
             auto name = c.getString("name");
             return UserLeftParty{std::move(name), c.get("state", PartyState::parser())};
         })},
        {"starting-weapon-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return StartingWeaponChanged{id, c.get("weapon", upgradableGuid())};
         })},
        {"skin-part-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             // The part taken off is optional, the part put on is not. Going from no part to part
             // P reads as None and P; taking a part off without a new one can't be expressed by
             // this message.
             auto deactivated = c.get("deactivated", ParsersU::qGuidOpt());
             return SkinPartChanged{id, deactivated, c.get("activated", qGuid())};
         })},
        {"lobby-status-changed", kind([](const Config& c) {
             auto id = c.get("userId", userId());
             return LobbyStatusChanged{id, c.get("status", PartyLobbyState_::parser())};
         })},
        {"global-chat-history",
         kind([](const Config& c) { return GlobalChatHistory{c.get("msgs", ChatMsg::neArrayParser())}; })},
        {"matchmaking-started", kind([](const Config& c) {
             // The start time is required and the estimate is not, so a handler has to cope with a
             // search that has no eta.
             auto at = c.get("at", UnixTime::parser());
             return MatchmakingStarted{at, c.get("eta", qel::lib::Duration::configOptParser())};
         })},
        {"matchmaking-matched", kind([](const Config& c) {
             return MatchmakingMatched{c.get("response", PreMatchStart::Response::Matched::parser())};
         })},
        {"matchmaking-cancelled", singleton<MatchmakingCancelled>()},
        {"start-friendly-match", kind([](const Config& c) {
             // The data has the same shape as that of "matchmaking-matched" and uses the same
             // reader, so a change to that response affects both kinds.
             return StartFriendlyMatch{c.get("response", PreMatchStart::Response::Matched::parser())};
         })},
        {"party-dismantled", singleton<PartyDismantled>()},
        {"game-modes-set",
         kind([](const Config& c) { return GameModesSet{c.get("gameModes", IGameModes::parser())}; })},
        {"matchmaking-settings-set", kind([](const Config& c) {
             return MatchmakingSettingsSet{c.get("settings", MatchmakingSettings::parser())};
         })},
        {"chat-msg", ChatMsg::parser().map([](ChatMsg msg) { return IInMsg(std::move(msg)); })},
        {"open-party-set", kind([](const Config& c) { return OpenPartySet{c.get("openParty", OpenParty::parser())}; })},
    });
    return entries;
}

} // namespace

// Reads one chat line. It serves both as the data of "chat-msg" and, through arrayParser(), as the
// element of "global-chat-history", so a change of keys here affects both.
const ConfigParser<ChatMsg>& ChatMsg::parser() {
    return objectParser([](const Config& c) {
        auto on = c.get("on", UnixTime::parser());
        auto name = c.getString("name");
        auto text = c.getString("text");
        return ChatMsg{on, std::move(name), std::move(text), c.get("chat", ChatType_::parser())};
    });
}

const ConfigParser<ImmutableArrayC<ChatMsg>>& ChatMsg::arrayParser() {
    static const auto& parser = immortal(Config::immutableArrayCParser(ChatMsg::parser()));
    return parser;
}

// The list is parsed first and then handed to toNonEmpty(). So [] is a readable array that still
// gives no result here, and the "global-chat-history" message around it fails as well.
const ConfigParser<NonEmpty<ImmutableArrayC<ChatMsg>>>& ChatMsg::neArrayParser() {
    static const auto& parser = immortal(
        arrayParser().flatMap([](const ImmutableArrayC<ChatMsg>& msgs) { return NonEmpty<>::toNonEmpty(msgs); }));
    return parser;
}

// Compares the text with each row from the top and returns a copy of the first reader that fits. A
// text such as "party-full", which is a reason and not a type, runs through the whole loop and
// gives None.
Option<ConfigParser<IInMsg>> inMsgParser(std::string_view type) {
    for (const Entry& entry : table()) {
        if (entry.type == type) return some(entry.parser);
    }
    return None;
}

// Works in a fixed order: root, "type", "data", lookup, then the kind's reader. The first failure
// is returned as Left, so a message with both an unknown type and no data reports the data and not
// the type.
const ConfigParser<IInMsg>& parser() {
    static const auto& parser =
        immortal(ConfigParser<IInMsg>([](const ConfigPath& path, const JsonNode& node) -> ConfigResult<IInMsg> {
            const auto root = Config::configParser()(path, node);
            if (root.isLeft()) return ConfigResult<IInMsg>::Left(root.unsafeGetLeft());
            const Config& envelope = root.unsafeGetRight();
            const auto type = envelope.eitherGet("type", Config::stringParser());
            if (type.isLeft()) return ConfigResult<IInMsg>::Left(type.unsafeGetLeft());
            // Fetched as a raw object only, since its shape isn't known until the type has been
            // looked up.
            const auto data = envelope.eitherGet("data", Config::jsClassParser());
            if (data.isLeft()) return ConfigResult<IInMsg>::Left(data.unsafeGetLeft());
            const std::string& typeText = type.unsafeGetRight();
            const auto read = inMsgParser(typeText);
            if (read.isNone()) {
                // The exception is wrapped and not thrown: this lambda reports failure through its
                // return value, so an unknown type reaches the caller as a Left like the failures
                // above.
                return ConfigResult<IInMsg>::Left(ConfigLookupError::fromException(
                    std::make_exception_ptr(Exception(format("Unknown type {0}", typeText)))));
            }
            // The path is extended by "data" so that errors of the kind's reader point to their
            // place in the whole message. With type "nick-changed" and a data object holding
            // "userId" and "nick", the result holds a NickChanged.
            return read.get()(path.keyed("data"), JsonNode(data.unsafeGetRight()));
        }));
    return parser;
}

} // namespace online::InMsg

namespace online {

// Looks the text up by the variant's index, so the array must follow the order of the alternatives
// exactly: index 0 is Login and "login", index 17 is JoinPartyFailed and "join-party-failed".
// Swapping two texts still compiles, but then both kinds report the other's type.
std::string_view IInMsg::type() const {
    // The size comes from the variant. One text too many fails to compile, but an alternative
    // added without a text leaves an empty view at the end of the array.
    static constexpr std::array<std::string_view, std::variant_size_v<decltype(v)>> types = {
        "login",
        "version-mismatch",
        "msg-conf",
        "msg-conf-s",
        "find-friend",
        "req-incoming",
        "friendship-established",
        "unfriended",
        "nick-changed",
        "character-changed",
        "user-level-changed",
        "user-mmr-changed",
        "party-user-level-changed",
        "status-update",
        "invited-to-party",
        "you-joined-party",
        "party-created-from-your-invite",
        "join-party-failed",
        "party-invitation-declined",
        "user-joined-party",
        "user-left-party",
        "starting-weapon-changed",
        "skin-part-changed",
        "lobby-status-changed",
        "global-chat-history",
        "matchmaking-started",
        "matchmaking-matched",
        "matchmaking-cancelled",
        "start-friendly-match",
        "party-dismantled",
        "game-modes-set",
        "matchmaking-settings-set",
        "chat-msg",
        "open-party-set"};
    return types[v.index()];
}

} // namespace online
