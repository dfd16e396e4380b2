#pragma once

#include <string>
#include <vector>

#include "platform/relay/server/match_witness.h"
#include "server/store/database.h"

namespace server {

/// One room of a name as a relay opened it, with the clients who took a seat in the rooms of its relay's run that
/// gave way to it.
struct WitnessedRoom {
    corvex::WitnessedMatch match;
    std::vector<std::string> gaveWay;

    friend bool operator==(const WitnessedRoom&, const WitnessedRoom&) = default;
};

/// What the server keeps of one relay room name: the record of the first room told of, whether more rooms took the
/// name than are kept, the clients who took a seat in the rooms that gave way to it, and the rooms of the same name
/// that other relays, or other runs of its relay, opened.
struct WitnessRecord {
    corvex::WitnessedMatch match;
    bool contested = false;
    std::vector<std::string> gaveWay;
    std::vector<WitnessedRoom> elsewhere;

    friend bool operator==(const WitnessRecord&, const WitnessRecord&) = default;
};

/// The witness records of the relays' rooms, one a room name, so that a match that a relay told of and forgot once it
/// was acknowledged is still known after a restart. The caller holds the database's mutex and a transaction.
class WitnessRecords {
public:
    /// Its table's part of the database, for migrating every part at once.
    static SchemaPart schema();

    /// Creates the table when missing.
    explicit WitnessRecords(Database& database);

    /// Keeps `record` in place of the one of its room, as the newest.
    void keep(const WitnessRecord& record);
    /// Forgets the record of `room`; nothing when there is none.
    void forget(std::string_view room);
    /// Every record, the least recently kept first. A row that no longer reads is skipped, with a log line.
    std::vector<WitnessRecord> all();

private:
    Database& database_;
};

} // namespace server
