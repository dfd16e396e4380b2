#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "server/friends/line_client.h"
#include "server/support/server_fixture.h"

namespace server::testing {

/// The ports of a `stravelle-server` process: 0 takes a free one, -1 (the relay's, the witness channel's) opens none.
struct ServerPorts {
    int game = 0;
    int friends = 0;
    int relay = 0;
    int witness = -1;
};

/// `stravelle-server` as its own process on loopback, with `unhurriedHandshakeMs`; what it logs is read and dropped.
/// Killed when it goes.
class ServerProcess {
public:
    /// On `ports`, with `arguments` after its own and `environment` ("NAME=value") added to this process's. Throws
    /// when it does not say where it listens.
    explicit ServerProcess(const std::filesystem::path& dataDir, ServerPorts ports = {},
                           const std::vector<std::string>& arguments = {},
                           const std::vector<std::string>& environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// At once, as a crash does, and waits for it.
    void kill9();
    /// As an operator stops it, and waits for it; its exit code.
    int stop();

    /// Where it listens; 0 for what it does not open.
    ServerPorts ports;
    std::filesystem::path caFile;

private:
    /// Sends `signal` and waits up to `seconds` for the end; its exit code.
    int end(int signal, double seconds);

    pid_t pid_ = 0;
    std::jthread reader_;
};

/// A player of a `stravelle-server` process, logged in to its friend service.
struct ProcessPlayer {
    GameClient game;
    std::unique_ptr<LineClient> line;

    explicit ProcessPlayer(const ServerProcess& server);
    /// Asks the friend service for a match of `mode` in the region "eu".
    void queue(std::string_view mode);
    /// The matched message that the friend service sent.
    JsonNode matched();
    /// The same session, on the server that now runs on the data folder.
    void reconnect(const ServerProcess& server);
};

} // namespace server::testing
