/*
 * Declares the requests that the client can send and IOutMsg, which holds any one of them. Each
 * struct pairs a static type text with a dataJsonObj(), and IOutMsg reaches both through
 * std::visit, so the structs need no common base and there is no separate table of texts to keep
 * in step. A request that wants a confirmation carries a msgId; the concept
 * IOutMsgWithConfirmation recognises it by that field alone, and IOutMsg::msgId() hands the id out
 * for comparison with the service's answer.
 */
#pragma once

#include <variant>

#include "online/api/connected_server_api.h"
#include "online/friends/chat.h"
#include "online/records/match/pre_match_start.h"
#include "progression/metagame/client_identity.h"

// What the client asks of the friend service. Each kind knows its "type" and its "data" object; the keys are
// written in the order of the fields.

namespace online::OutMsg {

/// The first line of every connection.
struct Auth {
    // Static, so it is not part of the value and has no say in equality or hash. IOutMsg::type()
    // reads it from the type of the held struct.
    static constexpr std::string_view type = "auth";
    ConnectedServerAPI::SessionToken sessionToken;
    // Same type as in UpdateStatus, and written with the same toJsonObj(): the connection opens
    // with a status, and UpdateStatus sends later changes.
    IFriendStatusOnline status;
    ClientVersion gameVersion;
    ClientPlatform clientPlatform;

    JsonObject dataJsonObj() const;
    bool operator==(const Auth&) const = default;
    std::int32_t GetHashCode() const;
    /// Without the session token.
    std::string ToString() const;
};

struct FindFriend {
    // The incoming FindFriendResult uses the same text, so only the direction tells question and
    // answer apart. With no msgId on either side, an answer can't be tied to one particular query
    // by id.
    static constexpr std::string_view type = "find-friend";
    /// Not empty.
    std::string nameStartsWith;
    QEL_RECORD(FindFriend, nameStartsWith)
    JsonObject dataJsonObj() const;
};

struct SendFriendRequest {
    static constexpr std::string_view type = "send-friend-req";
    UserId to;
    // Its name matters: IOutMsgWithConfirmation looks for msgId. If the field and its use in the
    // JSON were renamed together, everything would compile, but IOutMsg::msgId() would give None
    // for this kind.
    MsgId msgId;
    QEL_RECORD(SendFriendRequest, to, msgId)
    JsonObject dataJsonObj() const;
};

struct AcceptFriendRequest {
    static constexpr std::string_view type = "accept-friend-req";
    UserId from;
    MsgId msgId;
    QEL_RECORD(AcceptFriendRequest, from, msgId)
    JsonObject dataJsonObj() const;
};

struct UpdateStatus {
    static constexpr std::string_view type = "update-status";
    IFriendStatusOnline status;
    QEL_RECORD(UpdateStatus, status)
    JsonObject dataJsonObj() const;
};

struct Unfriend {
    static constexpr std::string_view type = "unfriend";
    UserId id;
    MsgId msgId;
    QEL_RECORD(Unfriend, id, msgId)
    JsonObject dataJsonObj() const;
};

struct InviteToParty {
    static constexpr std::string_view type = "invite-to-party";
    UserId userId;
    MsgId msgId;
    QEL_RECORD(InviteToParty, userId, msgId)
    JsonObject dataJsonObj() const;
};

// Has no msgId, so IOutMsg::msgId() gives None and there is no confirmation to wait for.
struct DeclinePartyInvitation {
    static constexpr std::string_view type = "decline-party-invitation";
    UserId fromUserId;
    QEL_RECORD(DeclinePartyInvitation, fromUserId)
    JsonObject dataJsonObj() const;
};

// Also without a msgId. The incoming YouJoinedParty and JoinPartyFailed can name the inviter,
// which can be compared with fromUserId.
struct AcceptPartyInvitation {
    static constexpr std::string_view type = "accept-party-invitation";
    UserId fromUserId;
    /// Written as null when absent.
    Option<Regions> regions;
    QEL_RECORD(AcceptPartyInvitation, fromUserId, regions)
    JsonObject dataJsonObj() const;
};

struct SetReady {
    static constexpr std::string_view type = "set-ready";
    // Required here, unlike in AcceptPartyInvitation: a user can't be set ready without a Regions
    // value.
    Regions regions;
    MsgId msgId;
    QEL_RECORD(SetReady, regions, msgId)
    JsonObject dataJsonObj() const;
};

struct SetNotReady {
    static constexpr std::string_view type = "set-not-ready";
    MsgId msgId;
    QEL_RECORD(SetNotReady, msgId)
    JsonObject dataJsonObj() const;
};

struct UpdateRegions {
    static constexpr std::string_view type = "update-regions";
    Regions regions;
    QEL_RECORD(UpdateRegions, regions)
    JsonObject dataJsonObj() const;
};

struct LeaveParty {
    static constexpr std::string_view type = "leave-party";
    MsgId msgId;
    QEL_RECORD(LeaveParty, msgId)
    JsonObject dataJsonObj() const;
};

struct SetGameModes {
    static constexpr std::string_view type = "set-game-modes";
    // Written with the same keys and type texts that IGameModes::parser() reads, the parser used
    // for the incoming "game-modes-set".
    IGameModes gameModes;
    MsgId msgId;
    QEL_RECORD(SetGameModes, gameModes, msgId)
    JsonObject dataJsonObj() const;
};

struct ChatMsg {
    // Used in both directions with different data: this struct sends text and chat, while
    // InMsg::ChatMsg also has the time and the name.
    static constexpr std::string_view type = "chat-msg";
    std::string text;
    ChatType chat = ChatType::Global;
    QEL_RECORD(ChatMsg, text, chat)
    JsonObject dataJsonObj() const;
};

struct SearchingForOpenParty {
    static constexpr std::string_view type = "search-open-party";
    Regions regions;
    MsgId msgId;
    QEL_RECORD(SearchingForOpenParty, regions, msgId)
    JsonObject dataJsonObj() const;
};

struct SetOpenParty {
    static constexpr std::string_view type = "set-open-party";
    OpenParty openParty;
    MsgId msgId;
    QEL_RECORD(SetOpenParty, openParty, msgId)
    JsonObject dataJsonObj() const;
};

// There is no msgId field on this struct, so no confirmation is matched to it by id.
struct StartSingleMatchmaking {
    static constexpr std::string_view type = "start-single-matchmaking";
    PreMatchStart::Request request;
    QEL_RECORD(StartSingleMatchmaking, request)
    JsonObject dataJsonObj() const;
};

/// One value only; its "data" is empty.
struct CancelSingleMatchmaking {
    static constexpr std::string_view type = "cancel-single-matchmaking";
    static const CancelSingleMatchmaking instance;
    bool operator==(const CancelSingleMatchmaking&) const = default;
    // A constant is enough, since all values of this type are equal.
    std::int32_t GetHashCode() const { return 0; }
    std::string ToString() const { return "CancelSingleMatchmaking"; }
    JsonObject dataJsonObj() const { return {}; }
};
// Defined after the struct because the type is still incomplete inside its own body. Being inline,
// the definition may stand in a header that several source files include.
inline const CancelSingleMatchmaking CancelSingleMatchmaking::instance{};

struct SetMatchmakingSettings {
    static constexpr std::string_view type = "set-matchmaking-settings";
    MsgId msgId;
    MatchmakingSettings settings;
    QEL_RECORD(SetMatchmakingSettings, msgId, settings)
    JsonObject dataJsonObj() const;
};

} // namespace online::OutMsg

namespace online {

/// Any request to the friend service.
struct IOutMsg {
    // The JSON doesn't depend on the order of the alternatives, because the type text comes from
    // the held struct; IInMsg differs, as its texts are found by index. The first alternative does
    // matter for IOutMsg(), which holds a default Auth.
    std::variant<OutMsg::Auth, OutMsg::FindFriend, OutMsg::SendFriendRequest, OutMsg::AcceptFriendRequest,
                 OutMsg::UpdateStatus, OutMsg::Unfriend, OutMsg::InviteToParty, OutMsg::DeclinePartyInvitation,
                 OutMsg::AcceptPartyInvitation, OutMsg::SetReady, OutMsg::SetNotReady, OutMsg::UpdateRegions,
                 OutMsg::LeaveParty, OutMsg::SetGameModes, OutMsg::ChatMsg, OutMsg::SearchingForOpenParty,
                 OutMsg::SetOpenParty, OutMsg::StartSingleMatchmaking, OutMsg::CancelSingleMatchmaking,
                 OutMsg::SetMatchmakingSettings>
        v;
    STRAVELLE_VARIANT_VALUE(IOutMsg)

    IOutMsg() = default;
    // Not explicit, so a request struct can be passed directly where an IOutMsg is wanted. The
    // constraint rejects types from which the variant can't be built.
    template <class M>
    requires std::is_constructible_v<decltype(v), M> IOutMsg(M msg) : v(std::move(msg)) {}

    // The view points to the static text of the struct and so stays valid after the message is
    // gone.
    std::string_view type() const {
        return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::type; }, v);
    }
    // std::visit compiles the call for all alternatives, so a kind without a dataJsonObj() fails
    // to build.
    JsonObject dataJsonObj() const {
        return std::visit([](const auto& m) { return m.dataJsonObj(); }, v);
    }
    /// The id that the service's confirmation names, for the kinds that get one.
    Option<MsgId> msgId() const;
};

/// A kind that the service confirms with "msg-conf" or "msg-conf-s".
template <class M>
concept IOutMsgWithConfirmation = requires(const M& m) {
    { m.msgId } -> std::convertible_to<MsgId>;
};

namespace OutMsg {
/// {"type", "data"}.
JsonObject toJsonObj(const IOutMsg& msg);
} // namespace OutMsg

} // namespace online
