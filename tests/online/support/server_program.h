#pragma once

#include <filesystem>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/base.h"
#include "support/child_process.h"

// The server program itself, for what only another process shows: a kill that no destructor follows.

namespace online {

/// A port that nothing listens on at the moment.
inline int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    close(socket);
    return ntohs(address.sin_port);
}

/// Whether a TCP connection to the loopback port is accepted.
inline bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    return connected;
}

/// The server program on the fixture's data folder, as an operator starts it, but with a TLS handshake deadline longer
/// than any test waits, so that a loaded machine's slow handshake is never cut.
class ServerProcess {
public:
    /// `friendPort` 0 takes a free one; an empty `contentDir` serves the shipped content; `options` go to the
    /// program as well.
    ServerProcess(const std::filesystem::path& dataDir, int gamePort, int friendPort = 0,
                  const std::filesystem::path& contentDir = {}, const std::vector<std::string>& options = {}) {
        const std::string program = support::programBeside("stravelle-server"), data = dataDir.string(),
                          port = toText(gamePort), replay = toText(freePort()), friends = toText(friendPort);
        std::vector<std::string> arguments{program,   "--data-dir",    data,    "--game-port",  port, "--replay-port",
                                           replay,    "--friend-port", friends, "--relay-port", "0",  "--handshake-ms",
                                           "3600000", "--quiet"};
        if (!contentDir.empty()) arguments.insert(arguments.end(), {"--content-dir", contentDir.string()});
        arguments.insert(arguments.end(), options.begin(), options.end());
        pid_ = support::startProcess(arguments);
        for (int waited = 0; !accepts(gamePort) || (friendPort != 0 && !accepts(friendPort)); ++waited) {
            if (waited == 60'000) throw std::runtime_error("the server program did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ServerProcess() { kill9(); }

    /// Stops the program as a hung server: the system still accepts connections, nothing answers them.
    void hang() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }

    void kill9() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        (void)support::waitForProcess(pid_, 10);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

} // namespace online
