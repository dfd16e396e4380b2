/*
 * Keeps the witness records in one database table, a row for each room name, with the match in its
 * own byte form and the lists of clients and of rooms elsewhere as JSON text. The constructor
 * brings the table up to date through the migrations, which the statements further down rely on.
 * What `keep` writes, `all` reads back through `clientsIn` and `roomsIn`, so a change to the
 * stored form has to be made on both sides.
 */
#include "server/store/witness_records.h"

#include <array>

#include "core/exts/encodings.h"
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

/// A JSON list of the rooms of the name elsewhere, each {"record": the Base64 of its byte form, "gaveWay": [client]}.
constexpr std::string_view elsewhereColumn =
    "ALTER TABLE witnessed_rooms ADD COLUMN elsewhere TEXT NOT NULL DEFAULT '[]'";

// The order matters: the second step alters the table that the first creates. Its default of '[]'
// makes rows from before that step read as having no rooms elsewhere.
constexpr std::array<std::string_view, 2> migrations = {witnessedRoomsTable, elsewhereColumn};

JsonList clientsOf(const std::vector<std::string>& clients) {
    JsonList list;
    for (const std::string& client : clients) list.emplace_back(client);
    return list;
}

std::vector<std::string> clientsIn(const JsonNode& node) {
    if (!node.asList()) fail<FormatException>("its clients are no list");
    std::vector<std::string> clients;
    for (const JsonNode& client : *node.asList()) {
        if (!client.asText()) fail<FormatException>("a client is no text");
        clients.push_back(*client.asText());
    }
    return clients;
}

// Any mismatch of shape throws `FormatException`, which `all` turns into a skipped row, so one bad
// entry here costs the whole record.
std::vector<WitnessedRoom> roomsIn(const JsonNode& node) {
    if (!node.asList()) fail<FormatException>("its rooms elsewhere are no list");
    std::vector<WitnessedRoom> rooms;
    for (const JsonNode& room : *node.asList()) {
        const JsonObject* fields = room.asObject();
        const JsonNode* record = fields ? fields->find("record") : nullptr;
        const JsonNode* gaveWay = fields ? fields->find("gaveWay") : nullptr;
        // When the entry is no object, both pointers are null, so this one test covers that case
        // too. The shape of `gaveWay` is left to `clientsIn`.
        if (!record || !record->asText() || !gaveWay) fail<FormatException>("a room elsewhere has no record");
        const auto bytes = Base64::decode(*record->asText());
        rooms.push_back({corvex::WitnessedMatch::decode(bytes), clientsIn(*gaveWay)});
    }
    return rooms;
}

} // namespace

SchemaPart WitnessRecords::schema() { return {"witness", migrations}; }

WitnessRecords::WitnessRecords(Database& database) : database_(migrated(database, schema())) {}

void WitnessRecords::keep(const WitnessRecord& record) {
    JsonList elsewhere;
    for (const WitnessedRoom& room : record.elsewhere) {
        const lockstep::Bytes bytes = room.match.encode();
        elsewhere.emplace_back(JsonObject{{"record", Base64::encode(std::span<const std::uint8_t>(bytes))},
                                          {"gaveWay", clientsOf(room.gaveWay)}});
    }
    // `room` is unique, so a repeated name deletes the old row and inserts one with a new, higher
    // `kept`. With A kept as 1 and B as 2, keeping A again gives it 3, and `all` then returns B
    // before A.
    Statement(database_,
              "INSERT OR REPLACE INTO witnessed_rooms (room, record, contested, gave_way, elsewhere) "
              "VALUES (?, ?, ?, ?, ?)")
        .bind(1, record.match.room)
        .bindBlob(2, record.match.encode())
        .bind(3, std::int64_t(record.contested))
        .bind(4, Json::Serialize(clientsOf(record.gaveWay)))
        .bind(5, Json::Serialize(elsewhere))
        .run();
}

void WitnessRecords::forget(std::string_view room) {
    Statement(database_, "DELETE FROM witnessed_rooms WHERE room = ?").bind(1, room).run();
}

std::vector<WitnessRecord> WitnessRecords::all() {
    Statement query(database_,
                    "SELECT room, record, contested, gave_way, elsewhere FROM witnessed_rooms ORDER BY kept");
    std::vector<WitnessRecord> records;
    while (query.step()) {
        // The try block is inside the loop so that a row that fails to decode leaves the others
        // readable. An exception of another type still ends the read.
        try {
            // Columns count from 0 here, while `bind` counts from 1. The room's name in the result
            // comes from the decoded match; column 0 serves the log line.
            records.push_back({corvex::WitnessedMatch::decode(query.blob(1)), query.integer(2) != 0,
                               clientsIn(Json::Deserialize(query.text(3))), roomsIn(Json::Deserialize(query.text(4)))});
        } catch (const FormatException& error) {
            logLine(LogSeverity::Warn,
                    format("The witness record of room {0} does not read: {1}", query.text(0), error.message()));
        }
    }
    return records;
}

} // namespace server
