
/*
 * Exercises parties in the friend service over live connections: making them by invitation or
 * search, changing their settings, getting ready, being matched and leaving. Each test starts its
 * own server and connects named players. It then has one player send a message and checks what
 * arrives on that player's line and on the others'. The players of a test share the server's
 * state, so the order of steps matters: an invitation counts only between friends, and a notice
 * must have arrived before a step that relies on it.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "friend_players.h"

namespace server::testing {
namespace {

// A party plays what its leader could choose alone until the leader changes it: the starting game mode and the modes
// whose tutorials the leader passed, not modes that the leader has still to unlock.
TEST(FriendService, APartyStartsOnTheTeamModesItsLeaderCouldChooseAlone) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    // Only alpha passes the tutorial. Payload in the party's modes below therefore comes from the
    // leader's progress, as bravo has not passed it.
    ASSERT_EQ(alpha.game.action("tutorial-passed", {{"type", "payload"}}).status, 200);
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);
    alpha.invite(bravo, 3);
    bravo.accept(alpha);
    // Compared as serialized text, so the order of the modes counts too: the starting mode first,
    // then the one gained by the tutorial.
    EXPECT_EQ(Json::Serialize(at(bravo.expect("you-joined-party"), "state.gameModes")),
              R"({"type":"team","modes":["team-deathmatch","payload"]})");
}

TEST(FriendService, PartyInvitationsReadinessAndPartyChat) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);

    // The invitation as bravo receives it names its sender, hence alpha's id.
    EXPECT_EQ(textAt(alpha.invite(bravo, 3), "userId"), alpha.id);
    // Declining carries no msgId, so there is no confirmation to wait for. The notice to the
    // inviter is what shows that it was handled.
    bravo.send("decline-party-invitation", {{"from", alpha.id}});
    EXPECT_EQ(textAt(alpha.expect("party-invitation-declined"), "userId"), bravo.id);

    alpha.invite(bravo, 4);
    bravo.accept(alpha, JsonObject{{"eu", 30}});
    const JsonNode joined = bravo.expect("you-joined-party");
    EXPECT_EQ(textAt(joined, "invitationFrom"), alpha.id);
    // Only the length is checked here. The value is compared below with the one that alpha is
    // told, which shows that both are in the same party.
    EXPECT_EQ(textAt(joined, "partyId").size(), 22u);
    const JsonList& users = listAt(joined, "state.users");
    // Asserted, not just expected, because the lines below index the list and would read past its
    // end if a member were missing.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(textAt(users[0], "userId"), alpha.id);
    EXPECT_EQ(textAt(users[1], "name"), "Bravo");
    // Accepting an invitation does not make a player ready; that takes a set-ready of its own.
    EXPECT_EQ(textAt(users[1], "lobbyState"), "notReady");
    EXPECT_FALSE(at(joined, "state.openParty").asBool().get());
    EXPECT_FALSE(at(joined, "state.matchmakingSettings.pvpMode").asBool().get());
    // The first acceptance is what creates the party, so the inviter gets this message rather than
    // user-joined-party.
    const JsonNode created = alpha.expect("party-created-from-your-invite");
    EXPECT_EQ(textAt(created, "invitedUser"), bravo.id);
    EXPECT_EQ(textAt(created, "partyId"), textAt(joined, "partyId"));

    // Chat 1 is the party's and chat 0 the global one. The sender hears its own line as well.
    bravo.send("chat-msg", {{"text", "party line"}, {"chat", 1}});
    for (Player* player : {&alpha, &bravo}) EXPECT_EQ(textAt(player->expect("chat-msg"), "text"), "party line");

    // Leaves payload as the party's only mode, which is why the match further down can be checked
    // for exactly that mode.
    alpha.send("set-game-modes",
               {{"msgId", msgId(5)}, {"gameModes", JsonObject{{"type", "team"}, {"modes", JsonList{"payload"}}}}});
    alpha.expectConfirmation(5);
    for (Player* player : {&alpha, &bravo})
        EXPECT_EQ(Json::Serialize(player->expect("game-modes-set")),
                  R"({"gameModes":{"type":"team","modes":["payload"]}})");
    alpha.send("set-open-party", {{"msgId", msgId(6)}, {"openParty", true}});
    alpha.expectConfirmation(6);
    EXPECT_TRUE(at(bravo.expect("open-party-set"), "openParty").asBool().get());

    // Ready both: the party is queued, and alone it plays online with bots after the wait.
    alpha.send("set-ready", {{"msgId", msgId(7)}, {"regions", JsonObject{{"eu", 20}}}});
    alpha.expectConfirmation(7);
    const JsonNode ready = bravo.expect("lobby-status-changed");
    EXPECT_EQ(textAt(ready, "userId"), alpha.id);
    EXPECT_EQ(textAt(ready, "status"), "ready");
    bravo.send("set-ready", {{"msgId", msgId(8)}, {"regions", JsonObject{{"eu", 20}}}});
    bravo.expectConfirmation(8);
    // Takes the notice of bravo's readiness off alpha's line. Otherwise the loop after the match,
    // which waits for the same type, would meet this "ready" before the resets.
    alpha.expect("lobby-status-changed");
    std::string room;
    for (Player* player : {&alpha, &bravo}) {
        player->expect("matchmaking-started");
        const JsonNode matched = player->expect("matchmaking-matched");
        EXPECT_EQ(textAt(matched, "response.sessionMode.type"), "online");
        EXPECT_EQ(textAt(matched, "response.gameModeWithTeams.gameMode"), "payload");
        // The first player's room is kept and the second player's is compared with it, so both
        // must have been sent to the same room.
        if (room.empty()) room = textAt(matched, "response.sessionMode.roomId");
        EXPECT_EQ(textAt(matched, "response.sessionMode.roomId"), room);
        // The party keeps to one team.
        EXPECT_EQ(at(matched, "response.gameModeWithTeams.teamA.users").asObject()->size() +
                      at(matched, "response.gameModeWithTeams.teamB.users").asObject()->size(),
                  2u);
    }

    // Back to not ready once the match is made.
    for (Player* player : {&alpha, &bravo}) {
        // Each player hears of both resets, its own included, with the leader's before the
        // guest's.
        for (const std::string& id : {alpha.id, bravo.id}) {
            const JsonNode reset = player->expect("lobby-status-changed");
            EXPECT_EQ(textAt(reset, "userId"), id);
            EXPECT_EQ(textAt(reset, "status"), "notReady");
        }
    }
    // One member of two is left behind, so the party ends and alpha hears party-dismantled. In the
    // test of four below, a departure gives user-left-party instead.
    bravo.send("leave-party", {{"msgId", msgId(9)}});
    bravo.expectConfirmation(9);
    alpha.expect("party-dismantled");

    // An invitation from a player who has gone since.
    alpha.invite(bravo, 10);
    // The line is cut without leaving or withdrawing anything. Waiting for the offline status
    // makes sure that the server has noticed before bravo accepts; without it the answer would
    // depend on timing.
    alpha.line->cut();
    EXPECT_EQ(textAt(bravo.expect("status-update"), "status"), "offline");
    bravo.accept(alpha);
    const JsonNode failed = bravo.expect("join-party-failed");
    EXPECT_EQ(textAt(failed, "invitationFrom"), alpha.id);
    EXPECT_EQ(textAt(failed, "reason"), "inviter-offline");
}

TEST(FriendService, APlayerInvitesOnlyAFriend) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    // Both online, but not friends: the request is confirmed and goes no further.
    alpha.send("invite-to-party", {{"msgId", msgId(3)}, {"userId", bravo.id}});
    // The confirmation says only that the request was received, not that an invitation went out.
    alpha.expectConfirmation(3);
    bravo.accept(alpha);
    const JsonNode failed = bravo.expect("join-party-failed");
    EXPECT_EQ(textAt(failed, "invitationFrom"), alpha.id);
    // Alpha is online, so the reason is not inviter-offline as in the test above: without an
    // invitation there is nothing to join.
    EXPECT_EQ(textAt(failed, "reason"), "party-doesnt-exist");
    alpha.expectQuiet();
}

// The clients read a party of at most four: a fifth who accepts is refused, and nobody in the party hears of it.
TEST(FriendService, APartyOfFourRefusesAFifthMember) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie"), delta(fixture, "Delta"),
        echo(fixture, "Echo");
    alpha.connect();
    for (Player* guest : {&bravo, &charlie, &delta, &echo}) {
        guest->connect();
        befriend(alpha, *guest);
        // All four guests are invited while there is still room. Echo's refusal must therefore
        // come from the count at acceptance, not from the invitation.
        alpha.invite(*guest, 3);
    }
    for (Player* guest : {&bravo, &charlie, &delta}) {
        guest->accept(alpha);
        guest->expect("you-joined-party");
        // Bravo's acceptance creates the party; charlie and delta join one that exists, and alpha
        // is told so by a different message.
        alpha.expect(guest == &bravo ? "party-created-from-your-invite" : "user-joined-party");
    }
    echo.accept(alpha);
    const JsonNode refused = echo.expect("join-party-failed");
    EXPECT_EQ(textAt(refused, "invitationFrom"), alpha.id);
    EXPECT_EQ(textAt(refused, "reason"), "party-full");
    alpha.expectQuiet();

    // Once one has left, the fifth is let in on a new invitation, as the fourth.
    delta.send("leave-party", {{"msgId", msgId(4)}});
    delta.expectConfirmation(4);
    // Waits until the departure has reached the party, so that the place is free before echo is
    // invited again.
    alpha.expect("user-left-party");
    alpha.invite(echo, 5);
    echo.accept(alpha);
    EXPECT_EQ(listAt(echo.expect("you-joined-party"), "state.users").size(), 4u);
}

TEST(FriendService, TwoSearchersMakeAnOpenParty) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    for (Player* player : {&alpha, &bravo}) {
        // Alpha searches first and so becomes the leader of the party that bravo's search
        // completes.
        player->send("search-open-party", {{"msgId", msgId(1)}, {"regions", JsonObject{{"eu", 10}}}});
        EXPECT_TRUE(at(player->expect("msg-conf-s"), "success").asBool().get());
    }
    const JsonNode leader = alpha.expect("you-joined-party");
    // Nobody invited the searchers, so the field is null here and fromYourInvitation is false
    // below.
    EXPECT_TRUE(at(leader, "invitationFrom").isNull());
    EXPECT_TRUE(at(leader, "state.openParty").asBool().get());
    EXPECT_FALSE(at(alpha.expect("user-joined-party"), "fromYourInvitation").asBool().get());
    EXPECT_EQ(listAt(bravo.expect("you-joined-party"), "state.users").size(), 2u);
    // In a party, a search is refused.
    bravo.send("search-open-party", {{"msgId", msgId(2)}, {"regions", JsonObject{{"eu", 10}}}});
    // The refusal comes in the usual confirmation with success false, not as a message of its own.
    EXPECT_FALSE(at(bravo.expect("msg-conf-s"), "success").asBool().get());
}

/// An open party takes searchers up to the four that the clients read; the next ones make a party of their own.
TEST(FriendService, SearchersFillAnOpenPartyUpToFourAndTheNextMakeAnother) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie"), delta(fixture, "Delta"),
        echo(fixture, "Echo"), foxtrot(fixture, "Foxtrot");
    // Connects and searches in one step, so players enter the search strictly in the order of the
    // calls.
    const auto search = [](Player& player) {
        player.connect();
        player.send("search-open-party", {{"msgId", msgId(1)}, {"regions", JsonObject{{"eu", 10}}}});
        EXPECT_TRUE(at(player.expect("msg-conf-s"), "success").asBool().get());
    };
    search(alpha);
    // The number is the party's size just after that searcher came in, alpha included: bravo makes
    // it 2, charlie 3 and delta 4.
    for (const auto& [searcher, members] :
         {std::pair{&bravo, std::size_t{2}}, std::pair{&charlie, std::size_t{3}}, std::pair{&delta, std::size_t{4}}}) {
        search(*searcher);
        EXPECT_EQ(listAt(searcher->expect("you-joined-party"), "state.users").size(), members);
    }
    search(echo);
    // The search was accepted, but the only party is full and a lone searcher gets none. Echo
    // hears nothing until foxtrot arrives.
    echo.expectQuiet();
    search(foxtrot);
    EXPECT_TRUE(at(echo.expect("you-joined-party"), "state.openParty").asBool().get());
    EXPECT_EQ(listAt(foxtrot.expect("you-joined-party"), "state.users").size(), 2u);
}

} // namespace
} // namespace server::testing
