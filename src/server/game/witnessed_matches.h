#pragma once

#include <list>
#include <map>
#include <mutex>

#include "platform/relay/server/match_witness.h"
#include "server/base.h"
#include "server/store/witness_records.h"

namespace server {

/// The records of the online matches that the relays witnessed, by room name, as they are handed over: each in place
/// of the one before from the same room. A room that ended before a second client took a seat, as when the first
/// player leaves after a crash or a lost line, gives its name to the room that its relay opens next under that name,
/// so that the match played there counts. Rooms of the name that another relay, or another run of the relay, opened
/// are kept beside it, `roomsOfAName` in all, and each report is held to the one room where its player took a slot:
/// a room where a player took none contests nothing of that player's. The newest are kept, up to `keptBytes` of
/// digests and `keptMatches` names in all. Safe to call from several threads at once.
class WitnessedMatches {
public:
    /// About 1,500 matches of eight players and ten minutes each.
    static constexpr std::size_t keptBytes = 64 << 20;
    static constexpr std::size_t keptMatches = 8192;
    /// Rooms of one name, on relays of one name or in runs of one relay; one more contests the name for every player.
    static constexpr std::size_t roomsOfAName = 8;

    struct Found {
        corvex::WitnessedMatch match;
        /// The record cannot tell which room the player's match was played in: the player took a slot in two rooms
        /// of the name, or a room that gave way to this one had a client that took no seat in this one, or more rooms
        /// than are kept took the name.
        bool contested = false;
    };

    /// Gives the rooms whose records changed: that of `match`, and those that gave way to the bounds.
    std::vector<std::string> record(const corvex::WitnessedMatch& match);
    /// The record of `room` that a report of `client` is held to: that of the one room of the name where the relay saw
    /// `client` take a slot, else that of the only room of the name; none while there is none, or while rooms of the
    /// name are several and none has seen `client` take a slot yet.
    Option<Found> find(const std::string& room, std::string_view client) const;
    /// What is kept of `room`, to be stored; none once it is forgotten.
    Option<WitnessRecord> stored(const std::string& room) const;
    /// Takes back what was stored, the least recently handed over first, as though it had been handed over again.
    void restore(const std::vector<WitnessRecord>& records);

private:
    /// Forgets the least recently handed over while the bounds are passed, and gives their rooms.
    std::vector<std::string> keepBounds();

    struct Kept {
        /// The first told of first.
        std::vector<WitnessedRoom> rooms;
        /// More rooms took the name than are kept.
        bool contested = false;
        std::size_t bytes = 0;
        std::list<std::string>::iterator age;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Kept, std::less<>> byRoom_;
    /// The least recently handed over first.
    std::list<std::string> order_;
    std::size_t bytes_ = 0;
};

} // namespace server
