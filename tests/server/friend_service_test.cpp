/*
 * Runs a server in each test, talks to its friend service over real connections, and checks the
 * messages that come back for friends, chat, parties, matchmaking, refused input and crowding. A
 * Player pairs a game client, whose login yields the session token and user id, with a line
 * connection that authenticates with that token. Messages are read strictly in arrival order, so a
 * test has to consume what a player was sent, wanted or not, before it can expect a later message
 * on that connection. The befriend and party helpers read the news they cause for the two players
 * they take, so that steps can follow one another.
 */
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "platform/relay/client/relay_client.h"
#include "platform/relay/client/udp_pinger.h"
#include "server/content/game_content.h"
#include "server/friends/friend_store.h"
#include "server/friends/line_client.h"
#include "server_fixture.h"
#include "sim/values/byte_tools.h"
#include "sim/values/qguid.h"
#include "support/log_capture.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

// Long enough for a slow sanitized build; a passing test never waits it out.
constexpr auto patience = 20s;
// The boundary of what the service reads as one line: in the hostile-line test, maxLine - 1 bytes
// and a newline are still answered, while maxLine bytes and a newline end the connection.
constexpr std::size_t maxLine = 262'144;
// Goes both into the server's required version and into each player's authentication. The two must
// agree, as a login with another version is answered with "version-mismatch" and closed.
constexpr std::string_view version = "1.0";

LocalServerOptions friendOptions() {
    LocalServerOptions options = quiet();
    options.requiredVersion = std::string(version);
    // The matchmaking test depends on this number: it reads 300 back as the eta, takes it as the
    // least time before a match against bots, and waits 600 ms, twice as long, to show that a
    // cancelled search gives no match.
    options.matchmaking.botMatchWait = 300ms;
    return options;
}

/// A request id as the client makes them: 22 characters of Base64.
std::string msgId(int n) {
    // The number is padded on the left, so 7 becomes 21 times 'A' and then "7". An int has at most
    // 11 characters, so the subtraction cannot wrap. A negative number would bring in a minus
    // sign, which standard Base64 does not have.
    std::string id = std::to_string(n);
    return std::string(22 - id.size(), 'A') + id;
}

// Gives every outcome of a read a name that can be compared. An error message has no "type" and is
// recognised by its "error" member, a null node stands for a time-out or an ended stream, and the
// names in parentheses make a failed comparison say what came instead.
std::string typeOf(const JsonNode& message) {
    const JsonObject* object = message.asObject();
    const JsonNode* type = object ? object->find("type") : nullptr;
    if (type && type->asText()) return *type->asText();
    if (object && object->find("error")) return "error";
    return message.isNull() ? "(nothing)" : "(other)";
}

/// A logged-in player with a raw line connection to the friend service.
struct Player {
    // Only the game's side is set up here: the nickname and the id exist on the server, but no
    // friend connection is open until connect() or authenticate(). That lets a test have a player
    // who is known but offline. The name member keeps the first nickname, also after a renaming.
    Player(const ServerFixture& fixture, std::string_view nickname)
        : fixture(fixture), game(fixture.client()), name(nickname) {
        game.login();
        EXPECT_EQ(game.action("set-nickname", {{"nickname", std::string(nickname)}}).body, "\"OK\"");
        id = game.userId;
    }

    /// Connects and authenticates; the login message.
    JsonNode connect() {
        // Reads the login message only. Once global chat has been stored, a "global-chat-history"
        // message follows it, which the caller has to read before it expects anything else.
        authenticate();
        return expect("login");
    }
    /// Connects and sends the authentication.
    void authenticate() {
        // The new connection is made before the assignment destroys the old one, so a player who
        // connects again briefly has two. The test of a full service uses this to show that the
        // newer one takes the older one's place.
        line = std::make_unique<LineClient>("localhost", fixture.server->friendPort(), fixture.server->caFile());
        line->send("auth", authentication());
    }
    // Kept apart from authenticate() so that a test can send the same login over a connection of
    // its own, for instance from another address.
    JsonObject authentication() const {
        return {{"sessionToken", game.sessionToken},
                {"status", "online"},
                {"gameVersion", std::string(version)},
                {"clientPlatform", "devel"}};
    }

    // A failed assertion leaves only this function, not the test, which goes on and then fails at
    // its next expected message. The macro needs a function that returns void. A line must have
    // been opened before.
    void send(std::string_view type, JsonObject data = {}) { ASSERT_TRUE(line->send(type, std::move(data))); }
    // Null when nothing came within the patience or when the stream ended; line->ended() tells the
    // two apart.
    JsonNode next() { return line->readMessage(patience); }
    /// The next message, which must be of this type; its "data".
    JsonNode expect(std::string_view type) {
        // The message is used up even when its type is wrong, so one unexpected message makes the
        // following expectations fail as well. The data is returned as a copy because the message
        // itself ends with this function, and it is null when there is none.
        const JsonNode message = next();
        EXPECT_EQ(typeOf(message), type);
        const JsonObject* object = message.asObject();
        const JsonNode* data = object ? object->find("data") : nullptr;
        return data ? *data : JsonNode();
    }
    void expectConfirmation(int n) { EXPECT_EQ(textAt(expect("msg-conf"), "msgId"), msgId(n)); }
    /// Invites `guest` to this player's party, confirmed as request `n`; what the guest is told.
    JsonNode invite(Player& guest, int n) {
        // The confirmation goes to the inviter and the news to the guest, on separate connections,
        // so it does not matter which arrives first. Both must have nothing unread, or the wrong
        // message is taken for these.
        send("invite-to-party", {{"msgId", msgId(n)}, {"userId", guest.id}});
        expectConfirmation(n);
        return guest.expect("invited-to-party");
    }
    /// Accepts the invitation of `inviter`, with these pings.
    void accept(const Player& inviter, JsonNode regions = nullptr) {
        // This request carries no msgId and is not confirmed. Its answer is "you-joined-party" or
        // "join-party-failed", which is left to the caller to read.
        send("accept-party-invitation", {{"from", inviter.id}, {"regions", std::move(regions)}});
    }
    /// Nothing arrives for a while.
    void expectQuiet(std::chrono::milliseconds wait = 200ms) {
        // Shows silence only for the time given, so a caller that rules out a delayed message has
        // to pass more than that delay. An ended stream reads as null too, so this alone does not
        // show that the connection still stands.
        const JsonNode message = line->readMessage(wait);
        EXPECT_TRUE(message.isNull()) << Json::Serialize(message);
    }

    // The fixture has to outlive the player. The port is looked up through it at each connection,
    // so that after a restart connect() reaches the server that runs then.
    const ServerFixture& fixture;
    GameClient game;
    std::string name;
    std::string id;
    // Null until the first connection. Resetting it gives up the connection while the player, its
    // id and its session remain.
    std::unique_ptr<LineClient> line;
};

// The path must name a list. The reference points into the node given, so a list used beyond one
// expression needs its message kept in a variable, as the tests do with the login and history
// messages.
const JsonList& listAt(const JsonNode& node, std::string_view path) { return *at(node, path).asList(); }

/// `guest` joins the party of `leader` on an invitation, as its first guest or a later one.
void joinParty(Player& leader, Player& guest, bool first) {
    // What the leader hears depends on the party: the first guest's acceptance creates it, a later
    // one only adds to it. Members who are already in are told of the newcomer as well, and that
    // message is not read here; the caller has to do it.
    leader.invite(guest, 3);
    guest.accept(leader);
    guest.expect("you-joined-party");
    leader.expect(first ? "party-created-from-your-invite" : "user-joined-party");
}

// Both players must be connected with nothing unread. Request 1 is confirmed to its sender before
// the other side accepts it with request 2, and both are told of the friendship. Afterwards
// neither has a message waiting from these steps.
void befriend(Player& a, Player& b) {
    a.send("send-friend-req", {{"msgId", msgId(1)}, {"to", b.id}});
    a.expectConfirmation(1);
    b.expect("req-incoming");
    b.send("accept-friend-req", {{"msgId", msgId(2)}, {"from", a.id}});
    b.expectConfirmation(2);
    b.expect("friendship-established");
    a.expect("friendship-established");
}

TEST(FriendService, LoginReplyAnnouncesItsPortAndTheRelayAnswersPings) {
    ServerFixture fixture(friendOptions());
    GameClient client = fixture.client();
    // The game's login reply is how a client learns where the friend service listens, so the
    // announced port must be the one really bound.
    EXPECT_EQ(integerAt(client.login(), "friendServiceConfig.port"), fixture.server->friendPort());
    ASSERT_GT(fixture.server->relayPort(), 0);

    // The region answers pings where it takes connections, and lists itself to a name-server client.
    corvex::UdpPinger pinger;
    pinger.startPing({"127.0.0.1", std::uint16_t(fixture.server->relayPort())});
    // One deadline covers the ping, the connection and the list of regions together, so the three
    // waits cannot add up to three times the patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!pinger.done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(pinger.successful());

    // The relay's own port is given as the name server, so that one address both lists the region
    // and answers the pings.
    corvex::RelayClient relay({.nameServer = {"127.0.0.1", std::uint16_t(fixture.server->relayPort())}, .appId = "t"});
    ASSERT_TRUE(relay.connectToNameServer());
    while (relay.state() != corvex::ClientState::ConnectedToNameServer && std::chrono::steady_clock::now() < deadline) {
        // The relay client is serviced by hand between the checks, with a short sleep so that the
        // loop does not spin.
        relay.service();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(relay.requestRegions());
    while (!relay.availableRegions() && std::chrono::steady_clock::now() < deadline) {
        relay.service();
        std::this_thread::sleep_for(1ms);
    }
    // The loop may also have ended at the deadline, so the presence of the list is asserted before
    // its contents are taken.
    ASSERT_TRUE(relay.availableRegions());
    ASSERT_EQ(relay.availableRegions().get().size(), 1u);
    EXPECT_EQ(relay.availableRegions().get()[0].code, corvex::CloudRegionCode::eu);
}

TEST(FriendService, TwoPlayersFindBefriendSeeStatusAndChat) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    // The exact text shows that a new player has no friends and no party. No history message
    // follows either, since nobody has chatted yet, which is why the search below can expect its
    // answer next.
    EXPECT_EQ(Json::Serialize(alpha.connect()), R"({"friends":[],"maybeParty":null})");
    bravo.connect();

    // A lower-case prefix finds "Bravo", so the search does not depend on case.
    alpha.send("find-friend", {{"nameStartsWith", "br"}});
    const JsonNode found = alpha.expect("find-friend");
    ASSERT_EQ(listAt(found, "users").size(), 1u);
    EXPECT_EQ(textAt(listAt(found, "users")[0], "id"), bravo.id);
    EXPECT_EQ(textAt(listAt(found, "users")[0], "name"), "Bravo");
    // A prefix is taken as it is: the database's pattern characters in it stand for themselves.
    for (const char* prefix : {"%", "_ravo", "Br%", "\\"}) {
        // If "_" stood for any one character, "_ravo" would find Bravo, and "%" would find every
        // name. An empty result for each shows that they are compared as plain characters.
        alpha.send("find-friend", {{"nameStartsWith", prefix}});
        EXPECT_TRUE(listAt(alpha.expect("find-friend"), "users").empty()) << prefix;
    }

    alpha.send("send-friend-req", {{"msgId", msgId(1)}, {"to", bravo.id}});
    alpha.expectConfirmation(1);
    const JsonNode request = bravo.expect("req-incoming");
    EXPECT_EQ(textAt(request, "friend.id"), alpha.id);
    EXPECT_EQ(textAt(request, "friend.name"), "Alpha");
    EXPECT_TRUE(at(request, "friend.character").asText());

    bravo.send("accept-friend-req", {{"msgId", msgId(2)}, {"from", alpha.id}});
    bravo.expectConfirmation(2);
    // The entry has two levels: its inner "friend" holds the person's id and name, and the status
    // stands beside that. The same shape is used in the friends list of the login message.
    const JsonNode toBravo = bravo.expect("friendship-established");
    EXPECT_EQ(textAt(toBravo, "friend.friend.id"), alpha.id);
    EXPECT_EQ(textAt(toBravo, "friend.status"), "online");
    EXPECT_EQ(textAt(alpha.expect("friendship-established"), "friend.friend.id"), bravo.id);

    // In a match, then the global chat, then gone.
    alpha.send("update-status", {{"status", JsonList{600u, 120000}}});
    // A status may be a text or a list. The service passes it on to friends as it was given, which
    // the exact serialised form checks.
    const JsonNode inMatch = bravo.expect("status-update");
    EXPECT_EQ(textAt(inMatch, "userId"), alpha.id);
    EXPECT_EQ(Json::Serialize(at(inMatch, "status")), "[600,120000]");

    alpha.send("chat-msg", {{"text", "hello <b>all</b>"}, {"chat", 0}});
    // Chat 0 is the global chat, and its sender gets the line back as everyone else does. The
    // markup in the text arrives unchanged, so nothing on the way escapes or strips it.
    for (Player* player : {&alpha, &bravo}) {
        const JsonNode chat = player->expect("chat-msg");
        EXPECT_EQ(textAt(chat, "name"), "Alpha");
        EXPECT_EQ(textAt(chat, "text"), "hello <b>all</b>");
        EXPECT_EQ(integerAt(chat, "chat"), 0);
        EXPECT_GT(integerAt(chat, "on"), 0);
    }

    bravo.line->cut();
    const JsonNode offline = alpha.expect("status-update");
    EXPECT_EQ(textAt(offline, "userId"), bravo.id);
    EXPECT_EQ(textAt(offline, "status"), "offline");

    // Unfriending reaches the other side.
    bravo.connect();
    // These two reads clear what the reconnection causes. Bravo now gets a history, since Alpha
    // has chatted, and Alpha hears that Bravo is back. Left unread, they would be taken for the
    // confirmation and the "unfriended" message below.
    bravo.expect("global-chat-history");
    alpha.expect("status-update");
    // The player who unfriends gets only the confirmation; the "unfriended" message goes to the
    // other side.
    alpha.send("unfriend", {{"msgId", msgId(3)}, {"id", bravo.id}});
    alpha.expectConfirmation(3);
    EXPECT_EQ(textAt(bravo.expect("unfriended"), "userId"), alpha.id);
}

TEST(FriendService, AnswersEachRequestOfAPlayerOutsideAParty) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    const JsonObject regions{{"eu", 40}};
    const JsonNode teamModes = JsonObject{{"type", "team"}, {"modes", JsonList{"payload", "conquest"}}};
    // The answers are the complete list of what comes back, in order, and an empty list means that
    // the request is taken in silence. The cases run in sequence on one connection, so what one
    // leaves behind is there for the next: the friend request is withdrawn by "unfriend", and the
    // acceptance after it is confirmed although no request is waiting.
    const struct {
        const char* type;
        JsonObject data;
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
            const JsonNode message = alpha.next();
            ASSERT_EQ(typeOf(message), answer);
            // A confirmation names the request it answers.
            if (const JsonNode* id = at(message, "data").asObject()->find("msgId")) {
                EXPECT_EQ(*id, *data.find("msgId"));
            }
        }
        // Catches an answer too many, which would otherwise be blamed on the next case. The wait
        // is short because it is paid for each of the 18 cases, about 0.9 s in total.
        alpha.expectQuiet(50ms);
    }

    // Two searches in a row are answered in order; a ping between them changes nothing.
    alpha.send("find-friend", {{"nameStartsWith", "Brav"}});
    ASSERT_TRUE(alpha.line->sendLine(""));
    alpha.send("find-friend", {{"nameStartsWith", "Zed"}});
    // The searches are chosen to differ in their counts, one hit for "Brav" and none for "Zed", so
    // answers in the wrong order would show.
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 1u);
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 0u);
}

TEST(FriendService, PartyInvitationsReadinessAndPartyChat) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);

    // The guest is told who invites, not who is invited. After the refusal the inviter in turn
    // hears who declined, and a new invitation is possible.
    EXPECT_EQ(textAt(alpha.invite(bravo, 3), "userId"), alpha.id);
    bravo.send("decline-party-invitation", {{"from", alpha.id}});
    EXPECT_EQ(textAt(alpha.expect("party-invitation-declined"), "userId"), bravo.id);

    alpha.invite(bravo, 4);
    bravo.accept(alpha, JsonObject{{"eu", 30}});
    const JsonNode joined = bravo.expect("you-joined-party");
    EXPECT_EQ(textAt(joined, "invitationFrom"), alpha.id);
    EXPECT_EQ(textAt(joined, "partyId").size(), 22u);
    const JsonList& users = listAt(joined, "state.users");
    // The inviter comes first in the list and the guest second. The checks below by index rely on
    // that order, as does the reset of both to "notReady" after the match.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(textAt(users[0], "userId"), alpha.id);
    EXPECT_EQ(textAt(users[1], "name"), "Bravo");
    EXPECT_EQ(textAt(users[1], "lobbyState"), "notReady");
    EXPECT_FALSE(at(joined, "state.openParty").asBool().get());
    EXPECT_FALSE(at(joined, "state.matchmakingSettings.pvpMode").asBool().get());
    const JsonNode created = alpha.expect("party-created-from-your-invite");
    EXPECT_EQ(textAt(created, "invitedUser"), bravo.id);
    // Inviter and guest get different messages about the same event, and the shared party id ties
    // them together.
    EXPECT_EQ(textAt(created, "partyId"), textAt(joined, "partyId"));

    bravo.send("chat-msg", {{"text", "party line"}, {"chat", 1}});
    // Chat 1 is the party's chat. As with the global one, the sender gets its own line back, so
    // both have to read it.
    for (Player* player : {&alpha, &bravo}) EXPECT_EQ(textAt(player->expect("chat-msg"), "text"), "party line");

    alpha.send("set-game-modes",
               {{"msgId", msgId(5)}, {"gameModes", JsonObject{{"type", "team"}, {"modes", JsonList{"payload"}}}}});
    alpha.expectConfirmation(5);
    for (Player* player : {&alpha, &bravo})
        EXPECT_EQ(Json::Serialize(player->expect("game-modes-set")),
                  R"({"gameModes":{"type":"team","modes":["payload"]}})");
    alpha.send("set-open-party", {{"msgId", msgId(6)}, {"openParty", true}});
    alpha.expectConfirmation(6);
    // Unlike the game modes, which are sent to the one who set them too, this change is announced
    // to the other members only. Alpha gets just its confirmation, and its next message is the one
    // for request 7.
    EXPECT_TRUE(at(bravo.expect("open-party-set"), "openParty").asBool().get());

    // Ready both: the party is queued, and alone it plays online with bots after the wait.
    alpha.send("set-ready", {{"msgId", msgId(7)}, {"regions", JsonObject{{"eu", 20}}}});
    alpha.expectConfirmation(7);
    // Readiness is told to the other members and not to the player who changed it, so each side
    // reads one such message. The party is queued only after the second one is ready.
    const JsonNode ready = bravo.expect("lobby-status-changed");
    EXPECT_EQ(textAt(ready, "userId"), alpha.id);
    EXPECT_EQ(textAt(ready, "status"), "ready");
    bravo.send("set-ready", {{"msgId", msgId(8)}, {"regions", JsonObject{{"eu", 20}}}});
    bravo.expectConfirmation(8);
    alpha.expect("lobby-status-changed");
    std::string room;
    for (Player* player : {&alpha, &bravo}) {
        player->expect("matchmaking-started");
        const JsonNode matched = player->expect("matchmaking-matched");
        EXPECT_EQ(textAt(matched, "response.sessionMode.type"), "online");
        EXPECT_EQ(textAt(matched, "response.gameModeWithTeams.gameMode"), "payload");
        // The first player's room is remembered and the second one's is compared with it; for the
        // first the comparison below is trivially true.
        if (room.empty()) room = textAt(matched, "response.sessionMode.roomId");
        EXPECT_EQ(textAt(matched, "response.sessionMode.roomId"), room);
        // The party keeps to one team.
        EXPECT_EQ(at(matched, "response.gameModeWithTeams.teamA.users").asObject()->size() +
                      at(matched, "response.gameModeWithTeams.teamB.users").asObject()->size(),
                  2u);
    }

    // Back to not ready once the match is made.
    for (Player* player : {&alpha, &bravo}) {
        // This reset is sent to everyone for every member, the player itself included, in the
        // order of the party. That makes two messages for each of the two players, and both must
        // be read before the next step.
        for (const std::string& id : {alpha.id, bravo.id}) {
            const JsonNode reset = player->expect("lobby-status-changed");
            EXPECT_EQ(textAt(reset, "userId"), id);
            EXPECT_EQ(textAt(reset, "status"), "notReady");
        }
    }
    bravo.send("leave-party", {{"msgId", msgId(9)}});
    bravo.expectConfirmation(9);
    // A party of two does not outlive one of them leaving. The one who stays is told that it is
    // dismantled instead of that a member left.
    alpha.expect("party-dismantled");

    // An invitation from a player who has gone since.
    alpha.invite(bravo, 10);
    alpha.line->cut();
    // Waiting for this message makes sure that the service has noticed the lost connection. An
    // acceptance sent earlier could still find Alpha online and succeed.
    EXPECT_EQ(textAt(bravo.expect("status-update"), "status"), "offline");
    bravo.accept(alpha);
    const JsonNode failed = bravo.expect("join-party-failed");
    EXPECT_EQ(textAt(failed, "invitationFrom"), alpha.id);
    EXPECT_EQ(textAt(failed, "reason"), "inviter-offline");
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
        // All four invitations are out before anyone accepts, so Echo holds one as good as the
        // others and only the size of the party can be the reason for its refusal.
        alpha.invite(*guest, 3);
    }
    for (Player* guest : {&bravo, &charlie, &delta}) {
        guest->accept(alpha);
        guest->expect("you-joined-party");
        // Members who joined earlier are told of later ones too. Bravo and Charlie have such
        // messages unread, which does no harm as neither is read from again in this test.
        alpha.expect(guest == &bravo ? "party-created-from-your-invite" : "user-joined-party");
    }
    echo.accept(alpha);
    const JsonNode refused = echo.expect("join-party-failed");
    EXPECT_EQ(textAt(refused, "invitationFrom"), alpha.id);
    EXPECT_EQ(textAt(refused, "reason"), "party-full");
    alpha.expectQuiet();

    // Once one has left, the fifth is let in on a new invitation, as the fourth.
    delta.send("leave-party", {{"msgId", msgId(4)}});
    // Delta joined last and so has no news of later members waiting, which is why the confirmation
    // can be expected as its very next message.
    delta.expectConfirmation(4);
    // Once Alpha has heard this, the place is free, so the new invitation and its acceptance
    // cannot meet a party that is still full. Alpha and two guests remain, and Echo makes four
    // again.
    alpha.expect("user-left-party");
    alpha.invite(echo, 5);
    echo.accept(alpha);
    EXPECT_EQ(listAt(echo.expect("you-joined-party"), "state.users").size(), 4u);
}

TEST(FriendService, ProfileChangesReachFriendsAndPartyOnce) {
    // Declared before the fixture so that it is destroyed after it: the server's content folder
    // lasts as long as the server.
    DataDir content;
    // A renaming costs hard currency; the promo code gives Floe and a hat of hers.
    ServerFixture fixture(servedContent(friendOptions(), content.path(), {{"hardCurrency: 25", "hardCurrency: 100"}}));
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    // The code is claimed over the game's connection before any friend connection is open. It
    // gives Bravo the character and the hat that are selected further down.
    ASSERT_EQ(textAt(bravo.game.action("claim-promo-code", {{"code", "DRESSUP"}}).json(), "type"),
              "character-with-skin");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);

    ASSERT_EQ(bravo.game.action("set-nickname", {{"nickname", "Bravissimo"}}).body, "\"OK\"");
    const JsonNode nick = alpha.expect("nick-changed");
    EXPECT_EQ(textAt(nick, "userId"), bravo.id);
    EXPECT_EQ(textAt(nick, "nick"), "Bravissimo");
    // Outside a party the renamed player is not told of its own change; only the friend is. Within
    // a party this differs, as the next steps show.
    bravo.expectQuiet(50ms);

    joinParty(alpha, bravo, true);

    // A friend in the party hears it once, and the player itself too, for its own party entry.
    const std::string floe = assetGuid("characters/floe");
    ASSERT_EQ(bravo.game.action("select-character", {{"id", floe}}).body, "\"OK\"");
    for (Player* player : {&alpha, &bravo}) {
        const JsonNode changed = player->expect("character-changed");
        EXPECT_EQ(textAt(changed, "userId"), bravo.id);
        EXPECT_EQ(textAt(changed, "character"), floe);
        // The weapon is named by a GUID in its usual text form of 36 characters.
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
            // With the first hat nothing is taken off, so the member is null. With the second it
            // is the first hat's id. Both sides are compared in serialised form so that one check
            // covers null and text alike.
            EXPECT_EQ(Json::Serialize(at(part, "deactivated")),
                      hat == hats[0] ? "null" : Json::Serialize(JsonNode(hats[0])));
        }
    }
    // Chat lines carry the new name.
    bravo.send("chat-msg", {{"text", "renamed"}, {"chat", 1}});
    EXPECT_EQ(textAt(alpha.expect("chat-msg"), "name"), "Bravissimo");
}

TEST(FriendService, TwoSearchersMakeAnOpenParty) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    // Alpha's search is confirmed before Bravo's is sent, so the order is fixed: the party is made
    // for Alpha and Bravo is the one who joins. Here the confirmation is "msg-conf-s", which also
    // says whether the search was accepted.
    for (Player* player : {&alpha, &bravo}) {
        player->send("search-open-party", {{"msgId", msgId(1)}, {"regions", JsonObject{{"eu", 10}}}});
        EXPECT_TRUE(at(player->expect("msg-conf-s"), "success").asBool().get());
    }
    const JsonNode leader = alpha.expect("you-joined-party");
    // Nobody invited anyone, so the inviter is null and the later join is marked as not coming
    // from Alpha's invitation. Alpha gets two messages, one for being in the party and one for
    // Bravo's entry, while Bravo gets a single one that already lists both.
    EXPECT_TRUE(at(leader, "invitationFrom").isNull());
    EXPECT_TRUE(at(leader, "state.openParty").asBool().get());
    EXPECT_FALSE(at(alpha.expect("user-joined-party"), "fromYourInvitation").asBool().get());
    EXPECT_EQ(listAt(bravo.expect("you-joined-party"), "state.users").size(), 2u);
    // In a party, a search is refused.
    bravo.send("search-open-party", {{"msgId", msgId(2)}, {"regions", JsonObject{{"eu", 10}}}});
    EXPECT_FALSE(at(bravo.expect("msg-conf-s"), "success").asBool().get());
}

TEST(FriendService, FriendsRequestsAndChatHistoryOutliveARestart) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);
    // Charlie is known to the server but not connected, so the request has to be stored. It must
    // show up later from both ends.
    alpha.send("send-friend-req", {{"msgId", msgId(5)}, {"to", charlie.id}});
    alpha.expectConfirmation(5);
    alpha.send("chat-msg", {{"text", "remember me"}, {"chat", 0}});
    // Reading its own line back shows that the service has taken it before the restart begins.
    alpha.expect("chat-msg");
    alpha.line.reset();
    bravo.line.reset();

    fixture.restart();
    // The player does not log in to the game again: the session token from before the restart is
    // sent, so sessions have to survive it as well.
    const JsonNode login = alpha.connect();
    const JsonList& friends = listAt(login, "friends");
    // The list holds the friend and the open request together, and the status tells them apart:
    // Bravo is "offline", Charlie is "pendingOut". The same request appears as "pendingIn" when
    // Charlie logs in.
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(textAt(friends[0], "friend.id"), bravo.id);
    EXPECT_EQ(textAt(friends[0], "friend.name"), "Bravo");
    EXPECT_EQ(textAt(friends[0], "status"), "offline");
    EXPECT_EQ(textAt(friends[1], "friend.id"), charlie.id);
    EXPECT_EQ(textAt(friends[1], "status"), "pendingOut");
    const JsonNode historyMessage = alpha.expect("global-chat-history");
    const JsonList& history = listAt(historyMessage, "msgs");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(textAt(history[0], "text"), "remember me");
    EXPECT_EQ(textAt(history[0], "name"), "Alpha");

    const JsonNode charlieLogin = charlie.connect();
    EXPECT_EQ(textAt(listAt(charlieLogin, "friends")[0], "status"), "pendingIn");
}

TEST(FriendService, OnePlayersGlobalChatFloodIsCutToItsRate) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += Json::Serialize(JsonObject{
                     {"type", "chat-msg"}, {"data", JsonObject{{"text", "flood " + std::to_string(i)}, {"chat", 0}}}}) +
                 "\n";
    // The thirty lines go out in one piece so that they arrive practically together. Sent one by
    // one they could spread over more than a second, and more than ten would be let through.
    ASSERT_TRUE(alpha.line->sendRaw(lines));
    // The burst of ten goes to everyone, in order; the rest is dropped, and the connection stays.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "flood " + std::to_string(i));
    bravo.expectQuiet();
    // A second later one more may go.
    std::this_thread::sleep_for(1100ms);
    // The pause of 1.1 s is a little over the second in which one more line is allowed.
    alpha.send("chat-msg", {{"text", "later"}, {"chat", 0}});
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "later");
    // The stored history kept only what went out.
    Player charlie(fixture, "Charlie");
    charlie.connect();
    // Ten lines of the burst and the later one make eleven. The twenty that were dropped were not
    // stored either.
    EXPECT_EQ(listAt(charlie.expect("global-chat-history"), "msgs").size(), 11u);
}

TEST(FriendService, ChatKeepsToTheChatInputsLimitAndNoHistoryStopsALogin) {
    LocalServerOptions options = friendOptions();
    // Fifty lines below come at once.
    options.chatLinesPerSecond = 0;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    // The game's chat input takes 120 characters; each of these is two bytes.
    std::string longest;
    // The text is 120 characters but 240 bytes, so its acceptance shows that the limit counts
    // characters.
    for (int i = 0; i < 120; ++i) longest += "\u00e9";
    alpha.send("chat-msg", {{"text", longest}, {"chat", 0}});
    EXPECT_EQ(textAt(alpha.expect("chat-msg"), "text"), longest);
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), longest);
    for (const int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        // One character more makes 121, which is answered with an error and the end of the
        // connection. The party channel is refused alike, even though Bravo is in no party.
        bravo.send("chat-msg", {{"text", longest + "!"}, {"chat", channel}});
        EXPECT_EQ(typeOf(bravo.next()), "error");
        EXPECT_FALSE(bravo.line->readLine(patience));
        alpha.expectQuiet();
        // The refusal closed the connection, so the next channel needs a new one. The history with
        // the one accepted line comes with it and has to be read.
        bravo.connect();
        bravo.expect("global-chat-history");
    }

    // Lines that a server without the limit stored, newest of all: they are never sent, and the logins go on.
    alpha.line.reset();
    bravo.line.reset();
    const std::filesystem::path file = fixture.server->databaseFile();
    // The lines are written straight into the store, past the length check that the service makes
    // on a chat message. Seventeen lines of 260,000 bytes come to about 4.4 MB.
    fixture.restart([&] {
        Database database(file);
        FriendStore store(database);
        for (int i = 0; i < 17; ++i) store.addChatLine({1, alpha.id, "Alpha", std::string(260'000, 'x')}, 1000);
    });
    for (Player* player : {&alpha, &bravo, &charlie}) {
        SCOPED_TRACE(player->name);
        player->connect();
        const JsonNode message = player->expect("global-chat-history");
        const JsonList& history = listAt(message, "msgs");
        // What remains is the one accepted line from the start. The seventeen stored later are
        // skipped without pushing it out, and the two refused ones were not stored.
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(textAt(history[0], "text"), longest);
    }

    // Fifty of the longest lines in characters that escape to twelve bytes each outgrow the history's bytes: the
    // newest that fit are sent, in order.
    std::string wide;
    for (int i = 0; i < 117; ++i) wide += "\U0001F600";
    const auto numbered = [](std::size_t i) { return (i < 10 ? "0" : "") + std::to_string(i) + " "; };
    for (std::size_t i = 0; i < 50; ++i) {
        alpha.send("chat-msg", {{"text", numbered(i) + wide}, {"chat", 0}});
        alpha.expect("chat-msg");
    }
    // Reads raw lines instead of parsed messages because the length on the wire is what is to be
    // measured. The loop passes over other messages and also ends when no line comes.
    const auto historyLine = [&] {
        charlie.connect();
        for (;;) {
            const Option<std::string> text = charlie.line->readLine(patience);
            if (!text || text.unsafeGet().find("global-chat-history") != std::string::npos) return text;
        }
    }();
    ASSERT_TRUE(historyLine);
    EXPECT_LE(historyLine.unsafeGet().size(), 64u << 10);
    const JsonNode message = Json::Deserialize(historyLine.unsafeGet());
    const JsonList& history = listAt(at(message, "data"), "msgs");
    // With about 1,400 bytes a line, somewhat over forty fit. The lower bound shows that the space
    // is really used, the upper one that something was left out.
    ASSERT_GT(history.size(), 30u);
    ASSERT_LT(history.size(), 50u);
    // The lines kept must be the last ones without a gap: if 45 of the 50 fitted, the first would
    // be number 50 - 45 + 0 = 5, written "05 ", and the last number 49.
    for (std::size_t i = 0; i < history.size(); ++i)
        EXPECT_TRUE(textAt(history[i], "text").starts_with(numbered(50 - history.size() + i)));
}

TEST(FriendService, HostileLinesNeverStopTheService) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha");
    const std::string search = R"({"type":"find-friend","data":{"nameStartsWith":"A"}})";
    // The spaces go in before the closing brace, so the result has exactly the number of bytes
    // asked for. That number must not be below the length of the search itself.
    const auto padded = [&](std::size_t bytes) {
        // Spaces inside the object keep it valid JSON of the wanted length.
        return search.substr(0, search.size() - 1) + std::string(bytes - search.size(), ' ') + "}";
    };
    const struct {
        const char* name;
        std::string bytes;
        /// What answers: a find-friend result when the line was read or skipped, an error then the end when not.
        bool kept;
    } cases[] = {
        {"at the limit", padded(maxLine - 1) + "\n", true},
        {"one byte over", padded(maxLine) + "\n", false},
        {"invalid JSON", "{\"type\": nope\n", true},
        {"a list", "[1,2]\n", true},
        {"unknown type",
         R"({"type":"find-enemy","data":{}})"
         "\n",
         false},
        {"data not an object",
         R"({"type":"find-friend","data":[]})"
         "\n",
         false},
        {"data missing",
         R"({"type":"find-friend"})"
         "\n",
         false},
        {"a region named twice",
         R"({"type":"update-regions","data":{"regions":{"eu":20,"EU":30}}})"
         "\n",
         false},
        {"a user id that is none",
         R"({"type":"unfriend","data":{"msgId":"AAAAAAAAAAAAAAAAAAAAAA","id":"x"}})"
         "\n",
         false},
    };
    for (const auto& [name, bytes, kept] : cases) {
        SCOPED_TRACE(name);
        // Every case starts on a new connection, since a refused one ends the old. No history
        // follows the login because no chat is sent before this loop is done.
        alpha.connect();
        ASSERT_TRUE(alpha.line->sendRaw(bytes));
        // After a refusal the service may already have closed the connection, so a failed send
        // counts only where the line should have been kept.
        ASSERT_TRUE(alpha.line->sendLine(search) || !kept);
        if (kept) {
            // The padded line is itself a valid search and gets an answer of its own, before the
            // one for the search sent after it. The other kept lines are skipped and leave just
            // one answer.
            if (bytes.starts_with("{\"type\":\"find-friend\"")) alpha.expect("find-friend");
            alpha.expect("find-friend");
        } else {
            EXPECT_EQ(typeOf(alpha.next()), "error");
            EXPECT_FALSE(alpha.line->readLine(patience));
            // The read above also gives nothing on a time-out, so this check is what shows that
            // the service closed the stream.
            EXPECT_TRUE(alpha.line->ended());
        }
    }

    // Before the authentication, and with a session that is not one.
    for (const std::string& first :
         {search, std::string(R"({"type":"auth","data":{"sessionToken":"00000000-0000-4000-8000-000000000000",)"
                              R"("status":"online","gameVersion":"1.0","clientPlatform":"devel"}})")}) {
        LineClient stranger("localhost", fixture.server->friendPort(), fixture.server->caFile());
        stranger.sendLine(first);
        EXPECT_EQ(typeOf(stranger.readMessage(patience)), "error");
        EXPECT_FALSE(stranger.readLine(patience));
    }

    // Another version is told so.
    LineClient outdated("localhost", fixture.server->friendPort(), fixture.server->caFile());
    // The session token is a valid one, so the version is the only thing that can be refused here.
    // The answer has a type of its own instead of being a plain error, so that a client can tell
    // the cases apart.
    outdated.send("auth", JsonObject{{"sessionToken", alpha.game.sessionToken},
                                     {"status", "online"},
                                     {"gameVersion", "0.9"},
                                     {"clientPlatform", "devel"}});
    EXPECT_EQ(typeOf(outdated.readMessage(patience)), "version-mismatch");
    EXPECT_FALSE(outdated.readLine(patience));

    // A connection cut mid-line leaves the others served.
    Player bravo(fixture, "Bravo");
    bravo.connect();
    // The last case of the loop ended Alpha's connection, so a new one is needed before the final
    // check.
    alpha.connect();
    // The text stops within a member's name and has no newline, so the service holds an unfinished
    // line when the connection goes.
    ASSERT_TRUE(bravo.line->sendRaw(R"({"type":"chat-msg","data":{"te)"));
    bravo.line->cut();
    alpha.send("find-friend", {{"nameStartsWith", "Bravo"}});
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 1u);
}

TEST(FriendService, LogsASkippedLineByItsLengthAndFaultNeverItsText) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha");
    alpha.connect();
    const std::string& secret = alpha.game.sessionToken;
    // Tokens where no quoted name marks them.
    const std::string lines[] = {
        "{sessionToken: " + secret,
        "token=" + secret,
        "[\"" + secret + "\"]",
    };
    // Capturing starts after the login, so the lines counted below come from the bad input alone.
    support::LogCapture log;
    for (const std::string& bad : lines) ASSERT_TRUE(alpha.line->sendLine(bad));
    alpha.send("find-friend", {{"nameStartsWith", "A"}});
    // A connection's lines are handled in order, so this answer shows that the three before it
    // have been read and logged. Without it the log could be examined too early.
    alpha.expect("find-friend");

    std::vector<std::string> skipped;
    for (const LogSeverity severity : {LogSeverity::Info, LogSeverity::Warn, LogSeverity::Error}) {
        for (const std::string& line : log.lines(severity)) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
            if (line.find("skipped a line") != std::string::npos) skipped.push_back(line);
        }
    }
    ASSERT_EQ(skipped.size(), 3u);
    // Each log entry must still help to find the cause: it names the player and the length of the
    // line without its newline, which is compared with the text that was sent.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(skipped[i].find(format("of {0} bytes", lines[i].size())), std::string::npos) << skipped[i];
        EXPECT_NE(skipped[i].find(alpha.id), std::string::npos) << skipped[i];
    }
    // The faults differ on purpose: an object that is broken off, text that starts no JSON value,
    // and valid JSON that is a list where an object is needed.
    EXPECT_NE(skipped[0].find("ends too early"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("no JSON value"), std::string::npos) << skipped[1];
    EXPECT_NE(skipped[2].find("a list"), std::string::npos) << skipped[2];
}

TEST(FriendService, FloodReachesEveryReaderAndCutsOffOneThatDoesNotRead) {
    LocalServerOptions options = friendOptions();
    // This is 524,288 bytes. The dots of the burst alone come to 40,000 * 110 = 4.4 million bytes,
    // more than eight times as much, so a reader who takes nothing must overflow it.
    options.friendQueueBytes = 512 << 10;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    charlie.connect();
    befriend(alpha, bravo);
    befriend(alpha, charlie);
    for (Player* member : {&bravo, &charlie}) joinParty(alpha, *member, member == &bravo);
    // Bravo was already in the party when Charlie joined, so this message is waiting. The end of
    // the test counts Bravo's other messages and would find one too many.
    bravo.expect("user-joined-party");

    // Many more lines in one burst than the queue and the sockets hold; Charlie never reads.
    constexpr int burst = 40'000;
    // The lines go to chat 1. The rate that cuts a player's global chat does not hold there, or
    // only a few would arrive. With up to five digits a text has at most 115 characters, within
    // the limit of 120.
    std::string lines;
    for (int i = 0; i < burst; ++i)
        lines += Json::Serialize(JsonObject{
                     {"type", "chat-msg"},
                     {"data", JsonObject{{"text", std::to_string(i) + std::string(110, '.')}, {"chat", 1}}}}) +
                 "\n";
    // Each reader gets every line in order; other messages may come between them. It pings as the game's client
    // does, so that a slow run never outlasts the service's idle limit.
    const auto readBurst = [&](Player& player, std::vector<JsonNode>& others) {
        auto lastPing = std::chrono::steady_clock::now();
        // The index moves on only with a matching chat line, so other messages in between are put
        // aside without upsetting the count.
        for (int i = 0; i < burst;) {
            if (std::chrono::steady_clock::now() - lastPing >= 1s) {
                player.line->sendLine("");
                lastPing = std::chrono::steady_clock::now();
            }
            const JsonNode message = player.next();
            if (typeOf(message) != "chat-msg") {
                if (message.isNull())
                    return ADD_FAILURE() << "only " << i << " lines came to " << player.name << ": "
                                         << (player.line->ended() ? "the service ended the stream" : "a time-out");
                others.push_back(message);
                continue;
            }
            const JsonNode* text = at(message, "data").asObject()->find("text");
            if (!text || !text->asText() || !text->asText()->starts_with(std::to_string(i) + "."))
                return ADD_FAILURE() << "line " << i << " came as " << Json::Serialize(message).substr(0, 100);
            ++i;
        }
    };
    std::vector<JsonNode> toAlpha, toBravo;
    // Bravo is read on its own thread while Alpha is read here. Read one after the other, the
    // second would leave its messages unread meanwhile and could be cut off just like Charlie.
    std::thread reader([&] { readBurst(bravo, toBravo); });
    ASSERT_TRUE(alpha.line->sendRaw(lines));
    readBurst(alpha, toAlpha);
    reader.join();

    // Charlie's queue overflowed: it was disconnected, left the party, and its friend saw it go. That may have
    // happened at any point of the burst, so each reader waits for what it is still missing.
    const std::string left = "user-left-party {\"name\":\"Charlie\"";
    // Both texts are written the way seen() renders a message: the type, a space, and the
    // serialised data, so the members have to stand in the order the service sends. The one for
    // the party leaves its end open because further members may follow the name.
    const std::string offline =
        "status-update " + Json::Serialize(JsonObject{{"userId", charlie.id}, {"status", "offline"}});
    const auto seen = [](const std::vector<JsonNode>& messages, const std::string& start) {
        return std::ranges::any_of(messages, [&](const JsonNode& message) {
            return (typeOf(message) + " " + Json::Serialize(at(message, "data"))).starts_with(start);
        });
    };
    const auto awaitSeen = [&](Player& player, std::vector<JsonNode>& messages, const std::string& start) {
        // Looks first at what the burst already brought and then reads on, keeping what it reads.
        // The two messages Alpha needs may therefore come in either order.
        while (!seen(messages, start)) {
            JsonNode message = player.next();
            if (message.isNull()) return ADD_FAILURE() << player.name << " never got " << start;
            messages.push_back(std::move(message));
        }
    };
    awaitSeen(alpha, toAlpha, left);
    awaitSeen(alpha, toAlpha, offline);
    awaitSeen(bravo, toBravo, "user-left-party");
    // Bravo and Charlie share the party but are not friends, so Bravo hears of the departure once
    // and gets no status change.
    ASSERT_EQ(toBravo.size(), 1u);
    EXPECT_TRUE(seen(toBravo, left));
}

/// A login held up by waiting connections waited for their handshake deadline of 10 s, or never came; a busy machine
/// under the sanitizers takes a few seconds for one that is not.
constexpr auto heldUp = 6s;

/// A new player, Charlie, logs in, gets the chat's history and finds Alpha, each without being held up.
void expectCharlieServedAtOnce(const ServerFixture& fixture) {
    // The time includes the game login and the nickname as well as the friend service. The caller
    // must have let exactly one global chat line be sent before, and Alpha must exist, since both
    // are checked here.
    const auto start = std::chrono::steady_clock::now();
    Player charlie(fixture, "Charlie");
    charlie.connect();
    EXPECT_EQ(listAt(charlie.expect("global-chat-history"), "msgs").size(), 1u);
    charlie.send("find-friend", {{"nameStartsWith", "Alpha"}});
    EXPECT_EQ(listAt(charlie.expect("find-friend"), "users").size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, heldUp);
}

std::size_t threadsOfThisProcess() {
    // Linux lists one directory for each thread of the process here. The server under test runs in
    // this same process, so its threads are part of the count.
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

TEST(FriendService, ConnectionsShareItsThreadsAndSilentOnesFromOneAddressLeaveRoom) {
    ServerFixture fixture(friendOptions());
    const int port = fixture.server->friendPort();
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);

    // Open connections, their handshake done, cost the service no thread each.
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::vector<std::unique_ptr<LineClient>> idle;
    for (int i = 0; i < 64; ++i)
        idle.push_back(std::make_unique<LineClient>("localhost", port, fixture.server->caFile()));
    alpha.send("chat-msg", {{"text", "still here"}, {"chat", 0}});
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "still here");
    // A thread for each connection would add 64. The margin of two leaves room for threads that
    // come and go for other reasons.
    EXPECT_LE(threadsOfThisProcess(), threadsBefore + 2);
    idle.clear();

    // More connections than the service has places, all from one address that never starts its handshake, take
    // only that address's share: a player from elsewhere still logs in, at once.
    std::vector<int> silent;
    for (int i = 0; i < 1'030; ++i) silent.push_back(openSilentConnection(port, "127.0.0.2"));
    ASSERT_EQ(std::ranges::count(silent, -1), 0);
    expectCharlieServedAtOnce(fixture);
    // These are bare descriptors that nothing owns, so they are closed by hand.
    for (const int socket : silent) ::close(socket);
}

TEST(FriendService, ConnectionsThatNeverLogInGiveWayToPlayersAndEndAtTheLoginDeadline) {
    {
        LocalServerOptions options = friendOptions();
        // Far longer than the test runs, so that in this block a connection can be closed only to
        // make room and not for being late with its login.
        options.friendLoginSeconds = 600;
        options.friendPlaces = 1'024;
        ServerFixture fixture(options);
        const int port = fixture.server->friendPort();
        Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
        alpha.connect();
        bravo.connect();
        befriend(alpha, bravo);

        // Every place taken by connections that finish their handshake and never log in, from addresses that each
        // keep within their share: the oldest of them made room for the last ones, never a player.
        std::vector<std::unique_ptr<RawTls>> idle;
        for (int i = 0; i < 1'024; ++i) {
            const std::string from = "127.0.1." + std::to_string(1 + i / 200);
            idle.push_back(std::make_unique<RawTls>(port, fixture.server->caFile(), from.c_str()));
            ASSERT_TRUE(idle.back()->connected()) << i;
        }
        // The first connection must have been closed and the latest must still be open, which
        // shows that the oldest gives way. The chat after it shows that the two players, older
        // than all of these, were passed over.
        EXPECT_TRUE(idle.front()->closedWithin(2000));
        EXPECT_FALSE(idle.back()->closedWithin(100));
        alpha.send("chat-msg", {{"text", "still here"}, {"chat", 0}});
        EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "still here");

        // A new player takes the place of one of them, at once.
        expectCharlieServedAtOnce(fixture);
        EXPECT_FALSE(idle.back()->closedWithin(100));
    }

    // A connection that does not log in within the deadline is closed; a player who logged in and then says
    // nothing stays.
    LocalServerOptions options = friendOptions();
    options.friendLoginSeconds = 1;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    befriend(alpha, bravo);
    RawTls silent(fixture.server->friendPort(), fixture.server->caFile());
    ASSERT_TRUE(silent.connected());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.closedWithin(5000));
    // The clock starts only after the handshake, when part of the login time may already have gone
    // by. The bound is therefore a little below the full second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    // Both players connected before the silent connection did, so they are past the same deadline
    // by now and are still served.
    alpha.send("chat-msg", {{"text", "still here"}, {"chat", 0}});
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "still here");
}

TEST(FriendService, AFullServiceOrAddressTellsTheLoginSoAndTakesItOnceThereIsRoom) {
    // Uses authenticate() because connect() would expect a login message. The refusal must be this
    // exact error, followed by the end of the stream and not by a mere time-out.
    const auto expectFull = [](Player& player) {
        player.authenticate();
        EXPECT_EQ(Json::Serialize(player.next()), R"({"error":"full"})");
        EXPECT_TRUE(player.next().isNull());
        EXPECT_TRUE(player.line->ended());
    };
    {
        LocalServerOptions options = friendOptions();
        // Only players who are logged in count here: Alpha and Bravo fill both places, and
        // Charlie's connection is accepted just to be told so.
        options.friendCapacity = 2;
        ServerFixture fixture(options);
        Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
        alpha.connect();
        bravo.connect();
        expectFull(charlie);
        // A player's newer connection takes the place of its older one, full or not.
        bravo.connect();
        alpha.line->cut();
        const auto until = std::chrono::steady_clock::now() + patience;
        // The service needs a moment to notice that Alpha is gone, so Charlie may be refused a few
        // more times. Each attempt is a new connection, as a refusal ends the last one.
        do {
            charlie.authenticate();
        } while (typeOf(charlie.next()) != "login" && std::chrono::steady_clock::now() < until);
        // A refused attempt ends its stream, so a line that is still open confirms that the loop
        // stopped at a login and not at its deadline.
        EXPECT_TRUE(charlie.line && !charlie.line->ended());
    }

    // One address's logins beyond its share are refused alike; another address still logs in.
    LocalServerOptions options = friendOptions();
    options.friendCapacityPerAddress = 1;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    expectFull(bravo);
    RawTls elsewhere(fixture.server->friendPort(), fixture.server->caFile(), "127.0.0.2");
    // The very login data that was just refused for Bravo is sent from another address, so its
    // success can only come from the address.
    ASSERT_TRUE(elsewhere.send(Json::Serialize(JsonObject{{"type", "auth"}, {"data", bravo.authentication()}}) + "\n"));
    EXPECT_NE(elsewhere.receiveReply(1000).find(R"({"type":"login")"), std::string::npos);
}

/// Every technology value set in a matched reply, with the SHA-256 of each user's nonce.
void checkMatched(const JsonNode& response, const std::string& ownId) {
    // A mode with two sides names them teamA and teamB, any other has a single "team". Both are
    // brought into one list so that the checks below need not tell them apart.
    std::vector<const JsonNode*> teams;
    const JsonNode& modes = at(response, "gameModeWithTeams");
    if (textAt(modes, "type") == "teamBased") {
        teams = {&at(modes, "teamA"), &at(modes, "teamB")};
    } else {
        teams = {&at(modes, "team")};
    }
    const auto checkValues = [](const JsonNode& values) {
        EXPECT_EQ(values.asObject()->size(), 65u);
        // Allows text, a truth value or an unsigned number, so a value left null or a negative one
        // is reported with its key.
        for (const JsonMember& member : *values.asObject()) {
            EXPECT_TRUE(member.Value.asText() || member.Value.asBool() || member.Value.asUnsigned()) << member.Key;
        }
    };
    bool ownFound = false;
    for (const JsonNode* team : teams) {
        for (const std::string_view kind : {"users", "bots"}) {
            for (const JsonMember& member : *at(*team, kind).asObject()) {
                checkValues(at(member.Value, "characterTechnologies"));
                for (const JsonMember& weapon : *at(member.Value, "weaponTechnologies").asObject())
                    checkValues(weapon.Value);
                if (kind == "bots") {
                    // Bots are done after this: they have six overridden values of their own, and
                    // the ranking and the nonce are checked for users only.
                    EXPECT_EQ(at(member.Value, "overridenTechValues").asObject()->size(), 6u);
                    continue;
                }
                EXPECT_TRUE(at(member.Value, "glicko.ranking").asSigned() ||
                            at(member.Value, "glicko.ranking").asUnsigned());
                // The response holds only the receiver's own nonce, so only the receiver's hash
                // can be recomputed. The nonce is decoded from Base64 before hashing, and the
                // digest is encoded again for the comparison.
                if (member.Key != ownId) continue;
                ownFound = true;
                const auto digest = detrix::CryptoHash::sha256(Base64::decode(textAt(response, "nonce")));
                EXPECT_EQ(textAt(member.Value, "nonceHash"), Base64::encode(std::span<const std::uint8_t>(digest)));
            }
        }
    }
    EXPECT_TRUE(ownFound);
    EXPECT_TRUE(at(response, "map").asText());
    EXPECT_TRUE(at(response, "rngSeed").asSigned() || at(response, "rngSeed").asUnsigned());
    EXPECT_TRUE(at(response, "pointsLimitOverride").isNull());
    EXPECT_TRUE(at(response, "timeLimitOverride").isNull());
}

// The region "eu" has the lower ping of the two and is also the one the relay lists, so it is the
// region the online match is expected in.
JsonObject matchRequest(std::string_view mode) {
    return {{"request", JsonObject{{"regions", JsonObject{{"eu", 25}, {"us", 90}}},
                                   {"gameModes", JsonList{std::string(mode)}},
                                   {"settings", JsonObject{{"pvpMode", false}}}}}};
}

TEST(FriendService, MatchmakesTwoOnlineOneOfflineAfterTheWaitAndCancels) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    // Alpha's rook researches MaxArmor 15 in place of its first row's MaxHealth 5, and puts on its own hat.
    const std::string rook = assetGuid("characters/rook");
    // The id is derived from the character's id and the technology's position, so the test needs
    // no fixed value for it.
    const std::string maxArmor = detrix::QGuid::fromName(rook + "/technologies/1").asString();
    const std::string hat = assetGuid("skins/rook/hat default");
    ASSERT_EQ(alpha.game.action("unlock-technology", {{"upgradable", rook}, {"id", maxArmor}}).body, "\"OK\"");
    ASSERT_EQ(alpha.game.action("activate-technology", {{"id", maxArmor}}).body, "\"OK\"");
    ASSERT_EQ(alpha.game.action("select-skin-part", {{"character", rook}, {"kind", "hat"}, {"id", hat}}).body,
              "\"OK\"");

    // Two of one mode: an online match in one room of the relay's region.
    alpha.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    const JsonNode started = alpha.expect("matchmaking-started");
    EXPECT_GT(integerAt(started, "at"), 0);
    EXPECT_EQ(integerAt(started, "eta"), 300);
    // Bravo has to join within the 300 ms wait that began with Alpha's request, otherwise Alpha
    // would be given a match against bots alone.
    bravo.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    bravo.expect("matchmaking-started");
    // The response is copied out, because the message it is part of ends with this statement.
    const JsonNode forAlpha = at(alpha.expect("matchmaking-matched"), "response");
    const JsonNode forBravo = at(bravo.expect("matchmaking-matched"), "response");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.type"), "online");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.region"), "eu");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.roomId"), textAt(forBravo, "sessionMode.roomId"));
    EXPECT_EQ(textAt(forAlpha, "gameModeWithTeams.gameMode"), "capture-the-flag");
    EXPECT_NE(textAt(forAlpha, "nonce"), textAt(forBravo, "nonce"));
    // Both players have to start from the same teams, down to the order of the members, while
    // their nonces differ as each is known to its receiver alone.
    EXPECT_EQ(Json::Serialize(at(forAlpha, "gameModeWithTeams")), Json::Serialize(at(forBravo, "gameModeWithTeams")));
    checkMatched(forAlpha, alpha.id);
    checkMatched(forBravo, bravo.id);
    // Each sees what the other chose.
    const auto userIn = [](const JsonNode& response, const std::string& id) -> const JsonNode& {
        // The side a player is put on is not fixed, so both are searched. The reference returned
        // points into the response, which has to stay alive while it is used.
        for (const std::string_view team : {"teamA", "teamB"}) {
            const JsonNode& users = at(response, "gameModeWithTeams." + std::string(team) + ".users");
            if (const JsonNode* user = users.asObject()->find(id)) return *user;
        }
        throw InvalidOperationException("no user " + id);
    };
    const JsonNode& alphaSeen = userIn(forBravo, alpha.id);
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "skinnedCharacter.skinItems")), "[\"" + hat + "\"]");
    // The technology that was activated takes the place of the first one in its row: Alpha shows
    // 15 for "ema1" and 0 for "emh", while Bravo, who changed nothing, keeps 5 for "emh".
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "characterTechnologies.ema1")), "15");
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "characterTechnologies.emh")), "0");
    const JsonNode& bravoSeen = userIn(forAlpha, bravo.id);
    EXPECT_EQ(Json::Serialize(at(bravoSeen, "skinnedCharacter.skinItems")), "[]");
    EXPECT_EQ(Json::Serialize(at(bravoSeen, "characterTechnologies.emh")), "5");
    // One a team, each with two bots.
    EXPECT_EQ(at(forAlpha, "gameModeWithTeams.teamA.users").asObject()->size(), 1u);
    // One user and two bots make three on a side. In the offline match below the opposing team has
    // three bots for the same reason.
    EXPECT_EQ(at(forAlpha, "gameModeWithTeams.teamB.bots").asObject()->size(), 2u);

    // Alone: offline against bots once the wait is over.
    const auto before = std::chrono::steady_clock::now();
    // The clock is read before the request is sent, so the measured time includes the whole wait
    // and cannot fall short of it.
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    alpha.expect("matchmaking-started");
    const JsonNode offline = at(alpha.expect("matchmaking-matched"), "response");
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_EQ(textAt(offline, "sessionMode.type"), "offline");
    EXPECT_EQ(at(offline, "gameModeWithTeams.teamB.bots").asObject()->size(), 3u);
    checkMatched(offline, alpha.id);

    // Cancel, also straight after the request, ends the search: no match follows.
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    alpha.send("cancel-single-matchmaking");
    // Although the cancellation follows at once, the start is still announced first. The silence
    // is then watched for twice the bot wait, long enough for a match that was not called off to
    // appear.
    alpha.expect("matchmaking-started");
    alpha.expect("matchmaking-cancelled");
    alpha.expectQuiet(600ms);
    // Different modes do not meet.
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    bravo.send("start-single-matchmaking", matchRequest("conquest"));
    alpha.expect("matchmaking-started");
    bravo.expect("matchmaking-started");
    // Both were searching at the same time, so an offline match for each shows that they were not
    // paired across modes.
    EXPECT_EQ(textAt(alpha.expect("matchmaking-matched"), "response.sessionMode.type"), "offline");
    EXPECT_EQ(textAt(bravo.expect("matchmaking-matched"), "response.sessionMode.type"), "offline");
}

} // namespace
} // namespace server::testing
