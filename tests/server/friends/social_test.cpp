/*
 * Covers the social side of the friend service: the ports it announces, finding and befriending
 * players, statuses, chat, and what survives a restart. Players act in two ways, by messages on
 * the friend connection and by actions on the game's routes, and the tests check that a change
 * made in either way reaches the right players. Messages that a step causes are read before the
 * next step is checked, since a leftover could be taken for a later answer.
 */
#include <thread>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "friend_players.h"
#include "platform/relay/client/relay_client.h"
#include "platform/relay/client/udp_pinger.h"
#include "server/content/game_content.h"

namespace server::testing {
namespace {

TEST(FriendService, LoginReplyAnnouncesItsPortAndTheRelayAnswersPings) {
    ServerFixture fixture(friendOptions());
    GameClient client = fixture.client();
    EXPECT_EQ(integerAt(client.login(), "friendServiceConfig.port"), fixture.server->friendPort());
    // Asserted because the port is used as an address for the rest of the test.
    ASSERT_GT(fixture.server->relayPort(), 0);

    // The region answers pings where it takes connections, and lists itself to a name-server client.
    corvex::UdpPinger pinger;
    pinger.startPing({"127.0.0.1", std::uint16_t(fixture.server->relayPort())});
    // One deadline serves all three waiting loops, so together they wait no longer than patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!pinger.done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // The loop also ends when the time runs out, and a pinger can be done without an answer, so
    // success is asked for separately.
    EXPECT_TRUE(pinger.successful());

    // The name server is given the same port that was just pinged: one port answers both.
    corvex::RelayClient relay({.nameServer = {"127.0.0.1", std::uint16_t(fixture.server->relayPort())}, .appId = "t"});
    ASSERT_TRUE(relay.connectToNameServer());
    while (relay.state() != corvex::ClientState::ConnectedToNameServer && std::chrono::steady_clock::now() < deadline) {
        // The client is driven by these calls. Sleeping alone would not bring its state forward.
        relay.service();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(relay.requestRegions());
    while (!relay.availableRegions() && std::chrono::steady_clock::now() < deadline) {
        relay.service();
        std::this_thread::sleep_for(1ms);
    }
    // The list is empty-handed until the answer arrives, and the loop may have ended by timeout,
    // so it is checked before get().
    ASSERT_TRUE(relay.availableRegions());
    ASSERT_EQ(relay.availableRegions().get().size(), 1u);
    EXPECT_EQ(relay.availableRegions().get()[0].code, corvex::CloudRegionCode::eu);
}

TEST(FriendService, TwoPlayersFindBefriendSeeStatusAndChat) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    // The login reply of a new account: no friends and no party to return to.
    EXPECT_EQ(Json::Serialize(alpha.connect()), R"({"friends":[],"maybeParty":null})");
    bravo.connect();

    // A lower-case prefix finds "Bravo", so case does not count in the search.
    alpha.send("find-friend", {{"nameStartsWith", "br"}});
    const JsonNode found = alpha.expect("find-friend");
    ASSERT_EQ(listAt(found, "users").size(), 1u);
    EXPECT_EQ(textAt(listAt(found, "users")[0], "id"), bravo.id);
    EXPECT_EQ(textAt(listAt(found, "users")[0], "name"), "Bravo");
    // A prefix is taken as it is: the database's pattern characters in it stand for themselves.
    for (const char* prefix : {"%", "_ravo", "Br%", "\\"}) {
        // As patterns, "%" would match every name, while "_ravo" and "Br%" would match "Bravo". An
        // empty list shows that they were compared literally.
        alpha.send("find-friend", {{"nameStartsWith", prefix}});
        EXPECT_TRUE(listAt(alpha.expect("find-friend"), "users").empty()) << prefix;
    }

    alpha.send("send-friend-req", {{"msgId", msgId(1)}, {"to", bravo.id}});
    alpha.expectConfirmation(1);
    const JsonNode request = bravo.expect("req-incoming");
    EXPECT_EQ(textAt(request, "friend.id"), alpha.id);
    EXPECT_EQ(textAt(request, "friend.name"), "Alpha");
    // Only the presence of a character is checked, whichever one a new account starts with.
    EXPECT_TRUE(at(request, "friend.character").asText());

    bravo.send("accept-friend-req", {{"msgId", msgId(2)}, {"from", alpha.id}});
    bravo.expectConfirmation(2);
    // Both sides get the same message type, each with the other player in it. The status is
    // included, so no separate status-update is needed to show alpha online.
    const JsonNode toBravo = bravo.expect("friendship-established");
    EXPECT_EQ(textAt(toBravo, "friend.friend.id"), alpha.id);
    EXPECT_EQ(textAt(toBravo, "friend.status"), "online");
    EXPECT_EQ(textAt(alpha.expect("friendship-established"), "friend.friend.id"), bravo.id);

    // In a match, then the global chat, then gone.
    alpha.send("update-status", {{"status", JsonList{600u, 120000}}});
    const JsonNode inMatch = bravo.expect("status-update");
    EXPECT_EQ(textAt(inMatch, "userId"), alpha.id);
    EXPECT_EQ(Json::Serialize(at(inMatch, "status")), "[600,120000]");

    // Markup in a line is passed on unchanged, neither escaped nor removed.
    alpha.send("chat-msg", {{"text", "hello <b>all</b>"}, {"chat", 0}});
    for (Player* player : {&alpha, &bravo}) {
        const JsonNode chat = player->expect("chat-msg");
        EXPECT_EQ(textAt(chat, "name"), "Alpha");
        EXPECT_EQ(textAt(chat, "text"), "hello <b>all</b>");
        EXPECT_EQ(integerAt(chat, "chat"), 0);
        EXPECT_GT(integerAt(chat, "on"), 0);
    }

    // Bravo sends no farewell: the server itself turns the lost connection into the offline
    // status.
    bravo.line->cut();
    const JsonNode offline = alpha.expect("status-update");
    EXPECT_EQ(textAt(offline, "userId"), bravo.id);
    EXPECT_EQ(textAt(offline, "status"), "offline");

    // Unfriending reaches the other side.
    bravo.connect();
    // The global line said above is now history, so it is sent on connecting. In the restart test
    // below the same message is checked in full.
    bravo.expect("global-chat-history");
    // Bravo's return gives alpha a status notice, which is taken here before the unfriending.
    alpha.expect("status-update");
    alpha.send("unfriend", {{"msgId", msgId(3)}, {"id", bravo.id}});
    alpha.expectConfirmation(3);
    EXPECT_EQ(textAt(bravo.expect("unfriended"), "userId"), alpha.id);
}

TEST(FriendService, AnswersEachRequestOfAPlayerOutsideAParty) {
    ServerFixture fixture(friendOptions());
    // Bravo has an account but never connects, so requests that name bravo are answered without
    // anyone on the other side.
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    const JsonObject regions{{"eu", 40}};
    const JsonNode teamModes = JsonObject{{"type", "team"}, {"modes", JsonList{"payload", "conquest"}}};
    // The cases run in order on one connection, so each starts from the state that the earlier
    // ones left. A new case belongs where that state suits it.
    const struct {
        const char* type;
        JsonObject data;
        // The expected message types in order; an empty list means that the request gets no answer
        // at all.
        std::vector<std::string> answers;
    } cases[] = {
        {"update-regions", {{"regions", regions}}, {}},
        {"update-status", {{"status", "online"}}, {}},
        {"find-friend", {{"nameStartsWith", "Nobody"}}, {"find-friend"}},
        {"send-friend-req", {{"msgId", msgId(1)}, {"to", bravo.id}}, {"msg-conf"}},
        {"unfriend", {{"msgId", msgId(2)}, {"id", bravo.id}}, {"msg-conf"}},
        {"accept-friend-req", {{"msgId", msgId(3)}, {"from", bravo.id}}, {"msg-conf"}},
        {"invite-to-party", {{"msgId", msgId(4)}, {"userId", bravo.id}}, {"msg-conf"}},
        {"decline-party-invitation", {{"from", bravo.id}}, {}},
        {"accept-party-invitation", {{"from", bravo.id}, {"regions", nullptr}}, {"join-party-failed"}},
        {"set-ready", {{"msgId", msgId(5)}, {"regions", regions}}, {"msg-conf"}},
        {"set-not-ready", {{"msgId", msgId(6)}}, {"msg-conf"}},
        {"leave-party", {{"msgId", msgId(7)}}, {"msg-conf"}},
        {"set-game-modes", {{"msgId", msgId(8)}, {"gameModes", teamModes}}, {"msg-conf", "game-modes-set"}},
        {"set-open-party", {{"msgId", msgId(9)}, {"openParty", false}}, {"msg-conf"}},
        {"set-matchmaking-settings",
         {{"msgId", msgId(10)}, {"settings", JsonObject{{"pvpMode", true}}}},
         {"msg-conf", "matchmaking-settings-set"}},
        {"search-open-party", {{"msgId", msgId(11)}, {"regions", regions}}, {"msg-conf-s"}},
        {"chat-msg", {{"text", "only me"}, {"chat", 1}}, {}},
        {"cancel-single-matchmaking", {}, {}},
    };
    for (const auto& [type, data, answers] : cases) {
        SCOPED_TRACE(type);
        alpha.send(type, data);
        for (const std::string& answer : answers) {
            // Takes whatever message comes next, so the order of the answers is checked along with
            // their types.
            const JsonNode message = alpha.next();
            ASSERT_EQ(typeOf(message), answer);
            // A confirmation names the request it answers.
            if (const JsonNode* id = at(message, "data").asObject()->find("msgId")) {
                EXPECT_EQ(*id, *data.find("msgId"));
            }
        }
        // Catches an answer too many, which would otherwise be read as the first answer of the
        // next case.
        alpha.expectQuiet(50ms);
    }

    // Two searches in a row are answered in order; a ping between them changes nothing.
    alpha.send("find-friend", {{"nameStartsWith", "Brav"}});
    // An empty line is the ping. The two searches differ in their number of hits, one for "Brav"
    // and none for "Zed", which tells their answers apart.
    ASSERT_TRUE(alpha.line->sendLine(""));
    alpha.send("find-friend", {{"nameStartsWith", "Zed"}});
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 1u);
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 0u);
}

TEST(FriendService, ProfileChangesReachFriendsAndPartyOnce) {
    // Declared before the fixture and so destroyed after it: the folder with the changed content
    // outlasts the server that uses it.
    DataDir content;
    // A renaming costs hard currency; the promo code gives Floe and a hat of hers.
    ServerFixture fixture(servedContent(friendOptions(), content.path(), {{"hardCurrency: 25", "hardCurrency: 100"}}));
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    ASSERT_EQ(textAt(bravo.game.action("claim-promo-code", {{"code", "DRESSUP"}}).json(), "type"),
              "character-with-skin");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);

    ASSERT_EQ(bravo.game.action("set-nickname", {{"nickname", "Bravissimo"}}).body, "\"OK\"");
    const JsonNode nick = alpha.expect("nick-changed");
    EXPECT_EQ(textAt(nick, "userId"), bravo.id);
    EXPECT_EQ(textAt(nick, "nick"), "Bravissimo");
    // Outside a party the player is not told of its own renaming; only the friend is. Within the
    // party below it hears its own changes too.
    bravo.expectQuiet(50ms);

    joinParty(alpha, bravo, true);

    // A friend in the party hears it once, and the player itself too, for its own party entry.
    const std::string floe = assetGuid("characters/floe");
    ASSERT_EQ(bravo.game.action("select-character", {{"id", floe}}).body, "\"OK\"");
    for (Player* player : {&alpha, &bravo}) {
        const JsonNode changed = player->expect("character-changed");
        EXPECT_EQ(textAt(changed, "userId"), bravo.id);
        EXPECT_EQ(textAt(changed, "character"), floe);
        EXPECT_EQ(textAt(changed, "startingWeapon").size(), 36u);
        player->expectQuiet(50ms);
    }
    // One skin part at a time reaches the party as such: first on a bare slot, then in place of the first.
    const std::string hats[] = {givenHat, assetGuid("skins/floe/hat default")};
    for (const std::string& hat : hats) {
        ASSERT_EQ(bravo.game.action("select-skin-part", {{"character", floe}, {"kind", "hat"}, {"id", hat}}).body,
                  "\"OK\"");
        for (Player* player : {&alpha, &bravo}) {
            const JsonNode part = player->expect("skin-part-changed");
            EXPECT_EQ(textAt(part, "userId"), bravo.id);
            EXPECT_EQ(textAt(part, "activated"), hat);
            // On the first pass the slot was bare and "deactivated" is null; on the second it must
            // be the first hat's id.
            EXPECT_EQ(Json::Serialize(at(part, "deactivated")),
                      hat == hats[0] ? "null" : Json::Serialize(JsonNode(hats[0])));
        }
    }
    // Chat lines carry the new name.
    bravo.send("chat-msg", {{"text", "renamed"}, {"chat", 1}});
    EXPECT_EQ(textAt(alpha.expect("chat-msg"), "name"), "Bravissimo");
}

TEST(FriendService, FriendsRequestsAndChatHistoryOutliveARestart) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);
    // Charlie has not connected yet, so the request stays open across the restart.
    alpha.send("send-friend-req", {{"msgId", msgId(5)}, {"to", charlie.id}});
    alpha.expectConfirmation(5);
    alpha.send("chat-msg", {{"text", "remember me"}, {"chat", 0}});
    // Alpha's own copy of the line shows that the server has handled it. Restarting earlier could
    // lose the line and make the history check unreliable.
    alpha.expect("chat-msg");
    alpha.line.reset();
    bravo.line.reset();

    fixture.restart();
    const JsonNode login = alpha.connect();
    const JsonList& friends = listAt(login, "friends");
    // Friends and open requests share one list and are told apart by status: bravo is a friend,
    // charlie still pending.
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(textAt(friends[0], "friend.id"), bravo.id);
    EXPECT_EQ(textAt(friends[0], "friend.name"), "Bravo");
    // Bravo has not connected again since the restart.
    EXPECT_EQ(textAt(friends[0], "status"), "offline");
    EXPECT_EQ(textAt(friends[1], "friend.id"), charlie.id);
    EXPECT_EQ(textAt(friends[1], "status"), "pendingOut");
    const JsonNode historyMessage = alpha.expect("global-chat-history");
    const JsonList& history = listAt(historyMessage, "msgs");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(textAt(history[0], "text"), "remember me");
    EXPECT_EQ(textAt(history[0], "name"), "Alpha");

    const JsonNode charlieLogin = charlie.connect();
    // The same request seen from the other end: pendingOut for alpha is pendingIn for charlie.
    EXPECT_EQ(textAt(listAt(charlieLogin, "friends")[0], "status"), "pendingIn");
}

} // namespace
} // namespace server::testing
