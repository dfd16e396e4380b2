#pragma once

#include <variant>

#include "online/friends/chat.h"
#include "online/records/match/pre_match_start.h"

// What the friend service sends: one kind for each "type", read from its "data" object.

namespace online::InMsg {

/// For the kinds that carry nothing: every value is the one `instance`.
#define STRAVELLE_IN_MSG_SINGLETON(Name)               \
    struct Name {                                      \
        static const Name instance;                    \
        bool operator==(const Name&) const = default;  \
        std::int32_t GetHashCode() const { return 0; } \
        std::string ToString() const { return #Name; } \
    };                                                 \
    inline const Name Name::instance{};

struct Login {
    ImmutableList<FriendWithStatus> friends;
    Option<PartyState> maybeParty;
    QEL_RECORD(Login, friends, maybeParty)
};

STRAVELLE_IN_MSG_SINGLETON(VersionMismatch)

struct Confirmation {
    MsgId msgId;
    QEL_RECORD(Confirmation, msgId)
};

struct ConfirmationWithSuccess {
    MsgId msgId;
    bool success = false;
    QEL_RECORD(ConfirmationWithSuccess, msgId, success)
};

struct FindFriendResult {
    ImmutableArray<FindFriendUser> users;
    QEL_RECORD(FindFriendResult, users)
};

struct IncomingFriendRequest {
    Friend friend_;
    QEL_RECORD(IncomingFriendRequest, friend_)
};

struct FriendshipEstablished {
    FriendWithStatus friend_;
    QEL_RECORD(FriendshipEstablished, friend_)
};

struct Unfriended {
    UserId userId;
    QEL_RECORD(Unfriended, userId)
};

struct NickChanged {
    UserId userId;
    std::string nick;
    QEL_RECORD(NickChanged, userId, nick)
};

struct CharacterChanged {
    UserId userId;
    UpgradableGuid character;
    UpgradableGuid startingWeapon;
    ImmutableHashSet<QGuid> skinParts;
    QEL_RECORD(CharacterChanged, userId, character, startingWeapon, skinParts)
};

struct UserLevelChanged {
    UserId userId;
    Level level;
    QEL_RECORD(UserLevelChanged, userId, level)
};

struct UserMmrChanged {
    UserId userId;
    MMR mmr;
    QEL_RECORD(UserMmrChanged, userId, mmr)
};

struct PartyUserLevelChanged {
    UserId userId;
    Level level;
    QEL_RECORD(PartyUserLevelChanged, userId, level)
};

struct StatusUpdate {
    UserId userId;
    IFriendStatus status;
    QEL_RECORD(StatusUpdate, userId, status)
};

/// From the inviting user.
struct InvitedToParty {
    UserId userId;
    QEL_RECORD(InvitedToParty, userId)
};

struct YouJoinedParty {
    Option<UserId> invitationFrom;
    PartyId partyId;
    PartyState state;
    QEL_RECORD(YouJoinedParty, invitationFrom, partyId, state)
};

struct PartyCreatedFromYourInvite {
    PartyId partyId;
    PartyState state;
    UserId invitedUser;
    QEL_RECORD(PartyCreatedFromYourInvite, partyId, state, invitedUser)
};

enum class JoinPartyFailedReason : std::uint8_t { InviterOffline = 0, PartyDoesNotExistAnymore = 1, PartyFull = 2 };
QEL_ENUM_NAMES(JoinPartyFailedReason, InviterOffline, PartyDoesNotExistAnymore, PartyFull)

struct JoinPartyFailed {
    /// From "invitationFrom".
    UserId inviterId;
    JoinPartyFailedReason reason = JoinPartyFailedReason::InviterOffline;
    QEL_RECORD(JoinPartyFailed, inviterId, reason)
};

/// The user who declined.
struct PartyInvitationDeclined {
    UserId userId;
    QEL_RECORD(PartyInvitationDeclined, userId)
};

struct UserJoinedParty {
    PartyUserState partyUserState;
    bool fromYourInvitation = false;
    QEL_RECORD(UserJoinedParty, partyUserState, fromYourInvitation)
};

struct UserLeftParty {
    /// No id is sent, only the name for the party chat.
    std::string name;
    /// The party after the leave.
    PartyState state;
    QEL_RECORD(UserLeftParty, name, state)
};

struct StartingWeaponChanged {
    UserId userId;
    UpgradableGuid weapon;
    QEL_RECORD(StartingWeaponChanged, userId, weapon)
};

struct SkinPartChanged {
    UserId userId;
    Option<QGuid> deactivated;
    QGuid activated;
    QEL_RECORD(SkinPartChanged, userId, deactivated, activated)
};

struct LobbyStatusChanged {
    UserId userId;
    PartyLobbyState status = PartyLobbyState::NotReady;
    QEL_RECORD(LobbyStatusChanged, userId, status)
};

struct ChatMsg {
    UnixTime on;
    std::string name;
    std::string text;
    ChatType chat = ChatType::Global;
    QEL_RECORD(ChatMsg, on, name, text, chat)

    static const ConfigParser<ChatMsg>& parser();
    static const ConfigParser<ImmutableArrayC<ChatMsg>>& arrayParser();
    /// An empty list fails.
    static const ConfigParser<NonEmpty<ImmutableArrayC<ChatMsg>>>& neArrayParser();
};

struct GlobalChatHistory {
    NonEmpty<ImmutableArrayC<ChatMsg>> msgs;
    QEL_RECORD(GlobalChatHistory, msgs)
};

struct MatchmakingStarted {
    UnixTime at;
    Option<qel::lib::Duration> eta;
    QEL_RECORD(MatchmakingStarted, at, eta)
};

struct MatchmakingMatched {
    PreMatchStart::Response::Matched response;
    QEL_RECORD(MatchmakingMatched, response)
};

STRAVELLE_IN_MSG_SINGLETON(MatchmakingCancelled)

struct StartFriendlyMatch {
    PreMatchStart::Response::Matched response;
    QEL_RECORD(StartFriendlyMatch, response)
};

STRAVELLE_IN_MSG_SINGLETON(PartyDismantled)

struct GameModesSet {
    IGameModes gameModes;
    QEL_RECORD(GameModesSet, gameModes)
};

struct MatchmakingSettingsSet {
    MatchmakingSettings settings;
    QEL_RECORD(MatchmakingSettingsSet, settings)
};

struct OpenPartySet {
    OpenParty openParty;
    QEL_RECORD(OpenPartySet, openParty)
};

#undef STRAVELLE_IN_MSG_SINGLETON

} // namespace online::InMsg

namespace online {

/// Any message of the friend service, in the order in which the matcher takes them.
struct IInMsg {
    std::variant<InMsg::Login, InMsg::VersionMismatch, InMsg::Confirmation, InMsg::ConfirmationWithSuccess,
                 InMsg::FindFriendResult, InMsg::IncomingFriendRequest, InMsg::FriendshipEstablished, InMsg::Unfriended,
                 InMsg::NickChanged, InMsg::CharacterChanged, InMsg::UserLevelChanged, InMsg::UserMmrChanged,
                 InMsg::PartyUserLevelChanged, InMsg::StatusUpdate, InMsg::InvitedToParty, InMsg::YouJoinedParty,
                 InMsg::PartyCreatedFromYourInvite, InMsg::JoinPartyFailed, InMsg::PartyInvitationDeclined,
                 InMsg::UserJoinedParty, InMsg::UserLeftParty, InMsg::StartingWeaponChanged, InMsg::SkinPartChanged,
                 InMsg::LobbyStatusChanged, InMsg::GlobalChatHistory, InMsg::MatchmakingStarted,
                 InMsg::MatchmakingMatched, InMsg::MatchmakingCancelled, InMsg::StartFriendlyMatch,
                 InMsg::PartyDismantled, InMsg::GameModesSet, InMsg::MatchmakingSettingsSet, InMsg::ChatMsg,
                 InMsg::OpenPartySet>
        v;
    STRAVELLE_VARIANT_VALUE(IInMsg)

    IInMsg() = default;
    template <class M>
    requires std::is_constructible_v<decltype(v), M> IInMsg(M msg) : v(std::move(msg)) {}

    /// The service's "type" of the kind held.
    std::string_view type() const;
};

namespace InMsg {
/// {"type", "data"}: "data" must be an object for every type; a type outside the table gives "Unknown type {t}".
const ConfigParser<IInMsg>& parser();
/// The reader of one kind's "data", for the type texts of the table; none for another text.
Option<ConfigParser<IInMsg>> inMsgParser(std::string_view type);
} // namespace InMsg

/// Takes one function for each kind of `IInMsg`, each naming its type, and calls the one that fits.
namespace IInMsgMatcher {
using game::match;
} // namespace IInMsgMatcher

} // namespace online
