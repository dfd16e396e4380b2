#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "server/base.h"

namespace server {

using MatchClock = std::chrono::steady_clock;

struct MatchmakingOptions {
    /// Players of one mode that make an online match at once.
    std::size_t playersForOnlineMatch = 2;
    /// Seats of a team; bots take the seats that players leave.
    std::size_t teamSize = 3;
    /// After this wait without enough players, a lone player plays offline against bots and a party online alone.
    std::chrono::milliseconds botMatchWait{5000};
    /// The time limit of every match, in the match's frames (60 a second); 0 keeps the map's own.
    std::int32_t timeLimitFrames = 0;
};

/// One player, or one party, waiting for a match.
struct MatchTicket {
    /// The user id of a lone player, or the party's id.
    std::string owner;
    /// The players, the party's leader first.
    std::vector<std::string> users;
    /// Mode texts ("payload", ...), in the order of preference.
    std::vector<std::string> modes;
    bool ranked = false;
    /// Region code to ping in milliseconds, of every player.
    std::vector<std::map<std::string, std::int64_t>> pings;
    MatchClock::time_point since{};
    /// The game version of its players, who meet only players of the same version.
    std::string version;
};

/// A match the matchmaker has put together; it is no longer queued.
struct PlannedMatch {
    std::string mode;
    bool online = true;
    /// The relay region of an online match.
    std::string region;
    std::vector<MatchTicket> tickets;
    /// The game version of its players.
    std::string version;

    std::size_t users() const;
};

/// Queues tickets by mode and forms matches: online as soon as enough players share a mode, else, after the wait,
/// against bots. Not thread-safe: its owner serialises the calls.
class Matchmaker {
public:
    /// `regions` are the relay regions that can host a match, the first preferred when pings do not decide.
    Matchmaker(MatchmakingOptions options, std::vector<std::string> regions);

    /// False when the owner is queued already or no mode is left.
    bool enqueue(MatchTicket ticket);
    /// False when the owner was not queued.
    bool cancel(const std::string& owner);
    bool isQueued(const std::string& owner) const;
    std::size_t queued() const { return tickets_.size(); }

    /// The matches due at `now`, oldest tickets first; their tickets leave the queue.
    std::vector<PlannedMatch> poll(MatchClock::time_point now);

    /// The region whose worst ping among the tickets' players is lowest, of those every player measured; else the
    /// first region.
    std::string chooseRegion(const std::vector<MatchTicket>& tickets) const;

    const MatchmakingOptions& options() const { return options_; }

private:
    Option<PlannedMatch> formOnline();

    MatchmakingOptions options_;
    std::vector<std::string> regions_;
    /// Oldest first.
    std::vector<MatchTicket> tickets_;
};

} // namespace server
