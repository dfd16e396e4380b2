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

constexpr std::array<std::string_view, 3> migrations = {startedMatchesTable, campaignStageColumn, playedUntilColumn};

} // namespace

SchemaPart StartedMatches::schema() { return {"matches", migrations}; }

StartedMatches::StartedMatches(Database& database) : database_(migrated(database, schema())) {}

void StartedMatches::record(const StartedMatch& match) {
    const std::string matched = Json::Serialize(match.matched);
    const auto digest =
        detrix::CryptoHash::sha256({reinterpret_cast<const std::uint8_t*>(matched.data()), matched.size()});
    Statement insert(
        database_,
        "INSERT INTO started_matches (user_id, nonce_hash, started_on, matched, match_key, campaign_stage) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, nonce_hash) DO NOTHING");
    insert.bind(1, match.userId)
        .bind(2, match.nonceHash)
        .bind(3, match.startedOn)
        .bind(4, matched)
        .bind(5, Base64::encode(std::span<const std::uint8_t>(digest)));
    if (match.campaignStage)
        insert.bind(6, std::int64_t(match.campaignStage.unsafeGet()));
    else
        insert.bindNull(6);
    insert.run();
    Statement(database_,
              "DELETE FROM started_matches WHERE user_id = ?1 AND rowid NOT IN "
              "(SELECT rowid FROM started_matches WHERE user_id = ?1 ORDER BY rowid DESC LIMIT ?2)")
        .bind(1, match.userId)
        .bind(2, std::int64_t(keptPerAccount))
        .run();
}

Option<StartedMatch> StartedMatches::find(const std::string& userId, std::string_view nonceHash) {
    Statement query(database_,
                    "SELECT started_on, matched, credited, results, steps, campaign_stage FROM started_matches "
                    "WHERE user_id = ? AND nonce_hash = ?");
    query.bind(1, userId).bind(2, nonceHash);
    if (!query.step()) return None;
    return some(StartedMatch{userId, std::string(nonceHash), query.integer(0), Json::Deserialize(query.text(1)),
                             query.integer(2) != 0, query.isNull(3) ? JsonNode() : Json::Deserialize(query.text(3)),
                             std::int32_t(query.integer(4)),
                             query.isNull(5) ? None : some(std::uint32_t(query.integer(5)))});
}

void StartedMatches::markCredited(const std::string& userId, std::string_view nonceHash, std::int64_t playedUntil) {
    Statement(database_,
              "UPDATE started_matches SET credited = 1, played_until = ? WHERE user_id = ? AND nonce_hash = ?")
        .bind(1, playedUntil)
        .bind(2, userId)
        .bind(3, nonceHash)
        .run();
}

bool StartedMatches::overlapsCredited(const StartedMatch& match, std::int64_t playedUntil) {
    Statement query(database_,
                    "SELECT 1 FROM started_matches WHERE user_id = ? AND nonce_hash != ? AND credited = 1 AND "
                    "played_until IS NOT NULL AND started_on < ? AND played_until > ? LIMIT 1");
    query.bind(1, match.userId).bind(2, match.nonceHash).bind(3, playedUntil).bind(4, match.startedOn);
    return query.step();
}

void StartedMatches::recordResults(const StartedMatch& match, const JsonNode& results, std::int32_t steps) {
    Statement(database_,
              "UPDATE started_matches SET results = ?1, steps = ?2 WHERE match_key = "
              "(SELECT match_key FROM started_matches WHERE user_id = ?3 AND nonce_hash = ?4)")
        .bind(1, Json::Serialize(results))
        .bind(2, std::int64_t(steps))
        .bind(3, match.userId)
        .bind(4, match.nonceHash)
        .run();
}

} // namespace server
