#pragma once

#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "server/base.h"
#include "server/run_clock.h"
#include "server/store/database.h"

namespace server {

/// A match that the server started for one of its players.
struct StartedMatch {
    std::string userId;
    /// Base64 of the SHA-256 of the player's nonce, as the player's entry of the match names it.
    std::string nonceHash;
    /// Seconds since the epoch.
    std::int64_t startedOn = 0;
    /// The matched message as the player was sent it, without the nonce.
    JsonNode matched;
    bool credited = false;
    /// What the match gave, once a report of a player who was in it from its start was played again; null before.
    JsonNode results;
    std::int32_t steps = 0;
    /// The stage of a campaign launch; none for every other match.
    Option<std::uint32_t> campaignStage;
    /// Of a mode without teams, once its results are kept: the player whom its standings put first; empty when none.
    std::string firstPlace;
    /// When it started on the clock of the machine's boot; none for a start of a server that kept none.
    Option<SteadyMoment> steadyStart;
};

/// What one credited report of a match held of one slot that a player joined: a digest for each whole second.
struct ReportedSlot {
    std::string reporter;
    /// The player whose join the slot holds.
    std::string owner;
    std::int32_t firstSecond = 0;
    std::vector<std::uint8_t> digests;
};

/// The matches that the server started, by player and nonce, and whether each was credited: a match is credited once,
/// and only one that was started. An account keeps its latest `keptPerAccount`. The caller holds the database's mutex
/// and, for a change, a transaction.
class StartedMatches {
public:
    /// Far more than a player starts without reporting, even through an outage.
    static constexpr std::size_t keptPerAccount = 64;

    /// Its tables' versions and their steps.
    static SchemaPart schema();

    /// Creates the table when missing.
    explicit StartedMatches(Database& database);

    /// Records a start; one of the same player and nonce stays as it was.
    void record(const StartedMatch& match);
    /// None for a match never started for that player, or one forgotten since.
    Option<StartedMatch> find(const std::string& userId, std::string_view nonceHash);
    /// Marks a start credited, its match played until `playedUntil` (seconds since the epoch) at the soonest, and
    /// until `playedUntilBootMs` on the clock of the boot that it started in, where that is the boot of now.
    void markCredited(const std::string& userId, std::string_view nonceHash, std::int64_t playedUntil,
                      Option<std::int64_t> playedUntilBootMs = None);
    /// Whether another match of the same player that was credited was under way between the start of `match` and
    /// `playedUntil`: on the clock of the boot that both started in, given `playedUntilBootMs` on it, else on the
    /// wall clock.
    bool overlapsCredited(const StartedMatch& match, std::int64_t playedUntil,
                          Option<std::int64_t> playedUntilBootMs = None);
    /// Keeps what the match of `match` gave for each of its players' starts, and who came first in a mode without
    /// teams: the players who joined it late report inputs that do not go back to its start.
    void recordResults(const StartedMatch& match, const JsonNode& results, std::int32_t steps,
                       std::string_view firstPlace);
    /// Keeps what the credited report of the player of `match` held of each slot, in place of any kept before.
    void recordSlots(const StartedMatch& match, const std::vector<ReportedSlot>& slots);
    /// What every credited report of the match of `match` held of the slot of `owner`, the player's own among them.
    std::vector<ReportedSlot> reportedSlots(const StartedMatch& match, std::string_view owner);

private:
    Database& database_;
};

} // namespace server
