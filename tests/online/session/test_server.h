#pragma once

#include <filesystem>

#include "online/session/session.h"
#include "server/local_server.h"

namespace online {

/// Runs `step` with a millisecond's sleep between, so that the server's threads answer, until `done`; throws after
/// a minute, which only a hang takes.
void stepInRealTime(const std::function<bool()>& done, const std::function<void()>& step);

/// The shipped game content, copied into `folder`, with a new player who holds plenty of soft and hard currency, so
/// that the server's check of the balance refuses nothing that a test buys; `folder`.
std::filesystem::path wealthyPlayerContent(const std::filesystem::path& folder);

/// A local server in a fresh folder, removed with it, and what logs in to it over verified TLS. It also installs a
/// cloud service that is ready at once, as a phone build has one, and forgets the ads instance, as a new process does.
struct TestServer {
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    /// On the data folder, on the given port or a free one.
    void start(int gamePort = 0, int replayPort = 0);
    void stop() { server.reset(); }

    ServerUrl serverUrl() const;
    /// Trusting the server's authority unless `caFile` names another.
    std::shared_ptr<ServerAPI> makeApi(std::string caFile = {}) const;
    /// Over `tokens`.
    std::unique_ptr<Session> makeSession(std::string caFile = {}) const;

    std::filesystem::path dataDir;
    /// Used by every `start`.
    server::MatchmakingOptions matchmaking;
    /// The client version that `start` requires, so that every other gets the version-mismatch reply; empty accepts
    /// every version.
    std::string requiredVersion;
    /// The game content that `start` serves; empty for the assets' own.
    std::filesystem::path contentDir;
    /// The address that `start` listens on and sessions log in to; empty for loopback, logged in to as "localhost".
    std::string host;
    /// The address that sessions log in to instead of `host`, as a game on the server's own machine dials its
    /// loopback; empty for `host`.
    std::string loginHost;
    std::unique_ptr<server::LocalServer> server;
    int gamePort = 0, replayPort = 0;
    std::shared_ptr<InMemoryDevicePrefsBackend> devicePrefs = std::make_shared<InMemoryDevicePrefsBackend>();
    std::shared_ptr<LoginTokenStore> tokens = std::make_shared<LoginTokenStore>(None, devicePrefs);
};

} // namespace online
