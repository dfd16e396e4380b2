#pragma once

#include <list>
#include <map>
#include <mutex>
#include <set>

#include "platform/relay/server/match_witness.h"
#include "server/base.h"
#include "server/store/witness_records.h"

namespace server {

/// The records of the online matches that the relays witnessed, by room name, as they are handed over: each in place
/// of the one before from the same room. A room that ended before a second client took a seat, as when the first
/// player leaves after a crash or a lost line, gives its name to the room that its relay opens next under that name,
/// so that the match played there counts. The newest are kept, up to `keptBytes` of digests and `keptMatches` in all.
/// Safe to call from several threads at once.
class WitnessedMatches {
public:
    /// About 1,500 matches of eight players and ten minutes each.
    static constexpr std::size_t keptBytes = 64 << 20;
    static constexpr std::size_t keptMatches = 8192;

    struct Found {
        corvex::WitnessedMatch match;
        /// Another room took the same name, for another game or version or at another time: a player who was sent
        /// the name may have opened it, so that the record cannot tell which room the match was played in. So does a
        /// room that gave way to this one while a client of it took no seat in this one.
        bool contested = false;
    };

    /// Gives the rooms whose records changed: that of `match`, and those that gave way to the bounds.
    std::vector<std::string> record(const corvex::WitnessedMatch& match);
    Option<Found> find(const std::string& room) const;
    /// What is kept of `room`, to be stored; none once it is forgotten.
    Option<WitnessRecord> stored(const std::string& room) const;
    /// Takes back what was stored, the least recently handed over first, as though it had been handed over again.
    void restore(const std::vector<WitnessRecord>& records);

private:
    /// Forgets the least recently handed over while the bounds are passed, and gives their rooms.
    std::vector<std::string> keepBounds();

    struct Kept {
        Found found;
        /// The clients who took a seat in the rooms that gave way to this one.
        std::set<std::string, std::less<>> gaveWay;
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
