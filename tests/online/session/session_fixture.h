#pragma once

#include "game/support/game_test.h"
#include "online/session/test_server.h"

namespace online {

/// The game's assets and a local server; sessions log in to it over verified TLS.
class SessionFixture : public game::DatabaseTest, public TestServer {
protected:
    void startServer(int wantedGamePort = 0, int wantedReplayPort = 0) { start(wantedGamePort, wantedReplayPort); }
    void stopServer() { stop(); }

    LoginOutcome logIn(Session& session) { return await(session.signIn(GameConfigAsset::instance(), None, None)); }
    LoggedInSessionPtr loggedIn(Session& session);

    template <class A>
    A await(const Future<A>& future) {
        stepUntil([&] { return future.isCompleted(); });
        return future.value().get();
    }
    /// Steps frames until `done`, at most 10 s.
    void stepUntil(const std::function<bool()>& done);
    /// Until the queue has sent everything and is idle.
    void drain(LoggedInSession& session);
};

} // namespace online
