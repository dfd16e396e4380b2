#pragma once

#include <bitset>
#include <span>
#include <vector>

#include "sim/bots/waypoint_index.h"
#include "sim/state/frame.h"

namespace detrix {

/// Which characters stand on which waypoint connection.
class ActiveConnections {
public:
    /// One bit for each character slot. Slots, unlike pointers, hold in every copy of the frame.
    using Characters = std::bitset<maxPlayers>;

    ActiveConnections() = default;
    explicit ActiveConnections(size_t connectionCount) : connectionToCharacters(connectionCount) {}

    /// Once a tick, before the bots. The list is read again when next asked of, since only a search with weights
    /// asks, and most ticks have none.
    void update(Frame& f, WaypointIndex& index);
    /// Reads the list of `f` first if it has changed since.
    Characters getCharactersOnConnection(const Frame& f, int32_t connectionIdx) const;
    /// The same for every connection by its index, valid until the next `update`.
    std::span<const Characters> charactersOnConnections(const Frame& f) const;

    /// Lists in the frame the connections within `radius` of each character, or else its closest one. Where the
    /// graph's nodes all stand still, the connections as segments, and their columns, are read of `index`.
    static void recalculateClosestConnections(Frame& f, FP radius, WaypointIndex& index);
    /// Reads that list.
    void initConnectionDict(const Frame& f) const;

private:
    mutable std::vector<Characters> connectionToCharacters;
    /// The connections with a character, whose entries alone need clearing; a connection may be listed twice.
    mutable std::vector<int16_t> marked;
    mutable bool stale = false;
};

} // namespace detrix
