#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/relay/server/match_witness.h"
#include "server/base.h"
#include "server/game/account_limit.h"
#include "server/matchmaking/matchmaker.h"

namespace server {

/// Where and how a `LocalServer` runs.
struct LocalServerOptions {
    /// Holds the database, the certificate authority and the server's certificate; made when missing.
    std::filesystem::path dataDir;
    /// The game content (YAML); empty for the `server` folder of the assets.
    std::filesystem::path contentDir = {};
    /// The authored assets whose ids the content names; empty for the assets folder this program finds.
    std::filesystem::path assetsDir = {};
    /// The address every listener binds; loopback unless an operator opens it. The TLS listeners of a network address
    /// listen on 127.0.0.1 as well, so that the machine's own clients find them as ever.
    std::string host = "127.0.0.1";
    /// The names or addresses that players on other machines dial, which the certificate names besides localhost and
    /// `host` (or, for 0.0.0.0, every address of the machine's interfaces).
    std::vector<std::string> publicHosts = {};
    /// HTTPS game server; 0 takes a free port.
    int gamePort = 0;
    /// TLS replay sink; 0 takes a free port.
    int replayPort = 0;
    /// TLS friend service (friends, party, chat, matchmaking); 0 takes a free port.
    int friendPort = 0;
    /// A TLS handshake not done this long after its connection came is closed, on every listener; none keeps each
    /// listener's own (5 s for the game server, 10 s for the replay sink and the friend service).
    Option<int> handshakeMs = None;
    /// A game-server connection waits this long for its next request, and a stop this long for the replies of the
    /// requests that run; none keeps the listener's 5 s for each.
    Option<int> keepAliveMs = None;
    Option<int> stopGraceMs = None;
    /// A friend-service client whose unsent lines exceed this many bytes is disconnected.
    std::size_t friendQueueBytes = 4 << 20;
    /// A friend-service connection that has not logged in this long after its handshake is closed.
    int friendLoginSeconds = 5;
    /// A friend-service connection that sends nothing, not even a ping, this long is closed; none for three of the
    /// content's ping periods (ten seconds at least), as the game's client pings once a period.
    Option<int> friendIdleSeconds = None;
    /// Players logged in to the friend service at once, and from one address; a login beyond either is told that the
    /// service is full.
    std::size_t friendCapacity = 12'000;
    std::size_t friendCapacityPerAddress = 224;
    /// Friend-service connections open at once, logged in or not; more than `friendCapacity`, so that connections
    /// that have not logged in yet always find a place, taken from the oldest of them when all are held.
    std::size_t friendPlaces = 13'000;
    /// Global chat lines that one player may send a second, after a burst of ten; 0 limits nothing.
    double chatLinesPerSecond = 1;
    /// The time by which a player's allowance of global chat lines grows; for tests, as the friend service's.
    std::function<std::chrono::steady_clock::time_point()> chatClock = std::chrono::steady_clock::now;
    /// Starts the relay in this process, so that its region answers pings and hosts the online matches.
    bool startRelay = true;
    /// The relay's UDP port; 0 takes a free one. Without a relay in this process, the port of the relay of its own on
    /// this host, which the login reply names; 0 names none.
    int relayPort = 0;
    /// The region code under which the relay lists itself.
    std::string relayRegion = "eu";
    /// The step rate of the matches that its seat tickets name; 0 for the game's own.
    std::int32_t simulationRate = 0;
    /// For tests: the clock of the seat tickets' windows, in seconds since the epoch, which the witness channel tells
    /// the relays of their own; none takes the clock of the server's run, which no step of the wall clock moves.
    std::function<std::int64_t()> ticketClock;
    /// The TCP port on which relays in processes of their own hand over the records of their matches; 0 takes a free
    /// one, and none opens no channel. Without it the online matches of such a relay are credited to nobody.
    Option<int> witnessPort = None;
    /// The secret that the channel's records are signed with, shared with those relays; never built in. The players'
    /// seat tickets are signed under a key derived from it, so that those relays check them too; without it under a
    /// random key that only the relay of this process knows.
    std::string witnessSecret = {};
    /// How long a player waits for others before a match against bots, and how many make an online match.
    MatchmakingOptions matchmaking = {};
    /// Requests that exceed this many bytes of body are refused.
    std::size_t maxBodyBytes = 1 << 20;
    /// One line a request (route, status, milliseconds) at INFO.
    bool logRequests = true;
    /// A login of another client version gets the version-mismatch reply; empty accepts every version.
    std::string requiredVersion = {};
    /// Where that reply sends the player.
    std::string updateLink = "https://stravelle.invalid/download";
    /// New accounts that one address may make (a burst, then one each interval); a burst of 0 limits nothing.
    AccountLimit::Settings newAccounts = {};
};

/// The stand-in for the operator's servers: one process, several listeners, one SQLite file.
/// Every listener runs on its own threads; the constructor returns once all of them accept connections. It makes the
/// process ignore SIGPIPE, so that a peer that goes away ends only its own connection.
class LocalServer {
public:
    /// Opens the data folder and starts every listener. Throws `InvalidOperationException` when it cannot.
    explicit LocalServer(const LocalServerOptions& options);
    /// Stops every listener and waits for the requests that are running.
    ~LocalServer();

    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int gamePort() const;
    int replayPort() const;
    int friendPort() const;
    /// 0 when the relay does not run in this process.
    int relayPort() const;
    /// 0 when the witness channel is not open.
    int witnessPort() const;

    /// For example `https://localhost:4711`, which the certificate names.
    std::string gameUrl() const;
    /// The names or addresses that players reach this server at, which its certificate names: the public hosts given,
    /// else the address listened on (every interface's but the loopback's, for 0.0.0.0); localhost last.
    const std::vector<std::string>& playerHosts() const;

    /// The authority's certificate (PEM) for the client's CA-file setting.
    std::filesystem::path caFile() const;

    /// The SQLite file.
    std::filesystem::path databaseFile() const;

    /// The routes the game server serves, each a POST to "/route".
    static const std::vector<std::string>& routes();

    /// Hands the game server what a relay saw of an online match, as the relay in this process does and as the
    /// witness channel does for a relay of its own.
    void witness(const corvex::WitnessedMatch& match);

    /// For tests: the seconds since the epoch that the game server takes for now; 0 for the clock.
    void setNow(std::int64_t seconds);

    /// Idempotent; the destructor calls it.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// `server` below the assets folder that this program finds ($STRAVELLE_ASSETS, or the one above its own file).
std::filesystem::path defaultContentDir();

} // namespace server
