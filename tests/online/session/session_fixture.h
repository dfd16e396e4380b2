#pragma once

#include <filesystem>
#include <thread>

#include "game/support/game_test.h"
#include "online/session/session.h"
#include "server/local_server.h"

namespace online {

/// The game's assets and a local server in a fresh folder; sessions log in to it over verified TLS.
class SessionFixture : public game::DatabaseTest {
protected:
    SessionFixture();
    ~SessionFixture() override;

    /// Starts it on the data folder, on the given port or a free one.
    void startServer(int gamePort = 0, int replayPort = 0);
    void stopServer() { server.reset(); }

    ServerUrl serverUrl() const {
        return {{ServerHost{"localhost"}, ServerPort{static_cast<std::uint16_t>(gamePort)}}, false};
    }
    std::shared_ptr<ServerAPI> makeApi(std::string caFile = {}) const;
    /// A session over the fixture's token store.
    std::unique_ptr<Session> makeSession(std::string caFile = {});
    LoginOutcome logIn(Session& session) { return await(session.signIn(GameConfigAsset::instance(), None, None)); }
    LoggedInSessionPtr loggedIn(Session& session);

    template <class A>
    A await(const Future<A>& future) {
        for (int waited = 0; !future.isCompleted(); ++waited) {
            if (waited == 10'000) throw std::runtime_error("The future was not completed within 10 s.");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return future.value().get();
    }
    /// Steps frames until `done`, at most 10 s.
    void stepUntil(const std::function<bool()>& done);
    /// Until the queue has sent everything and is idle.
    void drain(LoggedInSession& session);

    std::filesystem::path dataDir;
    std::unique_ptr<server::LocalServer> server;
    int gamePort = 0, replayPort = 0;
    std::shared_ptr<InMemoryDevicePrefsBackend> devicePrefs = std::make_shared<InMemoryDevicePrefsBackend>();
    std::shared_ptr<LoginTokenStore> tokens = std::make_shared<LoginTokenStore>(None, devicePrefs);
};

} // namespace online
