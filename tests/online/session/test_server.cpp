/*
 * Runs a local server in a temporary folder and builds the API clients and sessions that log in to
 * it. The constructor already starts it with default settings, so a test that changes
 * `matchmaking`, `contentDir` or `host` must stop and start it again. URLs use the ports of the
 * latest `start`, so they are taken after it.
 */
#include "online/session/test_server.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "online/session/push_messaging.h"
#include "online/session/rewarded_ads.h"
#include "platform/net/net_tcp_client.h"
#include "server/support/server_fixture.h"

namespace online {
void stepInRealTime(const std::function<bool()>& done, const std::function<void()>& step) {
    for (int waited = 0; !done(); ++waited) {
        if (waited == 60'000) throw std::runtime_error("Not done within a minute.");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step();
    }
}

std::filesystem::path wealthyPlayerContent(const std::filesystem::path& folder) {
    // Without an overwrite option this throws if a file is already there, so `folder` must not
    // hold an earlier copy.
    std::filesystem::copy(server::defaultContentDir(), folder, std::filesystem::copy_options::recursive);
    std::ifstream in(folder / "player.yaml");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const std::string_view key : {"softCurrency: ", "hardCurrency: "}) {
        const auto at = text.find(key);
        if (at == std::string::npos) throw std::runtime_error(format("no {0}in player.yaml", key));
        const auto value = at + key.size();
        // Replaces what stands between the key and the line's end: `softCurrency: 50` becomes
        // `softCurrency: 100000`, and the lines around it stay.
        text.replace(value, text.find('\n', value) - value, "100000");
    }
    std::ofstream(folder / "player.yaml") << text;
    return folder;
}

TestServer::TestServer() {
    FirebaseInit::resetForTests();
    FirebaseInit::service() = std::make_shared<OfflineCloudMessaging>();
    // A fresh server makes new accounts, and the ads instance of a test before was made for one of its own.
    IronSourceFactory::reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "stravelle-session-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dataDir = pattern;
    start();
}

TestServer::~TestServer() {
    // Connections of the sessions log to the test's logger until their threads end, which the fixture outlives.
    net::NetTcpClient::joinAll();
    server.reset();
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

void TestServer::start(int wantedGamePort, int wantedReplayPort) {
    // The new server is built before the assignment destroys an old one, so a running one is
    // stopped first, or both would hold the same data folder.
    server = std::make_unique<server::LocalServer>(
        server::LocalServerOptions{.dataDir = dataDir,
                                   .contentDir = contentDir,
                                   .host = host.empty() ? "127.0.0.1" : host,
                                   .gamePort = wantedGamePort,
                                   .replayPort = wantedReplayPort,
                                   .handshakeMs = some(server::testing::unhurriedHandshakeMs),
                                   .matchmaking = matchmaking,
                                   .logRequests = false,
                                   .requiredVersion = requiredVersion});
    // Read back, as a wanted port of 0 leaves the choice to the server.
    gamePort = server->gamePort();
    replayPort = server->replayPort();
}

ServerUrl TestServer::serverUrl() const {
    const std::string& dialed = loginHost.empty() ? host : loginHost;
    return {{ServerHost{dialed.empty() ? "localhost" : dialed}, ServerPort{static_cast<std::uint16_t>(gamePort)}},
            false};
}

std::shared_ptr<ServerAPI> TestServer::makeApi(std::string caFile) const {
    ServerAPI::Options options;
    options.caFile = caFile.empty() ? server->caFile().string() : std::move(caFile);
    return std::make_shared<ServerAPI>(serverUrl(), options);
}

std::unique_ptr<Session> TestServer::makeSession(std::string caFile) const {
    // Sessions made here share `tokens`, so a later one starts from whatever an earlier one left
    // there.
    return std::make_unique<Session>(makeApi(std::move(caFile)), GameInit::instance(true, false), tokens);
}

} // namespace online
