#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "core/json/json.h"
#include "server/friends/line_client.h"
#include "server/support/server_fixture.h"
#include "server/support/server_process.h"
#include "support/child_process.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

/// Every action the killed server acknowledged is found after a restart.
TEST(ServerCrash, KillDuringABurstLosesNothingAcknowledged) {
    // Requests in flight meet the killed server's closed sockets.
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    ServerProcess process(data.path());
    GameClient first("localhost", process.ports.game, process.caFile);
    const JsonNode login = first.login();
    const std::int64_t doublers = integerAt(login, "state.user.doublers");

    // Enough writers that their changes share commits.
    constexpr int writers = 8;
    constexpr int perWriter = 400;
    std::atomic<int> acknowledged = 0;
    std::array<std::vector<int>, writers> storedNames;
    std::array<int, writers> purchases{};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            GameClient client("localhost", process.ports.game, process.caFile);
            client.sessionToken = first.sessionToken;
            for (int i = 0; i < perWriter; ++i) {
                const bool purchase = i % 2 == 0;
                const Reply reply =
                    purchase ? client.action(
                                   "purchase-for-hard-currency",
                                   {{"kind", "doubler"}, {"item", JsonObject{{"amount", 1u}, {"hardCurrency", 20u}}}})
                             : client.action(
                                   "store-server-prefs",
                                   {{"data",
                                     JsonObject{{"r", JsonList{}},
                                                {"a", JsonObject{{"s", JsonObject{}},
                                                                 {"i", JsonObject{{format("w{0}-{1}", writer, i), i}}},
                                                                 {"f", JsonObject{}}}}}}});
                if (reply.status == 0) return;
                if (reply.body != "\"OK\"") continue;
                ++acknowledged;
                if (purchase)
                    ++purchases[writer];
                else
                    storedNames[writer].push_back(i);
            }
        });
    }
    // The writers end early only when the server fails them.
    const bool written = support::eventually([&] { return acknowledged >= 150; });
    process.kill9();
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(written) << acknowledged.load() << " acknowledged";

    LocalServerOptions options;
    options.dataDir = data.path();
    options.logRequests = false;
    LocalServer restarted(options);
    GameClient client = GameClient("localhost", restarted.gamePort(), restarted.caFile());
    client.loginToken = first.loginToken;
    const JsonNode state = client.login();
    ASSERT_EQ(textAt(state, "userId"), first.userId);
    int bought = 0;
    for (int writer = 0; writer < writers; ++writer) {
        bought += purchases[writer];
        for (const int i : storedNames[writer])
            EXPECT_EQ(integerAt(state, format("serverStoredData.i.w{0}-{1}", writer, i)), i);
    }
    // A purchase committed just before the kill may have lost only its reply.
    EXPECT_GE(integerAt(state, "state.user.doublers"), doublers + bought);
    EXPECT_LE(integerAt(state, "state.user.doublers"), doublers + bought + writers);
    EXPECT_LT(acknowledged.load(), writers * perWriter) << "the kill came after the burst";
}

/// A killed server, started again on its ports straight after, takes the clients back with their friends: a port that
/// the kill left waiting in the kernel would fail its listening, as nothing retries it. How long the start takes is the
/// machine's; the restart's bench gives the figure.
TEST(ServerCrash, FriendsOutliveAKillAndClientsAreBackOnTheSamePorts) {
    using namespace std::chrono_literals;
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    auto process = std::make_unique<ServerProcess>(data.path());
    const int gamePort = process->ports.game;
    const int friendPort = process->ports.friends;
    GameClient alpha("localhost", gamePort, process->caFile), bravo("localhost", gamePort, process->caFile);
    alpha.login();
    bravo.login();
    const auto connect = [&](GameClient& player) {
        auto line = std::make_unique<LineClient>("localhost", friendPort, process->caFile);
        line->send("auth", JsonObject{{"sessionToken", player.sessionToken},
                                      {"status", "online"},
                                      {"gameVersion", "1.0"},
                                      {"clientPlatform", "devel"}});
        return line;
    };
    auto alphaLine = connect(alpha);
    auto bravoLine = connect(bravo);
    ASSERT_FALSE(alphaLine->waitFor("login", 60s).isNull());
    ASSERT_FALSE(bravoLine->waitFor("login", 60s).isNull());
    alphaLine->send("send-friend-req", JsonObject{{"msgId", "AAAAAAAAAAAAAAAAAAAAA1"}, {"to", bravo.userId}});
    ASSERT_FALSE(alphaLine->waitFor("msg-conf", 60s).isNull());
    bravoLine->send("accept-friend-req", JsonObject{{"msgId", "AAAAAAAAAAAAAAAAAAAAA2"}, {"from", alpha.userId}});
    ASSERT_FALSE(bravoLine->waitFor("msg-conf", 60s).isNull());

    process->kill9();
    // The old connection ends with the process.
    while (alphaLine->readLine(60s)) {
    }
    EXPECT_TRUE(alphaLine->ended());
    process = std::make_unique<ServerProcess>(data.path(), ServerPorts{.game = gamePort, .friends = friendPort});
    ASSERT_EQ(process->ports.game, gamePort);
    ASSERT_EQ(process->ports.friends, friendPort);
    alphaLine = connect(alpha);
    const JsonNode login = alphaLine->waitFor("login", 60s);
    ASSERT_FALSE(login.isNull());
    const JsonList& friends = *at(login, "data.friends").asList();
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(textAt(friends[0], "friend.id"), bravo.userId);
    EXPECT_EQ(textAt(friends[0], "status"), "offline");
}

/// A data folder that cannot be made, a file standing in its place, ends the server with an error of its own rather
/// than an abort, and before it says it listens.
TEST(ServerCrash, ADataFolderThatCannotBeMadeEndsTheServerWithAnError) {
    DataDir data;
    std::filesystem::create_directories(data.path());
    const auto file = data.path() / "taken";
    std::ofstream{file} << "not a folder";
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t pid =
        support::startProcess({support::programBeside("stravelle-server"), "--data-dir", file.string(), "--game-port",
                               "0", "--replay-port", "0", "--friend-port", "0", "--relay-port", "0"},
                              {}, output[1]);
    ::close(output[1]);
    std::string said;
    char chunk[512];
    for (ssize_t read; (read = ::read(output[0], chunk, sizeof chunk)) > 0;) said.append(chunk, std::size_t(read));
    ::close(output[0]);
    EXPECT_EQ(support::waitForProcess(pid, 30), 1) << said;
    EXPECT_EQ(said.find("listening "), std::string::npos) << said;
}

} // namespace
} // namespace server::testing
