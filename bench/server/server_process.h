#pragma once

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include "../support/process_stats.h"
#include "core/json/json.h"
#include "server/local_server.h"

// The server under load runs in a child process of its own, so that its processor time is its alone and the
// clients' threads do not share its scheduling.
namespace server::loaded {

struct Ports {
    int game = 0;
    int friends = 0;
};

/// A local server without the relay over `dataDir`, on the ports given or on free ones, in a forked child that ends
/// when this ends.
struct ServerProcess {
    pid_t pid = -1;
    int stopPipe = -1;
    Ports ports;
    std::filesystem::path caFile;

    explicit ServerProcess(const std::filesystem::path& dataDir, Ports on = {}) {
        int portPipe[2], stop[2];
        if (::pipe(portPipe) != 0 || ::pipe(stop) != 0) throw InvalidOperationException("No pipe");
        pid = ::fork();
        if (pid == 0) {
            ::close(portPipe[0]);
            ::close(stop[1]);
            LocalServerOptions options;
            options.dataDir = dataDir;
            options.logRequests = false;
            options.startRelay = false;
            // Every client logs in from this one address, more than the accounts one address may make.
            options.newAccounts.burst = 0;
            options.gamePort = on.game;
            options.friendPort = on.friends;
            LocalServer local(options);
            const Ports ports{local.gamePort(), local.friendPort()};
            [[maybe_unused]] const auto written = ::write(portPipe[1], &ports, sizeof ports);
            char ignored;
            [[maybe_unused]] const auto read = ::read(stop[0], &ignored, 1);
            local.stop();
            ::_exit(0);
        }
        ::close(portPipe[1]);
        ::close(stop[0]);
        stopPipe = stop[1];
        if (::read(portPipe[0], &ports, sizeof ports) != sizeof ports) throw InvalidOperationException("No server");
        ::close(portPipe[0]);
        caFile = dataDir / "ca.pem";
    }

    ~ServerProcess() {
        ::close(stopPipe);
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
    }

    /// Ends the process at once, as a crash does, and waits for it.
    void kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// User and system time of the process so far.
    double cpuSeconds() const { return ::bench::processCpuSeconds(pid); }
};

/// A verifying client of the game port.
inline void trustServer(httplib::SSLClient& client, const std::filesystem::path& caFile) {
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
}

/// Logs a new player in; its session token.
inline std::string login(httplib::SSLClient& client) {
    const std::string body = R"({"gameVersion":"1.0","clientPlatform":"devel","steamSignInTicket":null,)"
                             R"("googleSignInIdToken":null,"serverLoginToken":null})";
    const auto reply = client.Post("/login", body, "application/json");
    if (!reply || reply->status != 200) throw InvalidOperationException("Login failed");
    return *Json::Deserialize(reply->body).asObject()->find("sessionToken")->asText();
}

inline std::string login(int port, const std::filesystem::path& caFile) {
    httplib::SSLClient client("localhost", port);
    trustServer(client, caFile);
    return login(client);
}

} // namespace server::loaded
