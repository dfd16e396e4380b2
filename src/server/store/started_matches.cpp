#include "server/store/started_matches.h"

#include <array>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "sim/values/byte_tools.h"

namespace server {
namespace {

constexpr std::string_view startedMatchesTable = R"(
CREATE TABLE started_matches (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    nonce_hash TEXT NOT NULL,
    started_on INTEGER NOT NULL,
    matched TEXT NOT NULL,
    -- The same for every player of one match: the SHA-256 of its matched message without the nonce, in Base64.
    match_key TEXT NOT NULL,
    credited INTEGER NOT NULL DEFAULT 0,
    results TEXT,
    steps INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, nonce_hash)
);
-- An account's oldest starts, found without sorting all of them.
CREATE INDEX started_matches_in_order ON started_matches (user_id);
CREATE INDEX started_matches_by_match ON started_matches (match_key);
)";

/// The stage that a campaign launch started, so that a won match takes the campaign on from its own stage.
constexpr std::string_view campaignStageColumn = "ALTER TABLE started_matches ADD COLUMN campaign_stage INTEGER";

/// When a credited match could have ended at the soonest, in seconds since the epoch, so that no other match of its
/// player's that was under way meanwhile is credited.
constexpr std::string_view playedUntilColumn = "ALTER TABLE started_matches ADD COLUMN played_until INTEGER";

/// What each credited report of a match held of each slot that a player joined, so that the reports of its players
/// can be held to each other's.
constexpr std::string_view reportedSlotsTable = R"(
CREATE TABLE reported_slots (
    match_key TEXT NOT NULL,
    reporter TEXT NOT NULL,
    -- The player whose join the slot holds.
    owner TEXT NOT NULL,
    first_second INTEGER NOT NULL,
    -- 8 bytes of a digest for each whole second from the first.
    digests BLOB NOT NULL,
    PRIMARY KEY (match_key, owner, reporter)
);
CREATE INDEX reported_slots_by_reporter ON reported_slots (reporter);
)";

/// Who came first in a match without teams, whose results do not tell, for the players who joined it late.
constexpr std::string_view firstPlaceColumn = "ALTER TABLE started_matches ADD COLUMN first_place TEXT";

/// When a match started, and when it could have ended at the soonest once credited, on the clock of the machine's
/// boot named in `boot` (milliseconds since it), which no step of the wall clock moves.
constexpr std::string_view bootColumns = R"(
ALTER TABLE started_matches ADD COLUMN boot TEXT;
ALTER TABLE started_matches ADD COLUMN boot_started_ms INTEGER;
ALTER TABLE started_matches ADD COLUMN boot_played_until_ms INTEGER;
)";

constexpr std::array<std::string_view, 6> migrations = {startedMatchesTable, campaignStageColumn, playedUntilColumn,
                                                        reportedSlotsTable,  firstPlaceColumn,    bootColumns};

} // namespace

SchemaPart StartedMatches::schema() { return {"matches", migrations}; }

StartedMatches::StartedMatches(Database& database) : database_(migrated(database, schema())) {}

void StartedMatches::record(const StartedMatch& match) {
    const std::string matched = Json::Serialize(match.matched);
    const auto digest =
        detrix::CryptoHash::sha256({reinterpret_cast<const std::uint8_t*>(matched.data()), matched.size()});
    Statement insert(
        database_,
        "INSERT INTO started_matches (user_id, nonce_hash, started_on, matched, match_key, campaign_stage, boot, "
        "boot_started_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, nonce_hash) DO NOTHING");
    insert.bind(1, match.userId)
        .bind(2, match.nonceHash)
        .bind(3, match.startedOn)
        .bind(4, matched)
        .bind(5, Base64::encode(std::span<const std::uint8_t>(digest)));
    if (match.campaignStage)
        insert.bind(6, std::int64_t(match.campaignStage.unsafeGet()));
    else
        insert.bindNull(6);
    if (match.steadyStart) {
        insert.bind(7, match.steadyStart.unsafeGet().boot).bind(8, match.steadyStart.unsafeGet().ms);
    } else {
        insert.bindNull(7);
        insert.bindNull(8);
    }
    insert.run();
    Statement(database_,
              "DELETE FROM started_matches WHERE user_id = ?1 AND rowid NOT IN "
              "(SELECT rowid FROM started_matches WHERE user_id = ?1 ORDER BY rowid DESC LIMIT ?2)")
        .bind(1, match.userId)
        .bind(2, std::int64_t(keptPerAccount))
        .run();
    // A report's slots go with its player's start.
    Statement(database_,
              "DELETE FROM reported_slots WHERE reporter = ?1 AND match_key NOT IN "
              "(SELECT match_key FROM started_matches WHERE user_id = ?1)")
        .bind(1, match.userId)
        .run();
}

Option<StartedMatch> StartedMatches::find(const std::string& userId, std::string_view nonceHash) {
    Statement query(database_,
                    "SELECT started_on, matched, credited, results, steps, campaign_stage, first_place, boot, "
                    "boot_started_ms FROM started_matches WHERE user_id = ? AND nonce_hash = ?");
    query.bind(1, userId).bind(2, nonceHash);
    if (!query.step()) return None;
    return some(StartedMatch{
        userId, std::string(nonceHash), query.integer(0), Json::Deserialize(query.text(1)), query.integer(2) != 0,
        query.isNull(3) ? JsonNode() : Json::Deserialize(query.text(3)), std::int32_t(query.integer(4)),
        query.isNull(5) ? None : some(std::uint32_t(query.integer(5))), query.isNull(6) ? std::string() : query.text(6),
        query.isNull(7) || query.isNull(8) ? None : some(SteadyMoment{query.text(7), query.integer(8)})});
}

void StartedMatches::markCredited(const std::string& userId, std::string_view nonceHash, std::int64_t playedUntil,
                                  Option<std::int64_t> playedUntilBootMs) {
    Statement update(database_,
                     "UPDATE started_matches SET credited = 1, played_until = ?, boot_played_until_ms = ? WHERE "
                     "user_id = ? AND nonce_hash = ?");
    update.bind(1, playedUntil);
    if (playedUntilBootMs)
        update.bind(2, playedUntilBootMs.unsafeGet());
    else
        update.bindNull(2);
    update.bind(3, userId).bind(4, nonceHash).run();
}

bool StartedMatches::overlapsCredited(const StartedMatch& match, std::int64_t playedUntil,
                                      Option<std::int64_t> playedUntilBootMs) {
    // Two matches of one boot compare on its clock, which a step of the wall clock between them does not move.
    Statement query(database_,
                    "SELECT 1 FROM started_matches WHERE user_id = ?1 AND nonce_hash != ?2 AND credited = 1 AND "
                    "played_until IS NOT NULL AND CASE WHEN ?5 IS NOT NULL AND boot = ?5 AND boot_started_ms IS NOT "
                    "NULL AND boot_played_until_ms IS NOT NULL THEN boot_started_ms < ?6 AND boot_played_until_ms > ?7 "
                    "ELSE started_on < ?3 AND played_until > ?4 END LIMIT 1");
    query.bind(1, match.userId).bind(2, match.nonceHash).bind(3, playedUntil).bind(4, match.startedOn);
    if (match.steadyStart && playedUntilBootMs) {
        query.bind(5, match.steadyStart.unsafeGet().boot)
            .bind(6, playedUntilBootMs.unsafeGet())
            .bind(7, match.steadyStart.unsafeGet().ms);
    } else {
        query.bindNull(5);
        query.bindNull(6);
        query.bindNull(7);
    }
    return query.step();
}

void StartedMatches::recordSlots(const StartedMatch& match, const std::vector<ReportedSlot>& slots) {
    for (const ReportedSlot& slot : slots) {
        Statement(database_,
                  "INSERT OR REPLACE INTO reported_slots (match_key, reporter, owner, first_second, digests) "
                  "SELECT match_key, user_id, ?1, ?2, ?3 FROM started_matches WHERE user_id = ?4 AND nonce_hash = ?5")
            .bind(1, slot.owner)
            .bind(2, std::int64_t(slot.firstSecond))
            .bindBlob(3, slot.digests)
            .bind(4, match.userId)
            .bind(5, match.nonceHash)
            .run();
    }
}

std::vector<ReportedSlot> StartedMatches::reportedSlots(const StartedMatch& match, std::string_view owner) {
    Statement query(database_,
                    "SELECT reporter, first_second, digests FROM reported_slots WHERE owner = ?1 AND match_key = "
                    "(SELECT match_key FROM started_matches WHERE user_id = ?2 AND nonce_hash = ?3)");
    query.bind(1, owner).bind(2, match.userId).bind(3, match.nonceHash);
    std::vector<ReportedSlot> slots;
    while (query.step())
        slots.push_back({query.text(0), std::string(owner), std::int32_t(query.integer(1)), query.blob(2)});
    return slots;
}

void StartedMatches::recordResults(const StartedMatch& match, const JsonNode& results, std::int32_t steps,
                                   std::string_view firstPlace) {
    Statement update(database_,
                     "UPDATE started_matches SET results = ?1, steps = ?2, first_place = ?5 WHERE match_key = "
                     "(SELECT match_key FROM started_matches WHERE user_id = ?3 AND nonce_hash = ?4)");
    update.bind(1, Json::Serialize(results))
        .bind(2, std::int64_t(steps))
        .bind(3, match.userId)
        .bind(4, match.nonceHash);
    if (firstPlace.empty())
        update.bindNull(5);
    else
        update.bind(5, firstPlace);
    update.run();
}

} // namespace server
