/*
 * Takes the relay away from a running lockstep session, from a client that keeps retrying and from
 * a full game match, and checks that the loss is reported and the match ends. The relay runs on
 * loopback, while the client and the session advance in the tests' own polling loops. CorvexClient
 * keeps the current client and the loss handlers outside any one test, so the tests end by
 * clearing the former and removing the latter.
 */
#include "game/match/session/corvex_client.h"

#include <thread>

#include <gmock/gmock.h>

#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "platform/lockstep/support/test_game.h"
#include "platform/relay/client/room_communicator.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/wire/udp_socket.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using testing::HasSubstr;

/// Services the client until `done`; the limit only guards against a hang.
bool serviceUntil(corvex::RelayClient& client, const std::function<bool()>& done,
                  lockstep::DeterministicSession* session = nullptr) {
    // The condition runs once more after the loop, so it decides the result even when the deadline
    // passes, and it must stay true when asked again.
    const double deadline = lockstep::realSeconds() + 60;
    while (!done() && lockstep::realSeconds() < deadline) {
        client.service();
        if (session) session->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST(CorvexClient, AMatchWhoseRelayGoesEndsWithAFailureAndTheLossIsReportedWithItsCause) {
    std::vector<std::pair<corvex::DisconnectCause, bool>> losses;
    const auto handler = CorvexClient::onConnectionLost(
        [&](corvex::DisconnectCause cause, bool wasConnected) { losses.emplace_back(cause, wasConnected); });
    // Port 0 lets the system pick a free port, so the client has to take the real address from
    // endpoint().
    auto server = std::make_unique<corvex::RelayServerThread>(
        corvex::ServerSettings{.bind = {"127.0.0.1", 0}, .logEvents = false});
    corvex::RelayClient client({.nameServer = server->endpoint(), .timeoutMs = 1000});
    CorvexClient::setCurrent(&client);
    client.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "player");
    ASSERT_TRUE(serviceUntil(client, [&] { return client.isConnected(); }));
    // One place is enough: the match below is also set up for one player and waits for nobody
    // else.
    ASSERT_TRUE(client.joinOrCreateRoom("match", {.maxPlayers = 1}));
    ASSERT_TRUE(serviceUntil(client, [&] { return client.inRoom(); }));

    auto args = lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 1);
    // The communicator is built on the client, which is declared before the match and so is
    // destroyed after it.
    args.communicator = std::make_shared<corvex::RoomCommunicator>(client);
    lockstep::test::TestClient match(std::move(args), "player", 1);
    // More than ten verified ticks show that the match was really running before the relay is
    // silenced. The session is passed in because it needs its own update in each pass.
    ASSERT_TRUE(serviceUntil(
        client, [&] { return match.verifiedTick() > 10; }, &match.session));

    // Gone without a word, as a crashed relay would be: only the silence of a second tells, long before the guard.
    server->pause();
    ASSERT_TRUE(serviceUntil(
        client, [&] { return !match.session.failure().empty(); }, &match.session));
    EXPECT_THAT(match.session.failure(), HasSubstr("The connection to the relay was lost: Timeout"));
    EXPECT_FALSE(match.session.isRunning());
    // ElementsAre also fails on a second report, so one lost connection must give exactly one
    // call.
    EXPECT_THAT(losses, testing::ElementsAre(std::pair{corvex::DisconnectCause::Timeout, true}));
    // The client and the list captured by the handler are locals, so neither may stay registered
    // once the test returns.
    CorvexClient::setCurrent(nullptr);
    CorvexClient::removeLossHandler(handler);
}

/// Three tries at a relay that fail, after which the owner drops its client without clearing it, as a tester
/// that gives up does: the current client must not be left dangling.
TEST(CorvexClient, AClientDroppedAfterEveryTryFailedIsNoLongerCurrent) {
    struct Case {
        const char* relay;
        /// The relay lets the first try into the lobby, then answers nothing.
        bool answersFirst;
    };
    for (const auto& [name, answersFirst] : {Case{"never answers", false}, Case{"answers, then goes silent", true}}) {
        SCOPED_TRACE(name);
        // A bound socket that nobody reads: packets sent to it arrive at an open port and get no
        // reply. It stands in for the relay only when there is no server.
        corvex::UdpSocket silent(corvex::UdpSocket::Address::of({"127.0.0.1", 0}));
        std::unique_ptr<corvex::RelayServerThread> server;
        if (answersFirst)
            server = std::make_unique<corvex::RelayServerThread>(
                corvex::ServerSettings{.bind = {"127.0.0.1", 0}, .logEvents = false});
        const corvex::Endpoint relay = server ? server->endpoint() : corvex::Endpoint{"127.0.0.1", silent.port()};
        std::vector<bool> losses;
        const auto handler = CorvexClient::onConnectionLost(
            [&](corvex::DisconnectCause, bool wasConnected) { losses.push_back(wasConnected); });
        auto client =
            std::make_unique<corvex::RelayClient>(corvex::ClientSettings{.nameServer = relay, .timeoutMs = 300});
        CorvexClient::setCurrent(client.get());
        for (int tries = 0; tries < 3; ++tries) {
            client->connectToRegion(corvex::CloudRegionCode::eu, "1.0", "player");
            if (server && tries == 0) {
                ASSERT_TRUE(serviceUntil(*client, [&] { return client->isConnected(); }));
                server->pause();
            }
            // Try 0 waits for the first loss and try 1 for the second, so no new connect starts
            // before the previous failure is reported.
            ASSERT_TRUE(serviceUntil(*client, [&] { return std::ssize(losses) > tries; }));
        }
        // Only a try that had reached the lobby counts as connected: the silent relay gives false,
        // false, false and the one that answers first gives true, false, false.
        EXPECT_EQ(losses, (std::vector{answersFirst, false, false}));
        // The client is destroyed while still set as current, and the next check expects null
        // without any call to setCurrent.
        client.reset();
        EXPECT_EQ(CorvexClient::current(), nullptr);
        // What a scene reset does, and a new client after it.
        CorvexClient::setCurrent(nullptr);
        corvex::RelayClient next({.nameServer = relay});
        CorvexClient::setCurrent(&next);
        EXPECT_EQ(CorvexClient::current(), &next);
        CorvexClient::setCurrent(nullptr);
        CorvexClient::removeLossHandler(handler);
    }
}

using LostRelay = SessionTest;

// The same loss seen through DetrixSession and its runner, where it has to reach the error log and
// remove the runner.
TEST_F(LostRelay, AnOnlineMatchWhoseRelayGoesStopsInsteadOfFreezing) {
    std::vector<corvex::DisconnectCause> losses;
    const auto handler =
        CorvexClient::onConnectionLost([&](corvex::DisconnectCause cause, bool) { losses.push_back(cause); });
    corvex::RelayServerThread server({.bind = {"127.0.0.1", 0}, .logEvents = false});
    corvex::RelayClient client({.nameServer = server.endpoint(), .appId = "lost", .timeoutMs = 1000});
    CorvexClient::setCurrent(&client);
    // Hides the free function of the same name, because here each pass must also run one engine
    // frame through the fixture's step.
    const auto serviceUntil = [&](const std::function<bool()>& done, double seconds) {
        const double deadline = lockstep::realSeconds() + seconds;
        while (!done() && lockstep::realSeconds() < deadline) {
            client.service();
            step(1, tick);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    client.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "player");
    ASSERT_TRUE(serviceUntil([&] { return client.isConnected(); }, 60));
    ASSERT_TRUE(client.joinOrCreateRoom("solo", {.maxPlayers = 1}));
    ASSERT_TRUE(serviceUntil([&] { return client.inRoom(); }, 60));

    letSessionsMeasureTime();
    const RuntimePlayer player{me, Nonce{Bytes(16, 1)}};
    const auto recorder = control::ReplayRecorder::withSender(None, Log::d());
    // Built only after the room is joined, since an online start outside a relay room throws.
    DetrixSession session(
        std::make_shared<Multiplayer>(RngSeed{3}, map, player, None, soloOnline(*map, player), recorder), nullptr);
    // There may be no verified frame yet, so the pointer is tested before its number is read.
    ASSERT_TRUE(serviceUntil([&] { return verified() && verified()->Number() > 30; }, 60));

    // Only the silence of a second tells, long before the guard.
    server.pause();
    // Waits for the runner itself to disappear, as a match that merely froze would keep it. The
    // tick is read only if the wait fails.
    ASSERT_TRUE(serviceUntil([&] { return !DetrixRunner::Default(); }, 60)) << "still at tick " << verified()->Number();
    EXPECT_THAT(losses, testing::ElementsAre(corvex::DisconnectCause::Timeout));
    // Contains allows other logged errors beside this one.
    EXPECT_THAT(takeErrors(), testing::Contains(HasSubstr(
                                  "The match cannot go on: The match is lost: The connection to the relay was lost")));
    session.Dispose();
    CorvexClient::setCurrent(nullptr);
    CorvexClient::removeLossHandler(handler);
}

} // namespace
} // namespace game
