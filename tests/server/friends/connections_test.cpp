#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/json/json.h"
#include "friend_players.h"

namespace server::testing {
namespace {

constexpr int patienceMs = int(std::chrono::milliseconds(patience).count());

/// A new player, Charlie, logs in, gets the chat's history and finds Alpha.
void expectCharlieServed(const ServerFixture& fixture) {
    Player charlie(fixture, "Charlie");
    charlie.connect();
    EXPECT_EQ(listAt(charlie.expect("global-chat-history"), "msgs").size(), 1u);
    charlie.send("find-friend", {{"nameStartsWith", "Alpha"}});
    EXPECT_EQ(listAt(charlie.expect("find-friend"), "users").size(), 1u);
}

std::size_t threadsOfThisProcess() {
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
    EXPECT_LE(threadsOfThisProcess(), threadsBefore + 2);
    idle.clear();

    // More connections than the service has places, all from one address that never starts its handshake, take
    // only that address's share: a player from elsewhere still logs in, and not once their handshake deadline has
    // closed them.
    std::vector<int> silent;
    for (int i = 0; i < 1'030; ++i) silent.push_back(openSilentConnection(port, "127.0.0.2"));
    ASSERT_EQ(std::ranges::count(silent, -1), 0);
    expectCharlieServed(fixture);
    EXPECT_FALSE(closedByServer(silent.front(), 0)) << "the login waited for the silent ones' handshake deadline";
    for (const int socket : silent) ::close(socket);
}

TEST(FriendService, ConnectionsThatNeverLogInGiveWayToPlayersAndEndAtTheLoginDeadline) {
    {
        LocalServerOptions options = friendOptions();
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
        EXPECT_TRUE(idle.front()->closedWithin(patienceMs));
        EXPECT_FALSE(idle.back()->closedWithin(100));
        alpha.send("chat-msg", {{"text", "still here"}, {"chat", 0}});
        EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "still here");

        // A new player takes the place of one of them.
        expectCharlieServed(fixture);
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
    // Before the connection, so that the service's handshake, from which the deadline counts, comes after it.
    const auto start = std::chrono::steady_clock::now();
    RawTls silent(fixture.server->friendPort(), fixture.server->caFile());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.closedWithin(patienceMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    alpha.send("chat-msg", {{"text", "still here"}, {"chat", 0}});
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "still here");
}

TEST(FriendService, AFullServiceOrAddressTellsTheLoginSoAndTakesItOnceThereIsRoom) {
    const auto expectFull = [](Player& player) {
        player.authenticate();
        EXPECT_EQ(Json::Serialize(player.next()), R"({"error":"full"})");
        EXPECT_TRUE(player.next().isNull());
        EXPECT_TRUE(player.line->ended());
    };
    {
        LocalServerOptions options = friendOptions();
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
        do {
            charlie.authenticate();
        } while (typeOf(charlie.next()) != "login" && std::chrono::steady_clock::now() < until);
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
    ASSERT_TRUE(elsewhere.send(Json::Serialize(JsonObject{{"type", "auth"}, {"data", bravo.authentication()}}) + "\n"));
    EXPECT_NE(elsewhere.receiveReply(1000).find(R"({"type":"login")"), std::string::npos);
}

} // namespace
} // namespace server::testing
