/*
 * Runs the relay as a process of its own: the command line becomes ServerSettings, and one loop
 * then polls the server until SIGINT or SIGTERM sets a flag. With a witness address, a
 * WitnessSender and the seat tickets, both made from one secret, are put into the settings before
 * the server is built from them. An optional status file is fed from the same loop. An Exception
 * from the setup or the serving is logged, with the cause that a second bind reveals if there is
 * one, and ends the program with status 1.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/relay/server/queued_log.h"
#include "platform/relay/server/relay_server.h"
#include "platform/relay/server/status_file.h"
#include "platform/relay/server/witness_channel.h"

using namespace corvex;

namespace {

// Written by the signal handler and read by the loop in serve; this type is one that a handler may
// set.
volatile std::sig_atomic_t stopRequested = 0;

/// "CODE" for this relay, or "CODE=HOST[:PORT]" for another.
Region parseRegion(std::string_view text) {
    // Without a '=' this is npos, and substr(0, npos) is the whole text, so "eu" is read as a code
    // by itself.
    const auto equals = text.find('=');
    const auto code = parseEnum<CloudRegionCode>(text.substr(0, equals));
    if (code.isNone()) fail<ArgumentException>("Unknown region code in '{0}'.", text);
    // The empty address marks a region that this relay serves itself.
    if (equals == std::string_view::npos) return {code.get(), "default", ""};

    const auto endpoint = Endpoint::parse(text.substr(equals + 1));
    if (endpoint.isNone()) fail<ArgumentException>("Invalid address in '{0}'.", text);
    return {code.get(), "default", endpoint.get().ToString()};
}

/// Why the relay could not take its UDP port, found by trying it once more; empty when that is not known.
std::string whyNotListening(const Endpoint& at) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(at.port));
    // Only a numeric IPv4 address passes; for a host name there is no probe and no reason is
    // given.
    if (inet_pton(AF_INET, at.host.c_str(), &address.sin_addr) != 1) return {};
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) return {};
    const int failed = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Read before close, which may overwrite errno.
    const int error = errno;
    close(probe);
    // The port can be taken now, so the failure had another cause or has passed, and nothing is
    // claimed about it.
    if (failed == 0) return {};
    switch (error) {
        case EADDRINUSE: return "the port is in use by another program";
        case EACCES: return "permission is denied; a port below 1024 needs privileges";
        case EADDRNOTAVAIL: return "this machine has no such address";
        default: return std::strerror(error);
    }
}

// Blocks until a stop is requested. What the server's constructor throws goes on to main. `sender`
// may be null and is not owned; it must outlive this call, as the status text reads it.
void serve(const ServerSettings& settings, const std::string& statusFile, const WitnessSender* sender) {
    RelayServer server(settings);
    // The handler only sets the flag, since little else is allowed inside one. The loop sees it
    // after the poll in progress returns.
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { stopRequested = 1; });
    std::unique_ptr<StatusFile> status;
    if (!statusFile.empty()) {
        // The callback refers to `server` and `sender` by reference. `status` is declared after
        // `server`, so it is destroyed first and cannot ask a server that is gone.
        status = std::make_unique<StatusFile>(statusFile, [&] {
            auto now = server.status();
            if (sender)
                now += format("server_clock={0}\nrecords_taken={1}\nrecords_waiting={2}\n",
                              sender->serverClock().at(std::chrono::steady_clock::now()).isSome() ? 1 : 0,
                              sender->taken(), sender->waiting());
            return now;
        });
        // Written before the relay listens, for a tool that waits for the port.
        status->update(StatusFile::Clock::now());
        // Waits for the write that update handed over, which makes the order promised above hold.
        status->drain();
    }
    // The port comes from the server and not from the settings, where 0 stands for a free one.
    logLine(LogSeverity::Info, format("Listening on {0}:{1}", settings.bind.host, server.port()));
    // The status file's writes are handed to its thread, so that no turn waits on its disk.
    while (!stopRequested) {
        server.poll();
        if (status) status->update(StatusFile::Clock::now());
    }
    // Its last counts, which a change within the last interval left unwritten, written whole before the relay goes.
    if (status) status->settle();
}

} // namespace

int main(int argc, char** argv) {
    ServerSettings settings;
    std::vector<std::string> regions;

    CLI::App app("The relay that carries Stravelle's online matches.", "stravelle-relay");
    app.add_option("--bind", settings.bind.host, "The address to listen on; 0.0.0.0 for all")
        ->type_name("ADDRESS")
        ->capture_default_str();
    app.add_option("--port", settings.bind.port, "The UDP port; 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--region", regions, "A region to list, such as us=relay.example.org; without a host, this relay")
        ->type_name("CODE[=HOST[:PORT]]")
        ->default_str("eu");
    app.add_option("--empty-match-limit", settings.arbiter.endWhenAllAbsentFor,
                   "Seconds that a match waits while all its players are absent, before its room ends")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-waiting-per-address", settings.maxWaitingPerAddress,
                   "Connections from one address that may wait at once without having said hello")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    std::string witness;
    app.add_option("--witness", witness,
                   "The game server's witness channel, which is told what the relay saw of each match, signed with the "
                   "secret in $STRAVELLE_WITNESS_SECRET; with it a client takes only the seat whose ticket from that "
                   "server it shows, and without it the server credits none of this relay's matches")
        ->type_name("HOST:PORT");
    app.add_option("--name", settings.name,
                   "The relay's name in the game server's seat tickets, the region that the server matches its rooms "
                   "to; by default the first region that it serves itself")
        ->type_name("REGION");
    std::string statusFile;
    app.add_option(
           "--status-file", statusFile,
           "A file for tools, written before the relay listens, replaced whole within a second of a change (when its "
           "disk keeps up) but no more often, and once more as it stops: one KEY=VALUE a line, the port, the clients "
           "and rooms of now, and since the start the seats taken (joins), rooms_opened, the connections dropped and "
           "of those the never_greeted, that never entered the lobby; with --witness, server_clock (1 once the game "
           "server's clock is heard), records_taken by the server and the rooms whose records are waiting for it "
           "(records_waiting)")
        ->type_name("PATH");
    bool quiet = false;
    app.add_flag("--quiet", quiet, "Log no line for each connection, room and disconnection");
    // The macro returns from main on a bad argument or on --help, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    settings.logEvents = !quiet;
    // Before anything that logs starts, and gone after all of it: no turn of the loop waits on the log's disk or pipe.
    const QueuedLog log;

    try {
        // The regions that the settings start with stay unless at least one --region is given;
        // those given replace them and are not added to them.
        if (!regions.empty()) settings.regions.clear();
        // Parsed here and not while CLI11 reads the options, so that a bad region is logged and
        // ends with status 1 like other failures of the setup.
        for (const auto& region : regions) settings.regions.push_back(parseRegion(region));
        std::unique_ptr<WitnessSender> sender;
        if (!witness.empty()) {
            const auto endpoint = Endpoint::parse(witness);
            // The port must be written out: a text without ':' is refused even if Endpoint::parse
            // takes it.
            if (endpoint.isNone() || witness.find(':') == std::string::npos)
                fail<ArgumentException>("Invalid witness channel address '{0}'.", witness);
            const std::string secret = witness_channel::secretFromEnvironment();
            sender = std::make_unique<WitnessSender>(endpoint.get(), secret);
            // Holds `sender` by reference, as does the clock below. It is therefore declared
            // outside this block, to live until serve has returned and its server is gone.
            settings.witness = [&sender](const WitnessedMatch& match) { sender->send(match); };
            // The server whose witness it is gives its players their seats' tickets under the same secret, and holds
            // their windows to its clock, which it gives on the channel.
            settings.seatTickets = std::make_shared<const SeatTickets>(secret);
            settings.serverClock = [&sender](std::chrono::steady_clock::time_point at) {
                return sender->serverClock().at(at);
            };
        }
        // Without --witness the pointer is null, and the status file leaves out the three lines
        // about the witness channel.
        serve(settings, statusFile, sender.get());
    } catch (const Exception& error) {
        const std::string why = whyNotListening(settings.bind);
        logLine(LogSeverity::Error, why.empty() ? error.message() : format("{0} Why: {1}.", error.message(), why));
        return 1;
    }
}
