#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "online/api/server_api.h"
#include "online/support/online_test.h"
#include "server/local_server.h"
#include "server/support/server_fixture.h"

namespace online {

/// The local server on free loopback ports, without its relay, in a folder of its own that goes with it, and a game
/// server client that trusts its authority.
struct LocalFriendServerTest : OnlineTest {
    LocalFriendServerTest() {
        std::filesystem::remove_all(dataDir);
        server::LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        options.startRelay = false;
        options.handshakeMs = some(server::testing::unhurriedHandshakeMs);
        local = std::make_unique<server::LocalServer>(options);
        ServerAPI::Options trusting;
        trusting.caFile = local->caFile().string();
        api = std::make_shared<ServerAPI>(
            ServerUrl{{{"localhost"}, {static_cast<std::uint16_t>(local->gamePort())}}, false}, trusting);
    }

    ~LocalFriendServerTest() override {
        local.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    static int nextFolder() {
        static std::atomic<int> folders = 0;
        return folders.fetch_add(1);
    }

    const std::filesystem::path dataDir =
        std::filesystem::path(testing::TempDir()) / format("stravelle-friends-{0}-{1}", ::getpid(), nextFolder());
    std::unique_ptr<server::LocalServer> local;
    std::shared_ptr<ServerAPI> api;
};

} // namespace online
