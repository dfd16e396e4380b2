#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/content/game_content.h"
#include "server/matchmaking/matchmaker.h"
#include "server/store/database.h"
#include "server/tls/certificates.h"

namespace server {

class GameService;

struct FriendServiceOptions {
    std::string host = "127.0.0.1";
    /// 0 for any free port.
    int port = 0;
    /// Connections open at once; one that has not logged in gives up its place to a new one when all are taken.
    std::size_t maxConnections = 13'000;
    /// Players logged in at once, and from one address (an IPv6 network by its /64 prefix), within the address's
    /// places with room left for its connections still logging in: a login beyond either is answered with the error
    /// "full" and its connection closed, so that the client can say so and try again later. A player's newer
    /// connection takes the place of its older one.
    std::size_t maxOnline = 12'000;
    std::size_t maxOnlinePerAddress = 224;
    /// A connection that has not logged in this long after its handshake is closed; a client logs in at once.
    int loginSeconds = 5;
    /// A TLS handshake not done this long after the connection came is closed; it holds no thread meanwhile.
    int handshakeMs = 10'000;
    /// Connections open at once from one address, in their handshake or not, so that one cannot take every place.
    std::size_t maxPerAddress = 256;
    /// A line, without its line feed, must be shorter than this.
    std::size_t maxLineBytes = 262'144;
    /// An idle connection gets an empty line this often.
    std::uint32_t pingPeriodMs = 30'000;
    /// A client that sends nothing, not even a ping, for this long is disconnected.
    int idleSeconds = 120;
    /// A client whose unsent lines exceed this is disconnected rather than buffered without end.
    std::size_t maxQueuedBytes = 4 << 20;
    /// A chat line's text may hold this many characters (code points), as many as the game's chat input takes.
    std::size_t maxChatCharacters = 120;
    /// Global chat lines sent after the login, at most this many and this many bytes together, and kept in the
    /// database.
    std::size_t chatHistoryLines = 50;
    std::size_t chatHistoryBytes = 64 << 10;
    std::size_t chatStoredLines = 1000;
    /// Global chat lines that one connection may send a second, after a burst of `chatBurstLines`; the rest are
    /// dropped, so that one player cannot flood everyone's chat and its stored history. 0 limits nothing.
    double chatLinesPerSecond = 1;
    std::size_t chatBurstLines = 10;
    /// The time by which that allowance grows. For tests, whose time passes only as they move it, so that a stall of
    /// the process within a burst lets no more lines through.
    std::function<std::chrono::steady_clock::time_point()> chatClock = std::chrono::steady_clock::now;
    /// A client of another version is told so and disconnected; empty accepts every version.
    std::string requiredVersion = {};
    MatchmakingOptions matchmaking = {};
    /// The relay regions that host online matches (region codes), the first preferred.
    std::vector<std::string> regions = {"eu"};
    /// Further addresses listened on at the same port, such as the loopback beside a network address.
    std::vector<std::string> alsoHosts = {};
};

/// The friend service: TLS over TCP, one JSON object {"type", "data"} a line each way, an empty line a ping. It
/// authenticates a client by its game session, keeps friends, requests and the global chat in the server's database,
/// holds parties and presence in memory, and runs the matchmaker. Its connections share one event loop and a few
/// workers that handle their lines; each has a bounded queue of lines to send, written in batches.
class FriendService {
public:
    FriendService(GameService& game, Database& database, std::shared_ptr<const GameContent> content,
                  const CertificateFiles& certificates, FriendServiceOptions options);
    ~FriendService();
    FriendService(const FriendService&) = delete;
    FriendService& operator=(const FriendService&) = delete;

    int port() const;
    /// Tells the player's friends and party what changed of its profile (nickname, level, rating, character, weapon,
    /// skin), once the game server has stored a request of that player. Never throws.
    void playerChanged(const std::string& userId);

    /// Clients authenticated now.
    std::size_t online() const;
    /// Ends every connection and the matchmaker; idempotent.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace server
