/*
 * Starts a server process, reads its log through a pipe until the line that names its ports and
 * certificate file, and plays against it as a client. The constructor fills the ports and the
 * file, which the players then read to connect. A background thread drains the rest of the log
 * until the process ends. Stopping, killing and destruction share one path that signals and waits.
 */
#include "server/support/server_process.h"

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "server/support/server_fixture.h"
#include "support/child_process.h"

namespace server::testing {

ServerProcess::ServerProcess(const std::filesystem::path& dataDir, ServerPorts on,
                             const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> command{support::programBeside("stravelle-server"),
                                     "--data-dir",
                                     dataDir.string(),
                                     "--game-port",
                                     std::to_string(on.game),
                                     "--replay-port",
                                     "0",
                                     "--friend-port",
                                     std::to_string(on.friends),
                                     "--handshake-ms",
                                     std::to_string(unhurriedHandshakeMs),
                                     "--quiet"};
    // The relay must be switched off by name, while the witness channel is left out by saying
    // nothing: the default ports give "--relay-port 0" and no witness option.
    if (on.relay >= 0)
        command.insert(command.end(), {"--relay-port", std::to_string(on.relay)});
    else
        command.emplace_back("--no-relay");
    if (on.witness >= 0) command.insert(command.end(), {"--witness-port", std::to_string(on.witness)});
    command.insert(command.end(), arguments.begin(), arguments.end());
    // This process's write end is closed right after the start, so a server that dies early ends
    // the loop below with an end of file rather than a hang.
    pid_ = support::startProcess(command, environment, output[1]);
    ::close(output[1]);
    FILE* said = ::fdopen(output[0], "r");
    char line[4096] = {};
    char ca[4096] = {};
    bool listening = false;
    while (!listening && std::fgets(line, sizeof line, said)) {
        // Five, not six: the replay port's %*d is matched but neither stored nor counted. Other
        // log lines match fewer and are passed over.
        listening = std::sscanf(line, "listening game=%d replay=%*d ca=%4095s friends=%d relay=%d witness=%d",
                                &ports.game, ca, &ports.friends, &ports.relay, &ports.witness) == 5;
    }
    // Read on, so that its log lines never fill the pipe nor meet a closed one.
    reader_ = std::jthread([said] {
        char rest[4096];
        while (std::fgets(rest, sizeof rest, said)) {
        }
        std::fclose(said);
    });
    if (!listening) {
        // A constructor that throws runs no destructor, and unwinding joins the reader, which
        // returns only once the pipe ends.
        kill9();
        throw std::runtime_error("The server did not say where it listens");
    }
    caFile = ca;
}

ServerProcess::~ServerProcess() { kill9(); }

int ServerProcess::end(int signal, double seconds) {
    // A second end does nothing, as when the destructor follows a stop; kill with pid 0 would
    // signal this process's own group.
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const int code = support::waitForProcess(pid_, seconds);
    pid_ = 0;
    return code;
}

void ServerProcess::kill9() { end(SIGKILL, 10); }

int ServerProcess::stop() { return end(SIGTERM, 60); }

ProcessPlayer::ProcessPlayer(const ServerProcess& server) : game("localhost", server.ports.game, server.caFile) {
    (void)game.login();
    line = std::make_unique<LineClient>("localhost", server.ports.friends, server.caFile);
    line->send("auth", JsonObject{{"sessionToken", game.sessionToken},
                                  {"status", "online"},
                                  {"gameVersion", "1.0"},
                                  {"clientPlatform", "devel"}});
    if (line->waitFor("login", std::chrono::seconds(60)).isNull())
        throw std::runtime_error("The friend service did not log the player in");
}

void ProcessPlayer::queue(std::string_view mode) {
    line->send("start-single-matchmaking",
               JsonObject{{"request", JsonObject{{"regions", JsonObject{{"eu", 25}}},
                                                 {"gameModes", JsonList{std::string(mode)}},
                                                 {"settings", JsonObject{{"pvpMode", false}}}}}});
}

JsonNode ProcessPlayer::matched() {
    return at(line->waitFor("matchmaking-matched", std::chrono::seconds(60)), "data.response");
}

void ProcessPlayer::reconnect(const ServerProcess& server) {
    // Takes the new server's port but keeps the old tokens, without a login. The friend service's
    // connection is left as it was.
    GameClient again("localhost", server.ports.game, server.caFile);
    again.sessionToken = game.sessionToken;
    again.loginToken = game.loginToken;
    again.userId = game.userId;
    game = std::move(again);
}

} // namespace server::testing
