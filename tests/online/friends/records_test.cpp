/*
 * Checks how friend statuses, friends, parties and chat lines are read from JSON, changed and
 * shown as text. Small builders make the JSON for numbered users, and the parsed, tryParsed and
 * parseError helpers turn it into a value, a result to inspect or the text of the failure. The
 * number of a user is the last digit of the id and part of the name, so a test can tell who sits
 * where in a party. Users are listed from number 1 up and the first one listed is the leader,
 * which the party tests build on. Changes give new values, so the tests go on comparing them with
 * the ones they started from.
 */
#include <gmock/gmock.h>

#include "core/json/json.h"
#include "online/friends/chat.h"
#include "online/friends/party_records.h"
#include "platform/engine/text/rich_text.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;
using testing::HasSubstr;
using Kind = ConfigLookupError::Kind;

constexpr std::string_view userA = "3a000000-0000-4000-8000-000000000001";
constexpr std::string_view character = "3c000000-0000-4000-8000-000000000009";

UserId userId(int n) {
    // Takes a single digit, which becomes the end of the guid; a number of two digits would make
    // the text malformed and throw.
    return UserId{QGuid::fromStringAllocatingThrowing(format("3a000000-0000-4000-8000-00000000000{0}", n))};
}

std::string userJson(int n, std::string_view lobbyState = "notReady") {
    // The character id is used for the starting weapon as well, so this user cannot show whether
    // the two were mixed up; the test of the single keys uses ids of its own. The line break
    // inside the raw string is plain white space to JSON.
    return format(R"({{"userId": "{0}", "name": "p{1}", "level": 3, "lobbyState": "{2}", "character": "{3}",
                     "startingWeapon": "{3}", "skinParts": []}})",
                  userId(n).asString(), n, lobbyState, character);
}

std::string usersJson(int count) {
    std::string list = "[";
    // The comma goes before each user but the first, so a count of 2 gives [user 1,user 2] with no
    // trailing comma, which JSON would not allow.
    for (int n = 1; n <= count; ++n) list += (n > 1 ? "," : "") + userJson(n);
    return list + "]";
}

// Read from the same text that usersJson() puts in its list, so the result can be compared with
// the members of a party.
PartyUserState user(int n) { return parsed(PartyUserState::parser(), userJson(n)); }

// Throws if the status was read after all.
Kind kindOf(const ConfigResult<IFriendStatus>& result) { return result.leftOrThrow().kind; }

TEST(FriendRecordsTest, StatusesReadAsTheirWordsOrAsAMatchList) {
    using FriendStatus::Type;
    // The quotes belong to the JSON text. The words postMatch and notTimedMatch share one type,
    // yet they stay different statuses, because below each must be written back as the word it
    // came from.
    const std::pair<const char*, Type> words[] = {
        {R"("pendingIn")", Type::PendingIncoming},
        {R"("pendingOut")", Type::PendingOutgoing},
        {R"("offline")", Type::Offline},
        {R"("online")", Type::OnlineNotInMatch},
        {R"("preMatch")", Type::OnlinePreMatch},
        {R"("postMatch")", Type::OnlinePostMatch},
        {R"("notTimedMatch")", Type::OnlinePostMatch},
    };
    for (const auto& [json, type] : words) {
        const IFriendStatus status = parsed(IFriendStatus::parser(), json);
        EXPECT_EQ(status.type(), type) << json;
        // Being online and being in a match are separate questions: "online" is online without a
        // match, while "preMatch", "postMatch" and "notTimedMatch" also count as in a match.
        EXPECT_EQ(status.asInMatch().isSome(), FriendStatus::isOnline(type) && type != Type::OnlineNotInMatch) << json;
        // Pending and offline statuses have no online part, so the round trip is checked just for
        // the others.
        if (auto online = status.asOnline(); online.isSome()) {
            EXPECT_EQ(Json::Serialize(online.get().toJsonObj()), json);
        }
    }
    // Another word is taken for a match list, which it is not.
    EXPECT_EQ(kindOf(tryParsed(IFriendStatus::parser(), R"("PreMatch")")), Kind::WRONG_TYPE);
    // A match list has exactly two elements; a third is refused and not ignored.
    EXPECT_THAT(parseError(IFriendStatus::parser(), "[600, 120000, 0]"), HasSubstr("expected list of 2, got"));
    EXPECT_EQ(kindOf(tryParsed(IFriendStatus::parser(), R"([600, "x"])")), Kind::WRONG_TYPE);

    // The first number is a time in seconds and the second a length in milliseconds, as the end
    // shows: 600 + 120000 / 1000 = 720.
    const IFriendStatus inMatch = parsed(IFriendStatus::parser(), "[600, 120000]");
    EXPECT_EQ(inMatch, parsed(IFriendStatus::parser(), "[600, 120000]"));
    const auto match = std::get<FriendStatus::InMatch>(inMatch.asInMatch().get().v);
    EXPECT_EQ(match.overtimeEndsAt(), UnixTime(720));
    // Overtime starts after the given second, so 600 itself is not yet in it and 601 is.
    EXPECT_FALSE(match.inOvertime(UnixTime(600)));
    EXPECT_TRUE(match.inOvertime(UnixTime(601)));
    EXPECT_EQ(Json::Serialize(IFriendStatusOnline(match).toJsonObj()), "[600,120000]");
    // A negative length counts as zero, so the end stays at 600 and does not move back to 595. The
    // extra parentheses are needed because the preprocessor would split the macro's argument at
    // the comma inside the braces.
    EXPECT_EQ((FriendStatus::InMatch{UnixTime(600), qel::lib::Duration(-5000)}.overtimeEndsAt()), UnixTime(600));
}

TEST(FriendRecordsTest, OnlineAndConfirmedTypes) {
    using FriendStatus::Type;
    // A pending request is neither online nor confirmed, and an offline friend is confirmed
    // without being online, so neither answer can be worked out from the other.
    const std::tuple<Type, bool, bool> table[] = {
        {Type::PendingIncoming, false, false}, {Type::PendingOutgoing, false, false},
        {Type::Offline, false, true},          {Type::OnlineNotInMatch, true, true},
        {Type::OnlineInMatch, true, true},     {Type::OnlinePostMatch, true, true},
    };
    for (const auto& [type, online, confirmed] : table) {
        EXPECT_EQ(FriendStatus::isOnline(type), online) << toText(type);
        EXPECT_EQ(FriendStatus::isConfirmed(type), confirmed) << toText(type);
    }
    // A number outside the enumeration must throw instead of quietly answering false. The cast to
    // void says that the result is dropped on purpose.
    EXPECT_THROW((void)FriendStatus::isOnline(static_cast<Type>(8)), ArgumentOutOfRangeException);
    EXPECT_THROW((void)FriendStatus::isConfirmed(static_cast<Type>(8)), ArgumentOutOfRangeException);
}

TEST(FriendRecordsTest, FriendsNeedEveryKeyAndSearchHitsANamedOne) {
    const auto friendJson = [](std::string_view name) {
        // The argument is the whole name entry with its comma, not just a name. An empty argument
        // therefore leaves the key out and the JSON stays valid.
        return format(R"({{"id": "{0}", {1} "level": 3, "character": "{2}", "mmr": 1000}})", userA, name, character);
    };
    const Friend f = parsed(Friend::parser(), friendJson(R"("name": null,)"));
    EXPECT_TRUE(f.name.isNone());
    EXPECT_EQ(f.level, Level(3));
    // A null name is read as None, but a missing key is an error.
    EXPECT_EQ(tryParsed(Friend::parser(), friendJson("")).leftOrThrow().kind, Kind::KEY_NOT_FOUND);
    // A user found by a search must have a name, so the same null that a Friend accepts is a wrong
    // type here.
    EXPECT_EQ(tryParsed(FindFriendUser::parser(), friendJson(R"("name": null,)")).leftOrThrow().kind, Kind::WRONG_TYPE);
    // The id is a string, as required, but not a guid, so the failure comes from reading its
    // content and not from its type.
    EXPECT_EQ(tryParsed(Friend::parser(), format(R"({{"id": "nope", "name": null, "level": 3, "character": "{0}",
                                                    "mmr": 1}})",
                                                 character))
                  .leftOrThrow()
                  .kind,
              Kind::EXCEPTION);

    // The starting point for the changes below: no name, level 3, an mmr of 1000 and the status
    // Online.
    const FriendWithStatus withStatus{f, FriendStatus::Online{}};
    const auto leveled = withStatus.withLevel(Level(9));
    EXPECT_EQ(leveled.status, withStatus.status);
    EXPECT_EQ(leveled.friend_.level, Level(9));
    EXPECT_EQ(withStatus.withStatus(FriendStatus::Offline{}).friend_, f);
    // Each change replaces its one field of the friend and keeps the rest and the status.
    const UpgradableGuid other(QGuid::fromStringAllocatingThrowing(userA));
    // The new character is made from the user's guid, which serves here just because it differs
    // from the old one. The expected friends are built field by field, so a change that also
    // touched another field would show.
    const std::pair<FriendWithStatus, Friend> changes[] = {
        {withStatus.withName(some(std::string("Kit"))),
         Friend{f.id, some(std::string("Kit")), f.level, f.character, f.mmr}},
        {withStatus.withCharacter(other), Friend{f.id, f.name, f.level, other, f.mmr}},
        {withStatus.withMmr(MMR{1234}), Friend{f.id, f.name, f.level, f.character, MMR{1234}}},
    };
    for (const auto& [changed, expected] : changes) {
        EXPECT_EQ(changed.friend_, expected) << toText(changed);
        EXPECT_EQ(changed.status, withStatus.status);
    }
    // The handlers are given in the order online, pending in, pending out, offline. The last three
    // accept anything, so their order is not checked by the compiler. An InMatch status goes to
    // the online handler.
    const auto statusText = IFriendStatusMatcher::match(
        IFriendStatus(FriendStatus::InMatch{}), [](const IFriendStatusOnline&) { return "online"; },
        [](const auto&) { return "pendingIn"; }, [](const auto&) { return "pendingOut"; },
        [](const auto&) { return "offline"; });
    // Compares the characters; EXPECT_EQ would compare the addresses of the two literals.
    EXPECT_STREQ(statusText, "online");
}

TEST(PartyRecordsTest, UsersReadTwoToFourLeaderFirst) {
    // These are the sizes just outside the range of two to four. The text lists users that were
    // already read, so the elements are parsed before they are counted.
    for (const int count : {1, 5}) {
        EXPECT_THAT(parseError(IPartyUsers::parser(), usersJson(count)),
                    HasSubstr("Expected list of 2, 3 or 4 elements, got [PartyUserState("))
            << count;
    }
    const IPartyUsers three = parsed(IPartyUsers::parser(), usersJson(3));
    // The size of a party is the kind held in its variant, so three users must give a Three and
    // not a larger kind with an empty seat.
    ASSERT_TRUE(std::holds_alternative<PartyUsers::Three>(three.v));
    EXPECT_EQ(three.leader().userId, userId(1));
    EXPECT_FALSE(three.isFull());
    EXPECT_TRUE(three.contains(userId(1)));
    EXPECT_TRUE(three.contains(userId(3)));
    EXPECT_FALSE(three.contains(userId(4)));

    const IPartyUsers grown = parsed(IPartyUsers::parser(), usersJson(2)).add(user(3)).get();
    // The braces take the two members first and the leader last, while users() and the text put
    // the leader first. Adding user 3 leaves user 1 as the leader.
    EXPECT_EQ(toText(grown), toText(PartyUsers::Three{user(2), user(3), user(1)}));
    const IPartyUsers four = three.add(user(4)).get();
    // A new user takes the last seat, after the members who are already there.
    EXPECT_EQ(std::get<PartyUsers::Four>(four.v).member3, user(4));
    EXPECT_TRUE(four.isFull());
    // A full party cannot grow: the result is None, not the party without the new user.
    EXPECT_TRUE(four.add(user(5)).isNone());

    // Whoever is changed, the leader or any member, only that one changes and everybody keeps their place.
    for (int n = 1; n <= 4; ++n) {
        // The third argument of copy() is the lobby state; None leaves a field as it was. The
        // result is an Either, because the id may belong to nobody in the party.
        const auto ready = four.modify(
            userId(n), [](const PartyUserState& u) { return u.copy(None, None, some(PartyLobbyState::Ready)); });
        const std::vector<PartyUserState> changed = ready.rightOrThrow().users();
        // Stops before the loop would index past the end of a shorter list.
        ASSERT_EQ(changed.size(), 4u);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(changed[i - 1].userId, userId(i));
            // The two numbers printed on a failure are the user changed and the user looked at, so
            // 23 means that changing user 2 went wrong at user 3.
            EXPECT_EQ(changed[i - 1].lobbyState, i == n ? PartyLobbyState::Ready : PartyLobbyState::NotReady) << n << i;
        }
        EXPECT_TRUE(std::holds_alternative<PartyUsers::Four>(ready.rightOrThrow().v));
    }

    bool called = false;
    // For an id outside the party, modify returns a text naming the id and the party, and the
    // function is not called at all.
    const auto missing = four.modify(userId(7), [&](const PartyUserState& u) {
        called = true;
        return u;
    });
    EXPECT_EQ(missing.leftOrThrow(), format("No {0} in {1}", userId(7), four));
    EXPECT_FALSE(called);
}

TEST(PartyRecordsTest, YourViewPlacesTheOthersAroundYou) {
    // you, right, left, far right; 0 for none. The leader is user 1.
    const std::tuple<int, int, int, int, int> table[] = {
        {2, 1, 2, 0, 0}, {2, 2, 1, 0, 0}, {3, 1, 2, 3, 0}, {3, 2, 1, 3, 0}, {3, 3, 1, 2, 0},
        {4, 1, 2, 3, 4}, {4, 2, 1, 3, 4}, {4, 3, 1, 2, 4}, {4, 4, 1, 2, 3},
    };
    for (const auto& [size, you, right, left, farRight] : table) {
        // The others fill the seats right, left and far right in list order, with you skipped. For
        // user 3 of four the remaining users are 1, 2 and 4, so 1 is on the right, 2 on the left
        // and 4 on the far right.
        const IPartyUsers users = parsed(IPartyUsers::parser(), usersJson(size));
        const PartyUsersYourView view = users.yourView(userId(you)).rightOrThrow();
        // Turns a seat back into the number of its user by reading the last digit of the id, or 0
        // for an empty seat. This works because userId() puts the number there.
        const auto slot = [](const Option<PartyUserStateYourView>& v) {
            return v.isSome() ? static_cast<int>(v.get().state.userId.id.asString().back() - '0') : 0;
        };
        EXPECT_EQ(view.you.state.userId, userId(you));
        EXPECT_EQ(view.you.isLeader, you == 1);
        // This seat is not optional, since a party has at least two users and so somebody besides
        // you.
        EXPECT_EQ(view.onYourRight.state.userId, userId(right)) << size << you;
        EXPECT_EQ(view.onYourRight.isLeader, right == 1);
        EXPECT_EQ(slot(view.onYourLeft), left) << size << you;
        EXPECT_EQ(slot(view.onYourFarRight), farRight) << size << you;
        if (view.onYourLeft.isSome()) {
            // The leader comes first in the list, so whenever it is not you it gets the right seat
            // and cannot be on the left.
            EXPECT_FALSE(view.onYourLeft.get().isLeader);
        }
    }
    // There is no view for somebody who is not in the party.
    EXPECT_TRUE(parsed(IPartyUsers::parser(), usersJson(2)).yourView(userId(9)).isLeft());
}

TEST(PartyRecordsTest, AUserTakesEachKeyAndACopyChangesOnlyWhatItIsGiven) {
    const auto guid = [](int n) {
        return QGuid::fromStringAllocatingThrowing(format("3c000000-0000-4000-8000-00000000000{0}", n));
    };
    const std::pair<const char*, PartyLobbyState> states[] = {{"notReady", PartyLobbyState::NotReady},
                                                              {"ready", PartyLobbyState::Ready},
                                                              {"offline", PartyLobbyState::Offline},
                                                              {"inGame", PartyLobbyState::InGame}};
    for (const auto& [text, state] : states) {
        // The character, the weapon and the skin part have different ids here, so reading one from
        // the key of another would fail.
        const PartyUserState u =
            parsed(PartyUserState::parser(),
                   format(R"({{"userId": "{0}", "name": "Ann", "level": 4, "lobbyState": "{1}", "character": "{2}",
                       "startingWeapon": "{3}", "skinParts": ["{4}"]}})",
                          userA, text, guid(1).asString(), guid(2).asString(), guid(3).asString()));
        EXPECT_EQ(u.lobbyState, state) << text;
        EXPECT_EQ(u.name, "Ann");
        EXPECT_EQ(u.level, Level(4));
        EXPECT_EQ(u.character, UpgradableGuid(guid(1)));
        EXPECT_EQ(u.startingWeapon, UpgradableGuid(guid(2)));
        // Compares the contents of the sets. Two sets with the same ids need not be equal by ==,
        // which goes by identity.
        EXPECT_TRUE(u.skinParts.setEquals(ImmutableHashSet<QGuid>{guid(3)}));
    }

    const PartyUserState u = user(1);
    const ImmutableHashSet<QGuid> parts{guid(5)};
    // The arguments of copy() are, in order, character, startingWeapon, lobbyState, skinParts and
    // level. Each row sets one of them, and the text beside it names the field that may differ
    // from u.
    const std::pair<PartyUserState, std::string> copies[] = {
        {u.copy(some(UpgradableGuid(guid(1)))), "character"},
        {u.copy(None, some(UpgradableGuid(guid(2)))), "startingWeapon"},
        {u.copy(None, None, some(PartyLobbyState::InGame)), "lobbyState"},
        {u.copy(None, None, None, some(parts)), "skinParts"},
        {u.copy(None, None, None, None, some(Level(9))), "level"},
    };
    for (const auto& [copy, field] : copies) {
        EXPECT_EQ(copy.userId, u.userId);
        EXPECT_EQ(copy.name, u.name);
        // The row's own field must have the new value and the rest the old one: in the "level" row
        // the level is 9 while the character stays that of u.
        EXPECT_EQ(copy.character, field == "character" ? UpgradableGuid(guid(1)) : u.character) << field;
        EXPECT_EQ(copy.startingWeapon, field == "startingWeapon" ? UpgradableGuid(guid(2)) : u.startingWeapon) << field;
        EXPECT_EQ(copy.lobbyState, field == "lobbyState" ? PartyLobbyState::InGame : u.lobbyState) << field;
        EXPECT_TRUE(copy.skinParts.setEquals(field == "skinParts" ? parts : u.skinParts)) << field;
        EXPECT_EQ(copy.level, field == "level" ? Level(9) : u.level) << field;
    }

    const PartyState state =
        parsed(PartyState::parser(), format(R"({{"gameModes": {{"type": "deathmatch"}}, "users": {0},
                                                                   "openParty": false, "matchmakingSettings": {{"pvpMode": false}}}})",
                                            usersJson(2)));
    // The settings are the fourth argument and openParty the third. Both start as false, so a copy
    // that set the wrong one would be seen. The JSON key pvpMode is what fills rankedMode.
    const PartyState ranked = state.copy(None, None, None, some(MatchmakingSettings{true}));
    EXPECT_TRUE(ranked.matchmakingSettings.rankedMode);
    EXPECT_EQ(ranked.openParty, state.openParty);
    EXPECT_EQ(ranked.users, state.users);
    const PartyState open = state.copy(None, None, some(OpenParty{true}));
    EXPECT_TRUE(open.openParty);
    EXPECT_FALSE(open.matchmakingSettings.rankedMode);
}

TEST(PartyRecordsTest, LobbyStatesGameModesAndTheWholeState) {
    EXPECT_TRUE(PartyLobbyState_::isInLobby(PartyLobbyState::Ready));
    EXPECT_TRUE(PartyLobbyState_::isInLobby(PartyLobbyState::NotReady));
    EXPECT_FALSE(PartyLobbyState_::isInLobby(PartyLobbyState::InGame));
    EXPECT_FALSE(PartyLobbyState_::isInLobby(PartyLobbyState::Offline));
    // An unknown state throws, so a new one cannot silently count as outside the lobby.
    EXPECT_THROW((void)PartyLobbyState_::isInLobby(static_cast<PartyLobbyState>(4)), ArgumentOutOfRangeException);
    // The words are matched with their case: "ready" is known, "Ready" is not.
    EXPECT_THAT(parseError(PartyUserState::parser(), userJson(1, "Ready")),
                HasSubstr("Unknown party lobby state 'Ready'"));

    const IGameModes one = parsed(IGameModes::parser(), R"({"type": "team", "modes": ["payload", "payload"]})");
    // The modes are a set, so payload given twice is kept once.
    EXPECT_EQ(std::get<GameModes::TeamGameModes>(one.v).modes.a().size(), 1u);
    // A team choice needs at least one mode, and deathmatch is a type of its own, not one of the
    // team modes.
    EXPECT_TRUE(tryParsed(IGameModes::parser(), R"({"type": "team", "modes": []})").isLeft());
    EXPECT_TRUE(tryParsed(IGameModes::parser(), R"({"type": "team", "modes": ["deathmatch"]})").isLeft());
    EXPECT_THAT(parseError(IGameModes::parser(), R"({"type": "ffa"})"),
                HasSubstr("Could not recognize GameModes type 'ffa'"));
    const IGameModes ctf = parsed(IGameModes::parser(), R"({"type": "team", "modes": ["capture-the-flag"]})");
    EXPECT_EQ(Json::Serialize(ctf.dataJsonObj()), R"({"type":"team","modes":["capture-the-flag"]})");
    // Deathmatch has no modes, and the key is left out instead of being written as an empty list.
    EXPECT_EQ(Json::Serialize(IGameModes{GameModes::Deathmatch{}}.dataJsonObj()), R"({"type":"deathmatch"})");

    const std::string stateJson = format(R"({{"gameModes": {{"type": "deathmatch"}}, "users": {0}, "openParty": true,
                                            "matchmakingSettings": {{"pvpMode": true}}}})",
                                         usersJson(2));
    const Party party{parsed(PartyState::parser(), stateJson)};
    EXPECT_TRUE(party.isLeader(userId(1)));
    EXPECT_FALSE(party.isLeader(userId(2)));
    // The value is used both directly as a condition and with a ! in front, and the two must
    // disagree.
    EXPECT_TRUE(party.openParty());
    EXPECT_FALSE(!party.openParty());
    EXPECT_TRUE(party.state.matchmakingSettings.rankedMode);
    // Changing the users must carry over the game modes, the open flag and the matchmaking
    // settings.
    const Party bigger = party.withUsers(parsed(IPartyUsers::parser(), usersJson(3)));
    EXPECT_EQ(bigger.state.gameModes, party.state.gameModes);
    EXPECT_EQ(bigger.state.openParty, party.state.openParty);
    EXPECT_EQ(bigger.state.matchmakingSettings, party.state.matchmakingSettings);
    // Setting through the lens returns a changed party, and get reads the same field back from it;
    // the users stay as they were.
    const Party closed = Party::lensOpenParty().set(party, OpenParty{false});
    EXPECT_FALSE(Party::lensOpenParty().get(closed));
    EXPECT_EQ(closed.state.users, party.state.users);
    // optParser accepts null for having no party.
    EXPECT_TRUE(parsed(PartyState::optParser(), "null").isNone());
    // Log lines show the users as the service listed them, the leader first.
    EXPECT_EQ(toText(party.state),
              format("PartyState(gameModes: Deathmatch, users: [{0}, {1}], openParty: OpenParty(b: "
                     "True), matchmakingSettings: MatchmakingSettings(rankedMode: True))",
                     user(1), user(2)));
    // The matchmakingSettings key is left out here; it is required and has no default.
    EXPECT_EQ(tryParsed(PartyState::parser(), format(R"({{"gameModes": {{"type": "deathmatch"}}, "users": {0},
                                                         "openParty": true}})",
                                                     usersJson(2)))
                  .leftOrThrow()
                  .kind,
              Kind::KEY_NOT_FOUND);
}

TEST(ChatTest, SystemLinesHaveTheirTextsAndShowNamesLiterally) {
    const IGameModes modes{GameModes::TeamGameModes{
        NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>{TeamGameMode::Payload, TeamGameMode::BombingRun}).get()}};
    // Payload is given first but Bombing Run is shown first. The modes come from a hash set, whose
    // order is not to be relied on, so the line has to put them in a fixed order itself.
    EXPECT_EQ(PartyChatEvent::GameModesSet(modes).text(), "<b>Game modes set to Bombing Run, Payload</b>");
    EXPECT_EQ(PartyChatEvent::GameModesSet(IGameModes{GameModes::Deathmatch{}}).text(),
              "<b>Game modes set to Deathmatch</b>");
    EXPECT_EQ(PartyChatEvent::MatchmakingSettingsSet({true}).text(), "<b>Matchmaking settings set to: Ranked mode</b>");
    EXPECT_EQ(PartyChatEvent::MatchmakingSettingsSet({false}).text(),
              "<b>Matchmaking settings set to: Training mode</b>");
    EXPECT_EQ(PartyChatEvent::OpenPartySet({true}).text(), "<b>Party was made public</b>");
    EXPECT_EQ(PartyChatEvent::OpenPartySet({false}).text(), "<b>Party was made private</b>");
    EXPECT_EQ(PartyChatEvent::PartyCreated::instance()->text(), "<b>Party created</b>");
    EXPECT_EQ(PartyChatEvent::YouJoinedParty::instance()->text(), "<b>Party joined</b>");

    EXPECT_EQ(PartyChatEvent::UserJoined("Kit").text(), "<b>Kit joined</b>");
    EXPECT_EQ(PartyChatEvent::UserLeft("Kit").text(), "<b>Kit left</b>");
    // Another player's name must not reach the markup: it shows as typed, in the line's own bold.
    const auto shown = [](const std::string& text) {
        // Runs the line through the real markup parser and returns the characters left to show,
        // along with whether they are all bold and without a colour of their own. An empty result
        // would count as plain bold, which is why the characters are compared too.
        kestrum::RichText rich;
        rich.parse(text);
        std::u32string chars;
        bool plainBold = true;
        for (const auto& c : rich.chars) {
            chars += c.code;
            plainBold = plainBold && c.bold && !c.hasColor;
        }
        return std::pair(chars, plainBold);
    };
    // The first name would end the line's bold and start a colour. The second has a closing
    // noparse tag, so merely wrapping names in a noparse block would not hold it.
    for (const std::string name : {"</b><color=#FF0000>Admin", "<noparse>x</noparse><b>"}) {
        const std::pair<std::string, std::string> lines[] = {{PartyChatEvent::UserJoined(name).text(), " joined"},
                                                             {PartyChatEvent::UserLeft(name).text(), " left"}};
        for (const auto& [text, ending] : lines) {
            const auto [chars, plainBold] = shown(text);
            const std::string expected = name + ending;
            // Widens the text byte by byte, which is right for these names because they are plain
            // ASCII.
            EXPECT_EQ(chars, std::u32string(expected.begin(), expected.end())) << text;
            EXPECT_TRUE(plainBold) << text;
        }
    }

    const IChatEvent joined = std::make_shared<const PartyChatEvent::UserJoined>("Kit");
    // System lines have no sender, so the name is empty, and their text may use markup because the
    // line itself sets the bold.
    EXPECT_EQ(joined.name(), "");
    EXPECT_TRUE(joined.allowRichText());
    // Party events are compared as objects, so two separate ones with the same name are different.
    EXPECT_NE(joined, IChatEvent(std::make_shared<const PartyChatEvent::UserJoined>("Kit")));
    const IChatEvent typed = ChatEvent::UserMessage("<b>Kit</b>", "hi");
    // A typed message is not shown as rich text, so its name and text are kept as they were, tags
    // included.
    EXPECT_FALSE(typed.allowRichText());
    EXPECT_EQ(typed.name(), "<b>Kit</b>");
    EXPECT_EQ(typed.text(), "hi");
    // Unlike party events, typed messages are equal when their name and text are.
    EXPECT_EQ(typed, IChatEvent(ChatEvent::UserMessage("<b>Kit</b>", "hi")));
    // The second handler is the one for party events; the first takes typed messages.
    EXPECT_TRUE(IChatEventMatcher::match(
        joined, [](const auto&) { return false; }, [](const auto&) { return true; }));

    EXPECT_EQ(parsed(ChatType_::parser(), "1"), ChatType::Party);
    // Chat types are sent as numbers, and one without a meaning is refused with the number in the
    // text.
    EXPECT_THAT(parseError(ChatType_::parser(), "2"), HasSubstr("Unknown chat type '2'"));
}

} // namespace
} // namespace online
