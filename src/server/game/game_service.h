#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/relay/server/match_witness.h"
#include "platform/relay/server/seat_tickets.h"
#include "server/base.h"
#include "server/content/game_content.h"
#include "server/game/account_limit.h"
#include "server/game/rules.h"
#include "server/run_clock.h"
#include "server/store/accounts.h"

namespace server {

struct GameServiceSettings {
    /// A login of another version gets the version-mismatch reply; empty accepts every version.
    std::string requiredVersion;
    std::string updateLink = "https://stravelle.invalid/download";
    /// Announced in the login reply; 0 announces none.
    int replayPort = 0;
    int friendPort = 0;
    /// The UDP port of the relay's name server on this host; 0 announces none, and clients then look on their default.
    int relayPort = 0;
    /// The time limit of matched and campaign matches in frames, 60 a second, when it replaces the maps'; 0 for none.
    std::int32_t matchTimeLimitFrames = 0;
    /// New accounts that one address may make; a login beyond them that would make one is refused.
    AccountLimit::Settings newAccounts = {};
    /// The authored assets that reported matches are played again with.
    std::filesystem::path simulationAssets;
    /// Reported matches played again at once; the reports beyond them wait.
    std::size_t matchChecksAtOnce = 2;
    /// Under which the players of an online match are given the tickets of their seats, which its relay checks; none
    /// gives none.
    std::shared_ptr<const corvex::SeatTickets> seatTickets;
    /// The step rate that the tickets hold the matches to; 0 for the game's own.
    std::int32_t simulationRate = 0;
    /// The clock of the tickets' windows, in seconds since the epoch, which the witness channel tells the relays;
    /// none takes the run's. For tests, as a server's clock that runs ahead of a relay's.
    std::function<std::int64_t()> ticketClock;
    /// The clocks of this run of the server, which the reports' times and, without `ticketClock`, the tickets' windows
    /// are measured on; none makes one.
    std::shared_ptr<const RunClock> runClock;
};

struct HttpReply {
    int status = 200;
    std::string body;
    /// Seconds after which the client may ask again, sent as Retry-After; 0 for no such header.
    std::uint32_t retryAfterSeconds = 0;
};

/// A replay that the sink received whole: the header's fields and the gzip stream after it.
struct ReplayUpload {
    std::string clientMeta;
    std::string replayId;
    std::string sessionToken;
    std::vector<std::uint8_t> data;
};

/// The game server's protocol over the store: one call for each POST. Safe to call from several threads at once;
/// each call runs alone, and a change is committed before the call returns.
class GameService {
public:
    GameService(Database& database, std::shared_ptr<const GameContent> content, GameServiceSettings settings);
    ~GameService();

    /// The reply to a POST of `body` to `route` (without the leading "/") from the numeric `address` of the client,
    /// which the limit of new accounts counts by; an empty one counts for nothing. Never throws.
    HttpReply handle(std::string_view route, std::string_view body, std::string_view address = {});

    /// The account of a session token, for the other listeners of the server.
    Option<std::string> userOfSession(std::string_view sessionToken);

    /// Players whose name begins with `prefix` (ASCII letters in either case), the oldest accounts first, but
    /// `except`; at most `limit`. Read apart from the requests that change the file.
    std::vector<std::string> playersNamed(std::string_view prefix, const std::string& except, std::size_t limit);

    /// Remembers that each player of `replies` (user id and matched message, as the friend service sends them) was
    /// started on that match, so that its report is credited once; committed before it returns.
    void recordMatchStarts(const std::vector<std::pair<std::string, JsonNode>>& replies);
    /// Gives each player of `replies` whose match is online the ticket of its seat in the match's relay room, as
    /// "seatTicket" in the session mode of its own message, which no other player is sent. The ticket holds for the
    /// relay of the match's region, from now until the longest match could have ended, for clients of `version`, in a
    /// match of as many slots as `replies` has players, one a seat, at the game's step rate and input size.
    void issueSeatTickets(std::vector<std::pair<std::string, JsonNode>>& replies, const std::string& version) const;

    /// Stores an upload whose session token is valid; false for one that is not.
    bool storeReplay(const ReplayUpload& upload);

    /// Every route that `handle` serves: those whose reply the menus read, the login, then the session actions.
    static const std::vector<std::string>& routes();

    /// The ports that the login reply names; 0 names none. Set once the listeners run.
    void announcePorts(int replayPort, int friendPort, int relayPort = 0);

    /// Called with the player's id after each of its requests has been committed, outside the database's lock, so
    /// that the friend service can tell others what changed. Set once, before requests arrive.
    void onPlayerChanged(std::function<void(const std::string& userId)> listener);

    /// For tests: the seconds since the epoch that the rules take for now; 0 for the clock. While it is set, the
    /// reports' times are measured on it as on the wall clock, and not on the boot's.
    void setNow(std::int64_t seconds);

    /// Keeps what a relay saw of an online match, in place of what it told before of the same room, for the checks of
    /// the match's reports; committed to the file before it returns, so that a relay that it acknowledges may forget
    /// it. Safe on any thread; throws `DatabaseException` when it cannot be stored.
    void witness(const corvex::WitnessedMatch& match);
    /// The same for a relay in this process, which waits for no disk: the checks see the record at once, and a thread
    /// of the service's own stores it a few milliseconds later, every record that came meanwhile in one commit.
    void witnessSoon(const corvex::WitnessedMatch& match);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace server
