/*
 * Runs the local game services in one process. The command line fills LocalServerOptions, the
 * LocalServer built from them does the work, and the main thread only sleeps until SIGINT or
 * SIGTERM sets a flag. Once the server is up, one line on standard output gives the ports and the
 * CA file. Listing the routes needs no server and returns early, and a failure to start is logged
 * and gives status 1.
 */
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include <CLI/CLI.hpp>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/relay/server/witness_channel.h"
#include "server/local_server.h"

namespace {

// Set by the signal handler and checked by main's waiting loop.
volatile std::sig_atomic_t stopRequested = 0;

} // namespace

int main(int argc, char** argv) {
    using namespace qel::lib;
    // The defaults must be in place before the options are declared: capture_default_str copies
    // the value of that moment into the help text.
    server::LocalServerOptions options;
    options.gamePort = 8080;
    options.replayPort = 8081;
    options.friendPort = 8082;
    options.relayPort = 7340;
    // The option is in seconds while the setting is in milliseconds, so the default is converted
    // for the help text and the result converted back after parsing.
    double botMatchWaitSeconds = double(options.matchmaking.botMatchWait.count()) / 1000;
    bool noRelay = false;
    bool listRoutes = false;

    CLI::App app(
        "The local stand-in for Stravelle's online servers: the HTTPS game server, the replay sink, the friend "
        "service with its matchmaker, and a relay region, with the players in one SQLite file.",
        "stravelle-server");
    // Not marked as required for CLI11, because --list-routes works without it; the check follows
    // by hand once the routes are dealt with.
    app.add_option("--data-dir", options.dataDir,
                   "The folder of the database, the certificates and the CA file (required)")
        ->type_name("DIR");
    app.add_option("--host", options.host,
                   "The address to listen on; 0.0.0.0 opens the server to the network. For another address the TLS "
                   "listeners listen on 127.0.0.1 as well")
        ->type_name("ADDRESS")
        ->capture_default_str();
    app.add_option("--public-host", options.publicHosts,
                   "A name or address that players on other machines dial, which the certificate names besides "
                   "those listened on; may be given more than once")
        ->type_name("NAME");
    app.add_option("--game-port", options.gamePort, "The HTTPS game server's port; 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--replay-port", options.replayPort, "The TLS replay sink's port; 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--friend-port", options.friendPort,
                   "The TLS friend service's port (friends, party, chat, matchmaking); 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--relay-port", options.relayPort,
                   "The UDP port of the relay started in this process; 0 takes a free one. With --no-relay, the "
                   "port of the stravelle-relay on this host that the players are sent to")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--relay-region", options.relayRegion, "The region code under which the relay lists itself")
        ->type_name("CODE")
        ->capture_default_str();
    app.add_flag("--no-relay", noRelay, "Start no relay: online matches then need a stravelle-relay of their own");
    app.add_option("--bot-match-wait", botMatchWaitSeconds,
                   "Seconds a player waits for others before a match against bots")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--online-match-players", options.matchmaking.playersForOnlineMatch,
                   "Players of one mode that make an online match at once")
        ->type_name("N")
        ->check(CLI::Range(2, 8))
        ->capture_default_str();
    app.add_option("--team-size", options.matchmaking.teamSize, "Seats of a team; bots fill those that players leave")
        ->type_name("N")
        ->check(CLI::Range(1, 4))
        ->capture_default_str();
    // At 60 frames a second, 10800 is a limit of three minutes.
    app.add_option("--match-frames", options.matchmaking.timeLimitFrames,
                   "The time limit of every matched and campaign match in frames, 60 a second; 0 keeps the map's")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--content-dir", options.contentDir, "The game content; by default assets/server")->type_name("DIR");
    app.add_option("--assets-dir", options.assetsDir, "The authored assets; by default the assets folder found")
        ->type_name("DIR");
    app.add_option("--accounts-per-address", options.newAccounts.burst,
                   "New accounts one address may make at once, then one a minute; 0 limits nothing")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--max-body-bytes", options.maxBodyBytes, "The largest request body accepted")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--required-version", options.requiredVersion,
                   "Only this client version may log in; by default every version")
        ->type_name("TEXT");
    app.add_option("--update-link", options.updateLink, "Where a client of another version is sent")
        ->type_name("URL")
        ->capture_default_str();
    // The callback only ever turns the logging off; without the flag the default of the options
    // stands.
    app.add_flag(
        "--quiet", [&](std::int64_t) { options.logRequests = false; }, "No log line for each request");
    // 0 means that the option was not given, which the check for a positive number keeps apart
    // from what a user can enter.
    int handshakeMs = 0;
    app.add_option("--handshake-ms", handshakeMs,
                   "Milliseconds within which a connection's TLS handshake must be done, on every listener; by "
                   "default 5000 for the game server, 10000 for the replay sink and the friend service")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    // Here 0 is a real choice, a free port, so -1 marks the option as not given; the range check
    // keeps a user from entering it.
    int witnessPort = -1;
    app.add_option("--witness-port", witnessPort,
                   "The TCP port on which relays of their own hand over what they saw of their matches, signed with "
                   "the secret in $STRAVELLE_WITNESS_SECRET; 0 takes a free one. Without it, and without a relay in "
                   "this process, no online match is credited")
        ->type_name("N")
        ->check(CLI::Range(0, 65535));
    app.add_flag("--list-routes", listRoutes, "Print the routes served and exit");
    // Returns from main on a bad argument or on --help.
    CLI11_PARSE(app, argc, argv);

    // Comes before the check of the data folder, and neither touches the disk for one nor opens a
    // port.
    if (listRoutes) {
        for (const std::string& route : server::LocalServer::routes()) std::printf("%s\n", route.c_str());
        return 0;
    }
    options.startRelay = !noRelay;
    // Left unset, each listener keeps its own default; a value given replaces them all.
    if (handshakeMs > 0) options.handshakeMs = some(handshakeMs);
    // The cast drops any part of a millisecond: 2.5 seconds become 2500 ms, and 0.0004 become 0.
    options.matchmaking.botMatchWait = std::chrono::milliseconds(std::int64_t(botMatchWaitSeconds * 1000));
    if (options.dataDir.empty()) {
        std::fprintf(stderr, "--data-dir is required\nRun with --help for more information.\n");
        return 106;
    }
    try {
        // The secret is read from the environment only when a witness port is asked for. This
        // stands inside the try, so that an Exception about the secret is logged like one from the
        // server.
        if (witnessPort >= 0) {
            options.witnessPort = some(witnessPort);
            options.witnessSecret = corvex::witness_channel::secretFromEnvironment();
        }
        // Must come before the line below, which asks it for the ports really taken, as any of
        // those in the options may be 0.
        server::LocalServer local(options);
        // One line that scripts and tests read.
        std::printf("listening game=%d replay=%d ca=%s friends=%d relay=%d witness=%d\n", local.gamePort(),
                    local.replayPort(), local.caFile().c_str(), local.friendPort(), local.relayPort(),
                    local.witnessPort());
        // Standard output is buffered in full when it goes to a pipe, so without this a script
        // waiting for the line would not see it while the server runs.
        std::fflush(stdout);
        // Installed after the server has started; until then either signal has its default action
        // and ends the process at once.
        for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { stopRequested = 1; });
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The flag is noticed within about 100 ms. `local` is destroyed when the try block ends,
        // after this line is logged.
        logLine(LogSeverity::Info, "Stopping");
    } catch (const Exception& error) {
        // The library's own exceptions carry their text in message(), so they are caught apart
        // from the standard ones.
        logLine(LogSeverity::Error, error.message());
        return 1;
    } catch (const std::exception& error) {
        // The system's own, such as a data folder that cannot be made.
        logLine(LogSeverity::Error, error.what());
        return 1;
    }
}
