/*
 * Checks the JSON text that outgoing messages are written as and the messages that incoming lines
 * are read into. Outgoing messages are compared as exact text, so the order of the keys counts as
 * well as their values. Incoming lines go through small helpers that parse the JSON, run
 * InMsg::parser() on it and hand back either the message or a ConfigLookupError, whose kind tells
 * what was wrong with the line. The last test fills the fields with distinct ids and compares
 * whole messages, so that a field taken from the wrong key is noticed.
 */
#include <gmock/gmock.h>

#include "core/json/json.h"
#include "online/friends/in_msg.h"
#include "online/friends/out_msg.h"

namespace online {
namespace {

using testing::HasSubstr;
using Kind = ConfigLookupError::Kind;

constexpr std::string_view userA = "3a000000-0000-4000-8000-000000000001";
constexpr std::string_view guidB = "3c000000-0000-4000-8000-000000000009";

// Throws if the constant is not a well-formed guid, so a mistyped id fails the test at once.
UserId userId() { return UserId{QGuid::fromStringAllocatingThrowing(userA)}; }

ConfigResult<IInMsg> read(std::string_view line) {
    // Text that is not JSON at all throws at rightOrThrow and never becomes a ConfigLookupError. A
    // Left from this helper therefore means well-formed JSON that the message parser refused.
    return Config::parseJson(line).rightOrThrow().eitherAs(InMsg::parser());
}

IInMsg message(std::string_view type, std::string_view data) {
    // The doubled braces come out as single ones. The type is put in quotes but data is pasted in
    // as it is, so it must be JSON text itself: "chat-msg" with {} gives {"type": "chat-msg",
    // "data": {}}. A line that cannot be read throws here and fails the calling test.
    return read(format(R"({{"type": "{0}", "data": {1}}})", type, data)).rightOrThrow();
}

std::string failure(std::string_view line) {
    const auto result = read(line);
    // An unexpected success is turned into text too, so that a failing HasSubstr check prints the
    // message that was read instead of ending in an exception.
    return result.isLeft() ? toText(result.unsafeGetLeft()) : "read as " + toText(result.unsafeGetRight());
}

// Throws when the line was read after all, so a success cannot pass for one of the kinds.
Kind failureKind(std::string_view line) { return read(line).leftOrThrow().kind; }

TEST(OutMsgTest, EveryKindWritesItsTypeAndDataInOrder) {
    // The id is random, so the expected lines below are put together around its text instead of
    // being fixed literals.
    const MsgId id = MsgId::random();
    const std::string m = id.asString();
    const std::string u(userA);
    // The get() relies on the list not being empty. The single region with a ping of 31 is
    // expected below as {"eu":31}, with the region's code as the key and the ping as a bare
    // number.
    const Regions regions{
        NonEmpty<>::toNonEmpty(ImmutableArray<RegionAndPing>{{corvex::CloudRegionCode::eu, 31}}).get()};
    const IGameModes deathmatch{GameModes::Deathmatch{}};
    // The msgId is written first in data although most constructors take it last.
    // AcceptPartyInvitation is listed twice because missing regions are written as null and the
    // key is not dropped. In the ChatMsg row the message holds a real line break, while the raw
    // string holds a backslash and an n, so the row also checks the escaping.
    const std::pair<IOutMsg, std::string> table[] = {
        {OutMsg::FindFriend{"Ki"}, R"({"type":"find-friend","data":{"nameStartsWith":"Ki"}})"},
        {OutMsg::SendFriendRequest{userId(), id},
         R"({"type":"send-friend-req","data":{"msgId":")" + m + R"(","to":")" + u + R"("}})"},
        {OutMsg::AcceptFriendRequest{userId(), id},
         R"({"type":"accept-friend-req","data":{"msgId":")" + m + R"(","from":")" + u + R"("}})"},
        {OutMsg::UpdateStatus{FriendStatus::MatchStarting{}},
         R"({"type":"update-status","data":{"status":"preMatch"}})"},
        {OutMsg::Unfriend{userId(), id}, R"({"type":"unfriend","data":{"msgId":")" + m + R"(","id":")" + u + R"("}})"},
        {OutMsg::InviteToParty{userId(), id},
         R"({"type":"invite-to-party","data":{"msgId":")" + m + R"(","userId":")" + u + R"("}})"},
        {OutMsg::DeclinePartyInvitation{userId()},
         R"({"type":"decline-party-invitation","data":{"from":")" + u + R"("}})"},
        {OutMsg::AcceptPartyInvitation{userId(), None},
         R"({"type":"accept-party-invitation","data":{"from":")" + u + R"(","regions":null}})"},
        {OutMsg::AcceptPartyInvitation{userId(), some(regions)},
         R"({"type":"accept-party-invitation","data":{"from":")" + u + R"(","regions":{"eu":31}}})"},
        {OutMsg::SetReady{regions, id}, R"({"type":"set-ready","data":{"msgId":")" + m + R"(","regions":{"eu":31}}})"},
        {OutMsg::SetNotReady{id}, R"({"type":"set-not-ready","data":{"msgId":")" + m + R"("}})"},
        {OutMsg::UpdateRegions{regions}, R"({"type":"update-regions","data":{"regions":{"eu":31}}})"},
        {OutMsg::LeaveParty{id}, R"({"type":"leave-party","data":{"msgId":")" + m + R"("}})"},
        {OutMsg::SetGameModes{deathmatch, id},
         R"({"type":"set-game-modes","data":{"msgId":")" + m + R"(","gameModes":{"type":"deathmatch"}}})"},
        {OutMsg::ChatMsg{"hi\nthere", ChatType::Party}, R"({"type":"chat-msg","data":{"text":"hi\nthere","chat":1}})"},
        {OutMsg::SearchingForOpenParty{regions, id},
         R"({"type":"search-open-party","data":{"msgId":")" + m + R"(","regions":{"eu":31}}})"},
        {OutMsg::SetOpenParty{{true}, id},
         R"({"type":"set-open-party","data":{"msgId":")" + m + R"(","openParty":true}})"},
        {OutMsg::CancelSingleMatchmaking::instance, R"({"type":"cancel-single-matchmaking","data":{}})"},
        {OutMsg::SetMatchmakingSettings{id, {true}},
         R"({"type":"set-matchmaking-settings","data":{"msgId":")" + m + R"(","settings":{"pvpMode":true}}})"},
    };
    const PreMatchStart::Request request{
        regions, NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>{TeamGameMode::Payload}).get(), {true}};
    // The expected text takes the request from its own toJsonObj(), so this checks the type and
    // the "request" key around it, not the layout of the request itself.
    EXPECT_EQ(Json::Serialize(OutMsg::toJsonObj(OutMsg::StartSingleMatchmaking{request})),
              R"({"type":"start-single-matchmaking","data":{"request":)" + Json::Serialize(request.toJsonObj()) + "}}");
    for (const auto& [msg, line] : table) {
        EXPECT_EQ(Json::Serialize(OutMsg::toJsonObj(msg)), line);
        // The kinds that carry an id are the ones that are confirmed.
        EXPECT_EQ(msg.msgId().isSome(), line.find("msgId") != std::string::npos) << line;
        // Each message is compared with a copy of itself, and the hash must agree as well, since
        // equal values with different hashes would be lost in hashed containers.
        EXPECT_EQ(msg, IOutMsg(msg));
        EXPECT_EQ(msg.GetHashCode(), IOutMsg(msg).GetHashCode());
    }
    // The two messages differ in nothing but the id, so equality has to take the id into account.
    EXPECT_NE(IOutMsg(OutMsg::LeaveParty{id}), IOutMsg(OutMsg::LeaveParty{MsgId::random()}));
}

// The token has to be in the line that is sent, but printing the message must not show it, since
// printed text can end up in logs.
TEST(OutMsgTest, TheAuthenticationLineHoldsTheTokenButItsTextDoesNot) {
    const ConnectedServerAPI::SessionToken token{Guid::parseOrThrow("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9")};
    const OutMsg::Auth auth{token, FriendStatus::Online{}, ClientVersion{"1.2.3"}, ClientPlatform::steam};
    EXPECT_EQ(Json::Serialize(OutMsg::toJsonObj(auth)),
              R"({"type":"auth","data":{"sessionToken":"0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9","status":"online",)"
              R"("gameVersion":"1.2.3","clientPlatform":"steam"}})");
    // Looking for the first group of the token is enough to catch the whole token, and it also
    // catches a text shortened to its beginning.
    EXPECT_THAT(auth.ToString(), testing::Not(HasSubstr("0f1e2d3c")));
    // The wrapper has a ToString of its own to call, so the token must be left out on that path
    // too.
    EXPECT_THAT(IOutMsg(auth).ToString(), testing::Not(HasSubstr("0f1e2d3c")));
}

TEST(MsgIdTest, ShortTextsAre22CharactersAndReadBack) {
    const MsgId id = MsgId::random();
    // Sixteen bytes in base64 take 24 characters, the last two being "=" padding; without the
    // padding 22 remain. This is an ASSERT because the checks below build on a text of that form.
    ASSERT_EQ(id.asString().size(), 22u);
    EXPECT_EQ(
        std::get<InMsg::Confirmation>(message("msg-conf", format(R"({{"msgId": "{0}"}})", id.asString())).v).msgId, id);
    // The same id with its padding put back is refused, so an id has one accepted length.
    EXPECT_EQ(failureKind(format(R"({{"type": "msg-conf", "data": {{"msgId": "{0}=="}}}})", id.asString())),
              Kind::EXCEPTION);
    // Four characters are valid base64 but hold just three bytes, too few for an id.
    EXPECT_EQ(failureKind(R"({"type": "msg-conf", "data": {"msgId": "AAAA"}})"), Kind::EXCEPTION);
}

TEST(InMsgTest, TheEnvelopeNeedsATypeOfTheTableAndAnObjectOfData) {
    // KEY_NOT_FOUND stands for an absent key, in the envelope or inside data. WRONG_TYPE is a JSON
    // value of the wrong shape, and EXCEPTION a string of the right shape whose content is not
    // accepted, such as "Msg-Conf", which differs from the known type just in case. The data key
    // is required even for version-mismatch, which takes nothing from it, and an empty msgs list
    // counts as WRONG_TYPE because a history needs at least one entry.
    const std::pair<const char*, Kind> table[] = {
        {R"({"type": "version-mismatch"})", Kind::KEY_NOT_FOUND},
        {R"({"data": {}})", Kind::KEY_NOT_FOUND},
        {R"({"type": "msg-conf", "data": []})", Kind::WRONG_TYPE},
        {R"({"type": "msg-conf", "data": "x"})", Kind::WRONG_TYPE},
        {R"({"type": 5, "data": {}})", Kind::WRONG_TYPE},
        {R"({"type": "Msg-Conf", "data": {}})", Kind::EXCEPTION},
        {R"({"type": "msg-conf-s", "data": {"msgId": "AAAAAAAAAAAAAAAAAAAAAA"}})", Kind::KEY_NOT_FOUND},
        {R"({"type": "msg-conf-s", "data": {"msgId": "AAAAAAAAAAAAAAAAAAAAAA", "success": "yes"}})", Kind::WRONG_TYPE},
        {R"({"type": "login", "data": {"friends": []}})", Kind::KEY_NOT_FOUND},
        {R"({"type": "join-party-failed", "data": {"invitationFrom": "3a000000-0000-4000-8000-000000000001",
             "reason": "Party-Full"}})",
         Kind::EXCEPTION},
        {R"({"type": "global-chat-history", "data": {"msgs": []}})", Kind::WRONG_TYPE},
        {R"({"type": "unfriended", "data": {"userId": "not-an-id"}})", Kind::EXCEPTION},
    };
    for (const auto& [line, kind] : table) EXPECT_EQ(failureKind(line), kind) << line;
    // The kind alone does not say which word was refused, so the text must quote it.
    EXPECT_THAT(failure(R"({"type": "Msg-Conf", "data": {}})"), HasSubstr("Unknown type Msg-Conf"));
    EXPECT_THAT(
        failure(R"({"type": "join-party-failed", "data": {"invitationFrom": "3a000000-0000-4000-8000-000000000001",
             "reason": "Party-Full"}})"),
        HasSubstr("Unknown reason 'Party-Full'"));
    // The failure names where in the line it happened.
    EXPECT_THAT(failure(R"({"type": "unfriended", "data": {}})"), HasSubstr("data"));
}

TEST(InMsgTest, KindsReadTheirData) {
    EXPECT_EQ(message("version-mismatch", "{}"), IInMsg(InMsg::VersionMismatch::instance));
    // Kinds without fields ignore what is in data, as long as it is an object.
    EXPECT_EQ(message("matchmaking-cancelled", R"({"anything": [1]})"), IInMsg(InMsg::MatchmakingCancelled::instance));
    EXPECT_EQ(message("party-dismantled", "{}"), message("party-dismantled", R"({"x": 1})"));

    // std::get throws if the line was read as another kind. A null maybeParty is read as None,
    // whereas leaving the key out is an error, as the envelope test shows.
    const auto login = std::get<InMsg::Login>(message("login", R"({"friends": [], "maybeParty": null})").v);
    EXPECT_TRUE(login.friends.empty());
    EXPECT_TRUE(login.maybeParty.isNone());

    const auto failed = std::get<InMsg::JoinPartyFailed>(
        message("join-party-failed", format(R"({{"invitationFrom": "{0}", "reason": "party-full"}})", userA)).v);
    EXPECT_EQ(failed.reason, InMsg::JoinPartyFailedReason::PartyFull);
    EXPECT_EQ(failed.inviterId, userId());

    // The same object is used twice, inside a history and as a chat-msg of its own, to show that
    // both are read alike.
    const std::string chat = R"({"on": 1700000000, "name": "Kit", "text": "gg", "chat": 0})";
    const auto history =
        std::get<InMsg::GlobalChatHistory>(message("global-chat-history", format(R"({{"msgs": [{0}]}})", chat)).v);
    // Stops the test here if the list has another size, since the next lines index its first
    // element.
    ASSERT_EQ(history.msgs.a().size(), 1u);
    EXPECT_EQ(IInMsg(history.msgs.a()[0]), message("chat-msg", chat));
    // A UserMessage made from a chat message equals one made from the name and text alone, so the
    // time and the channel play no part in it.
    EXPECT_EQ(ChatEvent::UserMessage(history.msgs.a()[0]), ChatEvent::UserMessage("Kit", "gg"));

    const auto started =
        std::get<InMsg::MatchmakingStarted>(message("matchmaking-started", R"({"at": 5, "eta": null})").v);
    EXPECT_EQ(started.at, UnixTime(5));
    EXPECT_TRUE(started.eta.isNone());
    // Only deactivated may be null: a part can be put on without another being taken off.
    const auto skin = std::get<InMsg::SkinPartChanged>(
        message("skin-part-changed",
                format(R"({{"userId": "{0}", "deactivated": null, "activated": "{1}"}})", userA, guidB))
            .v);
    EXPECT_TRUE(skin.deactivated.isNone());
    EXPECT_EQ(skin.activated.asString(), guidB);
    // A status given as a list of two numbers means that the user is in a match; the other
    // statuses are plain words.
    const auto status = std::get<InMsg::StatusUpdate>(
        message("status-update", format(R"({{"userId": "{0}", "status": [9, 0]}})", userA)).v);
    EXPECT_EQ(status.status.type(), FriendStatus::Type::OnlineInMatch);

    const IInMsg chatMsg = message("chat-msg", chat);
    EXPECT_EQ(chatMsg.type(), "chat-msg");
    EXPECT_EQ(message("open-party-set", R"({"openParty": false})").type(), "open-party-set");
    // Shows how a caller handles one kind and leaves the rest to a default. The branch has to be
    // if constexpr, because the lambda is compiled for each kind and m.name would not compile for
    // a kind without a name.
    const std::string handled = std::visit(
        [](const auto& m) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, InMsg::ChatMsg>) {
                return "chat " + m.name;
            } else {
                return "other";
            }
        },
        chatMsg.v);
    EXPECT_EQ(handled, "chat Kit");
}

TEST(InMsgTest, EachKindTakesEveryFieldFromItsOwnKey) {
    // Every id a different one, so that a field read from a neighbour's key shows.
    const auto g = [](int n) {
        // The digit completes the last group of the guid, so n must be from 0 to 9; 10 would make
        // the group 13 digits long and the parse would throw.
        return QGuid::fromStringAllocatingThrowing(format("3c000000-0000-4000-8000-00000000000{0}", n));
    };
    const auto gs = [&](int n) { return g(n).asString(); };
    const std::string u(userA);
    // The users are formatted first and passed in as arguments. Their braces are not scanned
    // again, which is why just the braces written in a format string are doubled.
    const std::string party = format(
        R"({{"gameModes": {{"type": "deathmatch"}}, "openParty": true, "matchmakingSettings": {{"pvpMode": true}},
            "users": [{0}, {1}]}})",
        format(R"({{"userId": "{0}", "name": "Ann", "level": 1, "lobbyState": "ready", "character": "{1}",
                   "startingWeapon": "{2}", "skinParts": []}})",
               u, gs(1), gs(2)),
        format(R"({{"userId": "{0}", "name": "Bo", "level": 2, "lobbyState": "inGame", "character": "{1}",
                   "startingWeapon": "{2}", "skinParts": ["{3}"]}})",
               gs(7), gs(3), gs(4), gs(5)));
    // Read with PartyState's own parser, so the rows below check that a message puts the state in
    // the right field, not how a state is read.
    const PartyState state = Config::parseJson(party).rightOrThrow().eitherAs(PartyState::parser()).rightOrThrow();
    // This is also the id of the second user in the party, Bo, whom the user-joined-party row
    // expects as users().back().
    const UserId other{g(7)};
    using R = InMsg::JoinPartyFailedReason;
    // Rows with several ids give each its own digit: in skin-part-changed, 3 is deactivated and 4
    // activated, so swapping the keys would change the text. The join-party-failed rows cover the
    // three reason words, and the two level messages use 7 and 8 because their fields are
    // otherwise the same. The mmr of -12 shows that negative ratings are read.
    const std::tuple<std::string_view, std::string, IInMsg> table[] = {
        {"unfriended", format(R"({{"userId": "{0}"}})", u), InMsg::Unfriended{userId()}},
        {"nick-changed", format(R"({{"userId": "{0}", "nick": "Kit"}})", u), InMsg::NickChanged{userId(), "Kit"}},
        {"character-changed",
         format(R"({{"userId": "{0}", "character": "{1}", "startingWeapon": "{2}", "skinParts": ["{3}", "{4}"]}})", u,
                gs(1), gs(2), gs(3), gs(4)),
         InMsg::CharacterChanged{userId(), UpgradableGuid(g(1)), UpgradableGuid(g(2)), {g(3), g(4)}}},
        {"user-level-changed", format(R"({{"userId": "{0}", "level": 7}})", u),
         InMsg::UserLevelChanged{userId(), Level(7)}},
        {"user-mmr-changed", format(R"({{"userId": "{0}", "mmr": -12}})", u),
         InMsg::UserMmrChanged{userId(), MMR{-12}}},
        {"party-user-level-changed", format(R"({{"userId": "{0}", "level": 8}})", u),
         InMsg::PartyUserLevelChanged{userId(), Level(8)}},
        {"starting-weapon-changed", format(R"({{"userId": "{0}", "weapon": "{1}"}})", u, gs(2)),
         InMsg::StartingWeaponChanged{userId(), UpgradableGuid(g(2))}},
        {"skin-part-changed",
         format(R"({{"userId": "{0}", "deactivated": "{1}", "activated": "{2}"}})", u, gs(3), gs(4)),
         InMsg::SkinPartChanged{userId(), some(g(3)), g(4)}},
        {"lobby-status-changed", format(R"({{"userId": "{0}", "status": "inGame"}})", u),
         InMsg::LobbyStatusChanged{userId(), PartyLobbyState::InGame}},
        {"invited-to-party", format(R"({{"userId": "{0}"}})", u), InMsg::InvitedToParty{userId()}},
        {"party-invitation-declined", format(R"({{"userId": "{0}"}})", u), InMsg::PartyInvitationDeclined{userId()}},
        {"join-party-failed", format(R"({{"invitationFrom": "{0}", "reason": "inviter-offline"}})", u),
         InMsg::JoinPartyFailed{userId(), R::InviterOffline}},
        {"join-party-failed", format(R"({{"invitationFrom": "{0}", "reason": "party-doesnt-exist"}})", u),
         InMsg::JoinPartyFailed{userId(), R::PartyDoesNotExistAnymore}},
        {"join-party-failed", format(R"({{"invitationFrom": "{0}", "reason": "party-full"}})", u),
         InMsg::JoinPartyFailed{userId(), R::PartyFull}},
        {"you-joined-party",
         format(R"({{"invitationFrom": "{0}", "partyId": "AAAAAAAAAAAAAAAAAAAAAA", "state": {1}}})", gs(7), party),
         InMsg::YouJoinedParty{some(other), PartyId{QGuid()}, state}},
        {"party-created-from-your-invite",
         format(R"({{"partyId": "AAAAAAAAAAAAAAAAAAAAAA", "state": {0}, "invitedUser": "{1}"}})", party, gs(7)),
         InMsg::PartyCreatedFromYourInvite{PartyId{QGuid()}, state, other}},
        {"user-joined-party",
         format(R"({{"partyUserState": {0}, "fromYourInvitation": true}})",
                format(R"({{"userId": "{0}", "name": "Bo", "level": 2, "lobbyState": "inGame", "character": "{1}",
                           "startingWeapon": "{2}", "skinParts": ["{3}"]}})",
                       gs(7), gs(3), gs(4), gs(5))),
         InMsg::UserJoinedParty{state.users.users().back(), true}},
        {"user-left-party", format(R"({{"name": "Cy", "state": {0}}})", party), InMsg::UserLeftParty{"Cy", state}},
        {"chat-msg", R"({"on": 9, "name": "Kit", "text": "gg", "chat": 1})",
         InMsg::ChatMsg{UnixTime(9), "Kit", "gg", ChatType::Party}},
        {"matchmaking-started", R"({"at": 5, "eta": 30000})",
         InMsg::MatchmakingStarted{UnixTime(5), some(qel::lib::Duration(30000))}},
        {"game-modes-set", R"({"gameModes": {"type": "deathmatch"}})", InMsg::GameModesSet{GameModes::Deathmatch{}}},
        {"matchmaking-settings-set", R"({"settings": {"pvpMode": true}})",
         InMsg::MatchmakingSettingsSet{MatchmakingSettings{true}}},
        {"open-party-set", R"({"openParty": true})", InMsg::OpenPartySet{OpenParty{true}}},
    };
    for (const auto& [type, data, expected] : table) {
        const IInMsg read = message(type, data);
        // By text: sets of ids compare by identity, and the text shows every field.
        EXPECT_EQ(toText(read), toText(expected));
        // The message must also give back the type word it was read from, which the text
        // comparison does not cover.
        EXPECT_EQ(read.type(), type);
    }
}

} // namespace
} // namespace online
