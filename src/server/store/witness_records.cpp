#include "server/store/witness_records.h"

#include <array>

#include "core/json/json.h"

namespace server {
namespace {

constexpr std::string_view witnessedRoomsTable = R"(
CREATE TABLE witnessed_rooms (
    -- Grows with every record kept, so that the rows read back in the order they were kept.
    kept INTEGER PRIMARY KEY AUTOINCREMENT,
    room TEXT NOT NULL UNIQUE,
    -- The witness channel's byte form of the record.
    record BLOB NOT NULL,
    contested INTEGER NOT NULL,
    -- A JSON list of client ids.
    gave_way TEXT NOT NULL
);
)";

constexpr std::array<std::string_view, 1> migrations = {witnessedRoomsTable};

} // namespace

SchemaPart WitnessRecords::schema() { return {"witness", migrations}; }

WitnessRecords::WitnessRecords(Database& database) : database_(migrated(database, schema())) {}

void WitnessRecords::keep(const WitnessRecord& record) {
    JsonList gaveWay;
    for (const std::string& client : record.gaveWay) gaveWay.emplace_back(client);
    Statement(database_,
              "INSERT OR REPLACE INTO witnessed_rooms (room, record, contested, gave_way) VALUES (?, ?, ?, ?)")
        .bind(1, record.match.room)
        .bindBlob(2, record.match.encode())
        .bind(3, std::int64_t(record.contested))
        .bind(4, Json::Serialize(gaveWay))
        .run();
}

void WitnessRecords::forget(std::string_view room) {
    Statement(database_, "DELETE FROM witnessed_rooms WHERE room = ?").bind(1, room).run();
}

std::vector<WitnessRecord> WitnessRecords::all() {
    Statement query(database_, "SELECT room, record, contested, gave_way FROM witnessed_rooms ORDER BY kept");
    std::vector<WitnessRecord> records;
    while (query.step()) {
        try {
            WitnessRecord record{corvex::WitnessedMatch::decode(query.blob(1)), query.integer(2) != 0, {}};
            const JsonNode gaveWay = Json::Deserialize(query.text(3));
            if (!gaveWay.asList()) fail<FormatException>("its clients are no list");
            for (const JsonNode& client : *gaveWay.asList()) {
                if (!client.asText()) fail<FormatException>("a client is no text");
                record.gaveWay.push_back(*client.asText());
            }
            records.push_back(std::move(record));
        } catch (const FormatException& error) {
            logLine(LogSeverity::Warn,
                    format("The witness record of room {0} does not read: {1}", query.text(0), error.message()));
        }
    }
    return records;
}

} // namespace server
