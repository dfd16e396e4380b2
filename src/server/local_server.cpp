#include "server/local_server.h"

#include <algorithm>
#include <array>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/fields/assets_folder.h"
#include "platform/relay/server/server_thread.h"
#include "server/friends/friend_service.h"
#include "server/friends/friend_store.h"
#include "server/game/game_service.h"
#include "server/http/https_listener.h"
#include "server/memory_trimmer.h"
#include "server/replays/replay_sink.h"
#include "server/run_clock.h"
#include "server/store/accounts.h"
#include "server/store/database.h"
#include "server/store/standings.h"
#include "server/store/started_matches.h"
#include "server/store/witness_records.h"
#include "server/tls/certificates.h"
#include "server/witness/witness_listener.h"

namespace server {
namespace {

constexpr std::string_view databaseName = "stravelle.sqlite";

std::filesystem::path prepareDataDir(const std::filesystem::path& folder) {
    if (folder.empty()) throw InvalidOperationException("The local server needs a data folder");
    // A folder made here holds the keys and the accounts, so it is the owner's alone; one that exists keeps its mode.
    if (std::filesystem::create_directories(folder)) ::chmod(folder.c_str(), 0700);
    return folder;
}

/// Each connection holds a descriptor, and the listeners hold many thousands: the soft limit, often 1,024, rises to
/// the hard one. Nothing of the server waits with select(), which could not take descriptors beyond 1,024.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        logLine(LogSeverity::Warn, "The server cannot raise its limit of open descriptors");
}

/// The kernel doubles a process's table of descriptors as they are needed, and while a process has threads each
/// doubling waits until every processor has passed a quiet point: tens of milliseconds on a busy machine, 90 to 120
/// seen, with the accepting thread stopped meanwhile and every handshake behind it. Grown once at the start, before
/// any thread, the table holds this many (8 bytes each) before it must grow again.
constexpr rlim_t reservedDescriptors = 1 << 16;

void reserveDescriptorTable() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const int highest = int(std::min(limit.rlim_cur, reservedDescriptors)) - 1;
    const int any = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (any < 0) return;
    // The lowest free descriptor from `highest` on: the table grows to hold it, and keeps that size once it closes.
    const int last = ::fcntl(any, F_DUPFD_CLOEXEC, highest);
    if (last >= 0) ::close(last);
    ::close(any);
}

/// The loopback beside a network address, so that the machine's own clients, and a relay of its own there, reach a
/// server opened to the network.
std::vector<std::string> loopbackBeside(std::string_view host) {
    if (isWildcardHost(host) || host == "127.0.0.1" || host == "localhost") return {};
    return {"127.0.0.1"};
}

std::vector<std::string> playerHostsOf(const LocalServerOptions& options, const CertificateNames& names) {
    std::vector<std::string> hosts = options.publicHosts;
    if (hosts.empty() && isWildcardHost(options.host)) {
        for (const std::string& address : names.addresses)
            if (!isLoopbackHost(address)) hosts.push_back(address);
    } else if (hosts.empty() && !isLoopbackHost(options.host)) {
        hosts.push_back(options.host);
    }
    hosts.emplace_back("localhost");
    return hosts;
}

std::string urlOf(std::string_view host, int port) {
    const bool bracketed = host.find(':') != std::string_view::npos;
    return format("https://{0}{1}{2}:{3}", bracketed ? "[" : "", host, bracketed ? "]" : "", port);
}

} // namespace

struct LocalServer::State {
    LocalServerOptions options;
    CertificateNames names;
    std::vector<std::string> playerHosts;
    CertificateFiles certificates;
    std::unique_ptr<Database> database;
    std::unique_ptr<GameService> game;
    std::unique_ptr<ReplaySink> replays;
    std::unique_ptr<HttpsListener> https;
    std::unique_ptr<FriendService> friends;
    std::unique_ptr<corvex::RelayServerThread> relay;
    std::unique_ptr<WitnessListener> witness;
    std::unique_ptr<MemoryTrimmer> trimmer;
    bool stopped = false;
};

LocalServer::LocalServer(const LocalServerOptions& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.options = options;
    // A peer that goes away mid-reply must end its connection, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    reserveDescriptorTable();
    state.trimmer = std::make_unique<MemoryTrimmer>(MemoryTrimmer::Options{});
    const std::filesystem::path dataDir = prepareDataDir(options.dataDir);
    try {
        const std::filesystem::path assets =
            options.assetsDir.empty() ? std::filesystem::path(locateAssetsFolder()) : options.assetsDir;
        const std::filesystem::path content = options.contentDir.empty() ? assets / "server" : options.contentDir;
        std::shared_ptr<const GameContent> gameContent = GameContent::load(content, assets);
        state.names = certificateNames(options.host, options.publicHosts);
        state.playerHosts = playerHostsOf(options, state.names);
        state.certificates = ensureCertificates(dataDir, state.names);
        state.database = std::make_unique<Database>(dataDir / databaseName);
        // Each part is checked before any changes, so that a file this server must refuse is left as it was.
        state.database->migrate(std::array{Accounts::schema(), Standings::schema(), FriendStore::schema(),
                                           StartedMatches::schema(), WitnessRecords::schema()});

        // The relays of their own that share the witness secret check the same tickets as the relay of this process.
        const auto seatTickets = std::make_shared<const corvex::SeatTickets>(
            options.witnessSecret.empty() ? corvex::SeatTickets::random() : corvex::SeatTickets(options.witnessSecret));
        // The tickets' windows and the clock that the relays hear run on from the run's start, whatever the wall
        // clock does meanwhile, so that the relays hold every ticket of the run on the clock that issued it.
        const auto runClock = std::make_shared<const RunClock>();
        const std::function<std::int64_t()> ticketClock =
            options.ticketClock ? options.ticketClock : [runClock] { return runClock->seconds(); };
        state.game = std::make_unique<GameService>(
            *state.database, gameContent,
            GameServiceSettings{.requiredVersion = options.requiredVersion,
                                .updateLink = options.updateLink,
                                .matchTimeLimitFrames = options.matchmaking.timeLimitFrames,
                                .newAccounts = options.newAccounts,
                                .simulationAssets = assets,
                                .seatTickets = seatTickets,
                                .simulationRate = options.simulationRate,
                                .ticketClock = ticketClock,
                                .runClock = runClock});
        const std::vector<std::string> alsoHosts = loopbackBeside(options.host);
        TlsListener::Options sink{options.host, options.replayPort};
        sink.alsoHosts = alsoHosts;
        sink.name = "replay sink";
        // A match sends little while gzip fills its window; the sink waits as long as a match can last.
        sink.idleSeconds = 15 * 60;
        sink.maxPerAddress = ReplaySink::maxUploadsPerAddress;
        if (options.handshakeMs) sink.handshakeMs = options.handshakeMs.get();
        state.replays = std::make_unique<ReplaySink>(*state.game, state.certificates, sink, dataDir);
        if (options.startRelay) {
            corvex::ServerSettings relay;
            relay.bind = {options.host, std::uint16_t(options.relayPort)};
            relay.alsoHosts = alsoHosts;
            const auto code = parseEnum<corvex::CloudRegionCode>(options.relayRegion);
            if (code.isNone()) fail<InvalidOperationException>("Unknown relay region '{0}'", options.relayRegion);
            relay.regions = {{code.get(), "default", ""}};
            relay.logEvents = options.logRequests;
            // In this process the record needs no channel: it goes to the game server directly, and the relay's
            // thread does not wait for the disk.
            relay.witness = [game = state.game.get()](const corvex::WitnessedMatch& match) {
                game->witnessSoon(match);
            };
            relay.seatTickets = seatTickets;
            // The region that the matchmaker names in its matches, and so in their tickets.
            relay.name = options.relayRegion;
            // The clock that its tickets are issued on, as the relays apart hear it on the witness channel.
            if (!options.ticketClock)
                relay.serverClock = [runClock](std::chrono::steady_clock::time_point at) {
                    return some(runClock->secondsAt(at));
                };
            state.relay = std::make_unique<corvex::RelayServerThread>(std::move(relay));
        }
        if (options.witnessPort)
            state.witness = std::make_unique<WitnessListener>(
                options.host, options.witnessPort.get(), options.witnessSecret,
                [game = state.game.get()](const corvex::WitnessedMatch& match) { game->witness(match); },
                WitnessLimits{}, ticketClock, alsoHosts);
        FriendServiceOptions friends;
        friends.host = options.host;
        friends.port = options.friendPort;
        friends.alsoHosts = alsoHosts;
        friends.pingPeriodMs = gameContent->friendServicePingPeriodMs;
        // A client pings every period; three missed in a row end its connection.
        friends.idleSeconds = options.friendIdleSeconds.getOrElse(
            int(std::max<std::uint32_t>(3 * gameContent->friendServicePingPeriodMs / 1000, 10)));
        friends.requiredVersion = options.requiredVersion;
        friends.maxQueuedBytes = options.friendQueueBytes;
        friends.loginSeconds = options.friendLoginSeconds;
        friends.maxOnline = options.friendCapacity;
        friends.maxOnlinePerAddress = options.friendCapacityPerAddress;
        friends.maxConnections = options.friendPlaces;
        friends.chatLinesPerSecond = options.chatLinesPerSecond;
        friends.chatClock = options.chatClock;
        friends.matchmaking = options.matchmaking;
        friends.regions = {options.relayRegion};
        if (options.handshakeMs) friends.handshakeMs = options.handshakeMs.get();
        state.friends =
            std::make_unique<FriendService>(*state.game, *state.database, gameContent, state.certificates, friends);
        // Without a relay here, the players are sent to one of its own on the relay's port.
        state.game->announcePorts(state.replays->port(), state.friends->port(),
                                  state.relay ? relayPort() : options.relayPort);
        state.game->onPlayerChanged(
            [friends = state.friends.get()](const std::string& userId) { friends->playerChanged(userId); });

        HttpsListener::Options https{options.host, options.gamePort, options.maxBodyBytes, options.logRequests};
        https.alsoHosts = alsoHosts;
        if (options.handshakeMs) https.handshakeMs = options.handshakeMs.get();
        if (options.keepAliveMs) https.keepAliveMs = options.keepAliveMs.get();
        if (options.stopGraceMs) https.stopGraceMs = options.stopGraceMs.get();
        state.https = std::make_unique<HttpsListener>(
            state.certificates, https,
            [game = state.game.get()](std::string_view route, std::string_view body, std::string_view address) {
                return game->handle(route, body, address);
            });
    } catch (const Exception& error) {
        stop();
        fail<InvalidOperationException>("The local server cannot start: {0}", error.message());
    }
    std::string urls;
    for (const std::string& host : state.playerHosts)
        urls += (urls.empty() ? "" : host == state.playerHosts.back() ? " and " : ", ") + urlOf(host, gamePort());
    // Without a relay of its own, the players go to one on this host at the relay's port.
    const std::string relay = state.relay ? format("relay on UDP port {0}", relayPort())
                                          : format("no relay here, players sent to UDP port {0}", options.relayPort);
    logLine(LogSeverity::Info,
            format("Game server on {0}, replay sink on port {1}, friend service on port {2}, {3}, data in {4}; players "
                   "pass -serverHost {5} -serverCaFile with a copy of {6}",
                   urls, replayPort(), friendPort(), relay, dataDir.string(), state.playerHosts.front(),
                   caFile().string()));
}

LocalServer::~LocalServer() { stop(); }

int LocalServer::gamePort() const { return state_->https ? state_->https->port() : 0; }
int LocalServer::replayPort() const { return state_->replays ? state_->replays->port() : 0; }
int LocalServer::friendPort() const { return state_->friends ? state_->friends->port() : 0; }
void LocalServer::witness(const corvex::WitnessedMatch& match) { state_->game->witness(match); }

int LocalServer::witnessPort() const { return state_->witness ? state_->witness->port() : 0; }

int LocalServer::relayPort() const { return state_->relay ? state_->relay->endpoint().port : 0; }
std::string LocalServer::gameUrl() const { return "https://localhost:" + std::to_string(gamePort()); }
const std::vector<std::string>& LocalServer::playerHosts() const { return state_->playerHosts; }
std::filesystem::path LocalServer::caFile() const { return state_->certificates.authorityCertificate; }
std::filesystem::path LocalServer::databaseFile() const { return state_->options.dataDir / databaseName; }

void LocalServer::stop() {
    if (state_->stopped) return;
    state_->stopped = true;
    if (state_->https) state_->https->stop();
    if (state_->replays) state_->replays->stop();
    if (state_->friends) state_->friends->stop();
    state_->relay.reset();
    state_->witness.reset();
    state_->trimmer.reset();
}

const std::vector<std::string>& LocalServer::routes() { return GameService::routes(); }

void LocalServer::setNow(std::int64_t seconds) { state_->game->setNow(seconds); }

std::filesystem::path defaultContentDir() { return std::filesystem::path(locateAssetsFolder()) / "server"; }

} // namespace server
