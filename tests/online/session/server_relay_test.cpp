// The relay that a game measures and plays over is the one of the server it logged in to, wherever that server is.
#include <gmock/gmock.h>

#include "game/match/session/corvex_client.h"
#include "online/session/session_fixture.h"
#include "online/session/session_matchmaking.h"

namespace online {
namespace {

/// The local server on another loopback address than the relay client's default, as on another machine: the game
/// knows nothing of it but the address it logs in to.
class ServerElsewhere : public SessionFixture {
protected:
    ServerElsewhere() {
        stopServer();
        host = "127.0.0.2";
        startServer();
    }
    // Before the engine's reset, which ends what the session registered with it.
    void TearDown() override {
        mm.reset();
        if (relay) relay->disconnect();
        game::CorvexClient::setCurrent(nullptr);
        if (session) session->signOut();
        SessionFixture::TearDown();
    }

    /// The server's relay under the address that the game logs in to.
    corvex::Endpoint serversRelay() const {
        return {loginHost.empty() ? host : loginHost, static_cast<std::uint16_t>(server->relayPort())};
    }

    /// Logs in, measures the relay as READY and Play do, and enters its region with the process's relay client.
    void measureAndEnterTheRelay() {
        ASSERT_NE(server->relayPort(), corvex::defaultRelayPort) << "the default port would hide a port left unread";
        session = makeSession();
        logged = loggedIn(*session);
        EXPECT_EQ(RegionPingsManager::processSettings().nameServer.ToString(), serversRelay().ToString());

        // The process's measurement, which READY and Play wait for.
        const auto measured = await(RegionPingsManager::instance().getOrUpdateRegionPings());
        ASSERT_TRUE(measured.isRight()) << toText(measured);
        ASSERT_EQ(measured.unsafeGetRight().regions.a().size(), 1u);
        EXPECT_EQ(measured.unsafeGetRight().regions.a()[0].code, corvex::CloudRegionCode::eu);

        // The process's relay client, made before any login or not, enters the region that the server lists without
        // an address under the address that the game reached the server at.
        // As the menu makes it the current one, which an engine reset of an earlier test undid.
        game::CorvexClient::setCurrent(&SessionMatchmaking::processRelay());
        mm = SessionMatchmaking::create(logged, MatchmakingCallbacks{});
        relay = &mm->relay();
        EXPECT_EQ(relay->nameServer().ToString(), serversRelay().ToString());
        // The relay alone from here: the manager would take the lobby for a search of its own.
        mm->Dispose();
        relay->connectToRegion(corvex::CloudRegionCode::eu, Session::gameVersion().asString(), "elsewhere");
        stepUntil([&] {
            relay->service();
            return relay->isConnected() || relay->lastLoss().isSome();
        });
        ASSERT_TRUE(relay->isConnected()) << toText(relay->lastLoss());
        ASSERT_TRUE(relay->availableRegions().isSome());
        ASSERT_EQ(relay->availableRegions().get().size(), 1u);
        EXPECT_EQ(relay->availableRegions().get()[0].hostAndPort, serversRelay().ToString());
    }

    std::unique_ptr<Session> session;
    LoggedInSessionPtr logged;
    std::shared_ptr<SessionMatchmaking> mm;
    corvex::RelayClient* relay = nullptr;
};

TEST_F(ServerElsewhere, IsWhoseRelayTheProcessMeasuresAndEntersAfterLogin) { measureAndEnterTheRelay(); }

// A game that measured one server's relay and then logs in to a server whose relay is elsewhere measures that one:
// nothing of the first relay's regions is kept, and neither is sent to the second.
TEST_F(ServerElsewhere, AnotherServersLoginDropsTheRegionsOfTheFirstsRelayAndMeasuresItsOwn) {
    measureAndEnterTheRelay();
    ASSERT_FALSE(HasFailure());
    relay->disconnect();
    ASSERT_TRUE(RegionPingsManager::instance().lastRegions().value().isSome());

    TestServer other;
    other.start();
    ASSERT_NE(other.server->relayPort(), server->relayPort());
    const corvex::Endpoint othersRelay{"localhost", static_cast<std::uint16_t>(other.server->relayPort())};
    const auto otherSession = other.makeSession();
    const LoggedInSessionPtr otherLogged = loggedIn(*otherSession);
    EXPECT_EQ(RegionPingsManager::processSettings().nameServer.ToString(), othersRelay.ToString());
    const auto kept = RegionPingsManager::instance().lastRegions().value();
    EXPECT_TRUE(kept.isNone()) << "the first relay's regions were kept: " << toText(kept);

    const auto measured = await(RegionPingsManager::instance().getOrUpdateRegionPings());
    ASSERT_TRUE(measured.isRight()) << toText(measured);
    ASSERT_EQ(measured.unsafeGetRight().regions.a().size(), 1u);
    otherSession->signOut();
}

// A game on the server's own machine dials its loopback, though the server is opened to the network on an address.
TEST_F(ServerElsewhere, AnswersOnItsLoopbackAGameOfItsOwnMachineWithItsRelay) {
    loginHost = "127.0.0.1";
    measureAndEnterTheRelay();
}

} // namespace
} // namespace online
