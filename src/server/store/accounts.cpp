/*
 * Turns each request for account data into one or two SQL statements on tables that are migrated
 * when the object is made. Tokens are hashed on the way in and on each lookup, so a row is found
 * by its hash and the token's text is never stored. Several writes rest on the tables' keys: a
 * conflict replaces the old row, keeps it, or replaces it for its owner alone. The object keeps no
 * state besides the reference to the database.
 */
#include "server/store/accounts.h"

#include <algorithm>
#include <array>

#include "core/json/json.h"
#include "sim/values/byte_tools.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

// The first release made these tables without keeping a version, so its files read as version 0.
constexpr std::string_view firstTables = R"(
CREATE TABLE IF NOT EXISTS accounts (
    user_id TEXT PRIMARY KEY,
    created_on INTEGER NOT NULL,
    state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS login_tokens (
    token_hash BLOB PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES accounts(user_id)
);
CREATE TABLE IF NOT EXISTS sessions (
    token_hash BLOB PRIMARY KEY,
    user_id TEXT NOT NULL UNIQUE REFERENCES accounts(user_id),
    client_version TEXT NOT NULL,
    created_on INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS preferences (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    value BLOB,
    PRIMARY KEY (user_id, kind, name)
);
CREATE TABLE IF NOT EXISTS push_tokens (
    user_id TEXT PRIMARY KEY REFERENCES accounts(user_id),
    token_hash BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS feedback (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    rating TEXT NOT NULL,
    text TEXT NOT NULL,
    created_on INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS replays (
    replay_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    username TEXT NOT NULL,
    level INTEGER NOT NULL,
    map TEXT NOT NULL,
    mode TEXT NOT NULL,
    character TEXT NOT NULL,
    created_on INTEGER NOT NULL,
    client_meta TEXT NOT NULL,
    data BLOB NOT NULL
);
)";

// Every report id that an account's client made and the server credited, with the reply it got: a report sent again,
// however late, gets that reply and no second credit.
constexpr std::string_view creditedReportsTable = R"(
CREATE TABLE credited_match_reports (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    report_id TEXT NOT NULL,
    reply TEXT NOT NULL,
    credited_on INTEGER NOT NULL,
    PRIMARY KEY (user_id, report_id)
);
-- The login's latest ids of an account, read in order without sorting all of them.
CREATE INDEX credited_match_reports_in_order ON credited_match_reports (user_id);
)";

// Kept in the order they apply. The first entry also meets files of the first release, and its IF
// NOT EXISTS leaves their tables as they are; the second is a plain CREATE, which fails if it runs
// twice.
constexpr std::array<std::string_view, 2> migrations = {firstTables, creditedReportsTable};

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

// Without a salt, the same token gives the same 32 bytes each time, which the lookups by hash
// need.
std::vector<std::uint8_t> tokenHash(std::string_view token) {
    const auto digest = detrix::CryptoHash::sha256(bytesOf(token));
    return {digest.begin(), digest.end()};
}

SchemaPart Accounts::schema() { return {"accounts", migrations}; }

Accounts::Accounts(Database& database) : database_(migrated(database, schema())) {}

std::string Accounts::create(const PlayerState& state, std::int64_t now) {
    const std::string userId = detrix::QGuid::random().asString();
    Statement(database_, "INSERT INTO accounts (user_id, created_on, state) VALUES (?, ?, ?)")
        .bind(1, userId)
        .bind(2, now)
        .bind(3, state.store())
        .run();
    return userId;
}

// Adds to the account's tokens and replaces none: the hash is the key here and `user_id` may
// repeat, unlike in `sessions`.
void Accounts::addLoginToken(const std::string& userId, std::string_view token) {
    Statement(database_, "INSERT INTO login_tokens (token_hash, user_id) VALUES (?, ?)")
        .bindBlob(1, tokenHash(token))
        .bind(2, userId)
        .run();
}

Option<std::string> Accounts::userOfLoginToken(std::string_view token) {
    Statement query(database_, "SELECT user_id FROM login_tokens WHERE token_hash = ?");
    query.bindBlob(1, tokenHash(token));
    if (!query.step()) return None;
    return some(query.text(0));
}

// `user_id` is unique in `sessions`, so the old row must go before the new one comes. Both
// statements belong in one transaction, or a failure between them leaves the account with no
// session.
void Accounts::startSession(const std::string& userId, std::string_view token, std::string_view clientVersion,
                            std::int64_t now) {
    Statement(database_, "DELETE FROM sessions WHERE user_id = ?").bind(1, userId).run();
    Statement(database_, "INSERT INTO sessions (token_hash, user_id, client_version, created_on) VALUES (?, ?, ?, ?)")
        .bindBlob(1, tokenHash(token))
        .bind(2, userId)
        .bind(3, clientVersion)
        .bind(4, now)
        .run();
}

// None both for a token that was never issued and for one that a later `startSession` replaced.
Option<Accounts::Session> Accounts::session(std::string_view token) {
    Statement query(database_, "SELECT user_id, client_version FROM sessions WHERE token_hash = ?");
    query.bindBlob(1, tokenHash(token));
    if (!query.step()) return None;
    return some(Session{query.text(0), query.text(1)});
}

// Throws for an unknown id, while `save` for one changes no row and does not say so.
PlayerState Accounts::load(const std::string& userId) {
    Statement query(database_, "SELECT state FROM accounts WHERE user_id = ?");
    query.bind(1, userId);
    if (!query.step()) fail<KeyNotFoundException>("There is no account {0}", userId);
    return PlayerState::restore(query.text(0));
}

void Accounts::save(const std::string& userId, const PlayerState& state) {
    Statement(database_, "UPDATE accounts SET state = ? WHERE user_id = ?")
        .bind(1, state.store())
        .bind(2, userId)
        .run();
}

std::vector<std::string> Accounts::all() {
    std::vector<std::string> ids;
    Statement query(database_, "SELECT user_id FROM accounts ORDER BY created_on, user_id");
    while (query.step()) ids.push_back(query.text(0));
    return ids;
}

Option<JsonNode> Accounts::creditedReport(const std::string& userId, std::string_view reportId) {
    Statement query(database_, "SELECT reply FROM credited_match_reports WHERE user_id = ? AND report_id = ?");
    query.bind(1, userId).bind(2, reportId);
    if (!query.step()) return None;
    return some(Json::Deserialize(query.text(0)));
}

// Belongs in the transaction that gives the credit: a credit without its row would be given again
// when the report is resent. Recorded with reply A and later with B, the report still answers A.
void Accounts::recordCreditedReport(const std::string& userId, std::string_view reportId, const JsonNode& reply,
                                    std::int64_t now) {
    // A report credited already keeps its first reply.
    Statement(database_,
              "INSERT INTO credited_match_reports (user_id, report_id, reply, credited_on) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (user_id, report_id) DO NOTHING")
        .bind(1, userId)
        .bind(2, reportId)
        .bind(3, Json::Serialize(reply))
        .bind(4, now)
        .run();
}

// Reads the newest rows first so that the limit cuts off the old ones, then turns them round: of
// a, b, c, d with a limit of 2 it reads d, c and returns c, d. It sorts by `rowid`, the order of
// insertion, as `credited_on` may be equal for several.
std::vector<std::string> Accounts::recentCreditedReports(const std::string& userId, std::size_t limit) {
    std::vector<std::string> ids;
    Statement query(database_,
                    "SELECT report_id FROM credited_match_reports WHERE user_id = ? ORDER BY rowid DESC LIMIT ?");
    query.bind(1, userId).bind(2, std::int64_t(limit));
    while (query.step()) ids.push_back(query.text(0));
    std::ranges::reverse(ids);
    return ids;
}

// A name may come back under more than one kind, since the kind is part of the key. A row of a
// kind other than these three is passed over.
StoredPreferences Accounts::preferences(const std::string& userId) {
    StoredPreferences stored;
    Statement query(database_, "SELECT kind, name, value FROM preferences WHERE user_id = ? ORDER BY kind, name");
    query.bind(1, userId);
    while (query.step()) {
        const std::string kind = query.text(0);
        if (kind == "s") stored.strings.emplace_back(query.text(1), query.text(2));
        if (kind == "i") stored.integers.emplace_back(query.text(1), std::int32_t(query.integer(2)));
        if (kind == "f") stored.floats.emplace_back(query.text(1), float(query.real(2)));
    }
    return stored;
}

// Names no kind, so it removes the name under each kind that holds it.
void Accounts::deletePreference(const std::string& userId, std::string_view name) {
    Statement(database_, "DELETE FROM preferences WHERE user_id = ? AND name = ?").bind(1, userId).bind(2, name).run();
}

// Replaces a value of the same kind alone: a name held as 'i' and then set as 's' is held twice
// unless `deletePreference` runs between. `kind` must fit `value`, which is read in that form
// without a check.
void Accounts::setPreference(const std::string& userId, std::string_view name, const JsonNode& value, char kind) {
    Statement statement(database_,
                        "INSERT INTO preferences (user_id, kind, name, value) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT (user_id, kind, name) DO UPDATE SET value = excluded.value");
    statement.bind(1, userId).bind(2, std::string_view(&kind, 1)).bind(3, name);
    if (kind == 's') statement.bind(4, *value.asText());
    if (kind == 'i')
        statement.bind(4, value.asSigned() ? value.asSigned().get() : std::int64_t(value.asUnsigned().get()));
    // A JSON number without a fraction may be held as an integer, so 3 falls through to the
    // integer forms and is stored as 3.0.
    if (kind == 'f')
        statement.bindReal(4, value.asReal()     ? value.asReal().get()
                              : value.asSigned() ? double(value.asSigned().get())
                                                 : double(value.asUnsigned().get()));
    statement.run();
}

// LENGTH counts characters in text but bytes in a blob, hence the casts; a number is cast by way
// of its decimal text. The name "é" with the integer 1234 thus counts 2 + 4 = 6. SUM over no rows
// is NULL, which COALESCE turns into 0.
PreferenceUsage Accounts::preferenceUsage(const std::string& userId) {
    Statement query(database_,
                    "SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(name AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0) FROM "
                    "preferences WHERE user_id = ?");
    query.bind(1, userId);
    // An aggregate without GROUP BY gives one row even for a player without preferences, so there
    // is a row to read.
    query.step();
    return {std::size_t(query.integer(0)), std::size_t(query.integer(1))};
}

// The account is the key, so a new token takes the place of the old.
void Accounts::registerPushToken(const std::string& userId, std::string_view token) {
    Statement(database_,
              "INSERT INTO push_tokens (user_id, token_hash) VALUES (?, ?) "
              "ON CONFLICT (user_id) DO UPDATE SET token_hash = excluded.token_hash")
        .bind(1, userId)
        .bindBlob(2, tokenHash(token))
        .run();
}

void Accounts::storeFeedback(const std::string& userId, std::string_view rating, std::string_view text,
                             std::int64_t now) {
    Statement(database_, "INSERT INTO feedback (user_id, rating, text, created_on) VALUES (?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, rating)
        .bind(3, text)
        .bind(4, now)
        .run();
}

// `excluded` is the row that the insert brought. If the same player holds the id, the row is
// overwritten in place; if another does, the WHERE fails, nothing changes and the caller is not
// told.
void Accounts::storeReplay(const ReplayEntry& entry, std::string_view clientMeta, std::span<const std::uint8_t> data) {
    // A replay id that another player's upload holds stays theirs.
    Statement(database_,
              "INSERT INTO replays (replay_id, user_id, username, level, map, mode, character, created_on, "
              "client_meta, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (replay_id) DO UPDATE SET "
              "username = excluded.username, level = excluded.level, map = excluded.map, mode = excluded.mode, "
              "character = excluded.character, created_on = excluded.created_on, client_meta = excluded.client_meta, "
              "data = excluded.data WHERE replays.user_id = excluded.user_id")
        .bind(1, entry.id)
        .bind(2, entry.userId)
        .bind(3, entry.username)
        .bind(4, std::int64_t(entry.level))
        .bind(5, entry.map)
        .bind(6, entry.mode)
        .bind(7, entry.character)
        .bind(8, std::int64_t(entry.createdOn))
        .bind(9, clientMeta)
        .bindBlob(10, data)
        .run();
}

// Leaves out replays whose mode or map is blank. `replay_id` settles equal times, so the limit
// cuts at the same place each time. The replay's bytes are not selected, which keeps the list
// cheap.
std::vector<ReplayEntry> Accounts::featuredReplays(std::size_t limit) {
    std::vector<ReplayEntry> entries;
    Statement query(database_,
                    "SELECT replay_id, user_id, username, level, map, mode, character, created_on FROM replays "
                    "WHERE mode <> '' AND map <> '' ORDER BY created_on DESC, replay_id LIMIT ?");
    query.bind(1, std::int64_t(limit));
    while (query.step()) {
        // The values go by position: the SELECT's columns, these arguments and the fields of
        // `ReplayEntry` must keep the same order.
        entries.push_back({query.text(0), query.text(1), query.text(2), std::uint32_t(query.integer(3)), query.text(4),
                           query.text(5), query.text(6), std::uint32_t(query.integer(7))});
    }
    return entries;
}

// None when no replay has the id, which differs from a replay with empty data.
Option<std::vector<std::uint8_t>> Accounts::replayData(std::string_view id) {
    Statement query(database_, "SELECT data FROM replays WHERE replay_id = ?");
    query.bind(1, id);
    if (!query.step()) return None;
    return some(query.blob(0));
}

} // namespace server
