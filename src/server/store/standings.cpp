/*
 * Keeps one row per account with the name, character, level and rating that others may see, and
 * reads the rows back for ranking and name search. The constructor brings the schema up to date
 * and then prepares the upsert, which `record` reuses for its writes, while the reads prepare a
 * statement on each call. Only `record` fills the table here, so an account returned by `missing`
 * stays out of `all` and `named` until it is recorded.
 */
#include "server/store/standings.h"

#include <array>

namespace server {
namespace {

constexpr std::string_view firstTable = R"(
CREATE TABLE standings (
    user_id TEXT PRIMARY KEY REFERENCES accounts(user_id),
    created_on INTEGER NOT NULL,
    nickname TEXT,
    character TEXT NOT NULL,
    level INTEGER NOT NULL,
    mmr INTEGER NOT NULL
);
CREATE INDEX standings_casual ON standings (level DESC, mmr DESC, created_on, user_id);
CREATE INDEX standings_ranked ON standings (mmr DESC, level DESC, created_on, user_id);
)";

// The boards count places in memory (BoardIndex); the friend search reads the names oldest first.
constexpr std::string_view ageIndex = R"(
DROP INDEX standings_casual;
DROP INDEX standings_ranked;
CREATE INDEX standings_by_age ON standings (created_on, user_id);
)";

// The search checks each name in the index itself rather than in the row it names.
constexpr std::string_view coveringAgeIndex = R"(
DROP INDEX standings_by_age;
CREATE INDEX standings_names_by_age ON standings (created_on, user_id, nickname);
)";

// The order matters: the second step drops indexes that the first creates, and the third drops the
// second's. A DROP INDEX run too early would fail.
constexpr std::array<std::string_view, 3> migrations = {firstTable, ageIndex, coveringAgeIndex};

// `column` is the position of the nickname; character, level and rating must follow it in that
// order. A null nickname leaves the option empty.
Standing readStanding(const Statement& query, std::string userId, int column) {
    Standing standing;
    standing.userId = std::move(userId);
    if (!query.isNull(column)) standing.nickname = some(query.text(column));
    standing.character = query.text(column + 1);
    standing.level = std::uint32_t(query.integer(column + 2));
    standing.mmr = std::int32_t(query.integer(column + 3));
    return standing;
}

} // namespace

SchemaPart Standings::schema() { return {"standings", migrations}; }

// `database_` is declared before `upsert_`, so the table exists when the upsert is prepared. An id
// without an account selects no row and inserts nothing. IS NOT treats null as a value, so a first
// nickname counts as a change, where != would give null and skip the update.
Standings::Standings(Database& database)
    : database_(migrated(database, schema())),
      // The account gives the time it was made, which orders ties.
      upsert_(database_, R"(
        INSERT INTO standings (user_id, created_on, nickname, character, level, mmr)
            SELECT user_id, created_on, ?2, ?3, ?4, ?5 FROM accounts WHERE user_id = ?1
        ON CONFLICT (user_id) DO UPDATE SET
            nickname = excluded.nickname, character = excluded.character, level = excluded.level, mmr = excluded.mmr
        WHERE nickname IS NOT excluded.nickname OR character IS NOT excluded.character OR level IS NOT excluded.level
            OR mmr IS NOT excluded.mmr)") {}

void Standings::record(const Standing& standing) {
    upsert_.reset().bind(1, standing.userId);
    if (standing.nickname) {
        upsert_.bind(2, standing.nickname.unsafeGet());
    } else {
        // A null name never matches the LIKE in `named`, so unnamed accounts are not found there.
        upsert_.bindNull(2);
    }
    upsert_.bind(3, standing.character).bind(4, std::int64_t(standing.level)).bind(5, std::int64_t(standing.mmr)).run();
}

std::vector<std::string> Standings::missing() {
    Statement query(database_, R"(
        SELECT user_id FROM accounts WHERE user_id NOT IN (SELECT user_id FROM standings) ORDER BY created_on, user_id)");
    std::vector<std::string> ids;
    while (query.step()) ids.push_back(query.text(0));
    return ids;
}

std::vector<std::pair<Standing, std::int64_t>> Standings::all() {
    // No ORDER BY, so callers must not rely on the order of the rows.
    Statement query(database_, "SELECT user_id, nickname, character, level, mmr, created_on FROM standings");
    std::vector<std::pair<Standing, std::int64_t>> rows;
    while (query.step()) rows.emplace_back(readStanding(query, query.text(0), 1), query.integer(5));
    return rows;
}

std::vector<std::string> Standings::named(std::string_view prefix, const std::string& except, std::size_t limit) {
    // LIKE folds ASCII letters only, as the search always has; its wildcards in the prefix stand for themselves.
    std::string pattern;
    // The prefix `a_b` becomes `a\_b%`; an empty one becomes `%`, which matches every name that is
    // not null.
    for (const char c : prefix) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    Statement query(database_, R"(
        SELECT user_id FROM standings WHERE nickname LIKE ?1 ESCAPE '\' AND user_id != ?2
        ORDER BY created_on, user_id LIMIT ?3)");
    query.bind(1, pattern).bind(2, except).bind(3, std::int64_t(limit));
    std::vector<std::string> ids;
    while (query.step()) ids.push_back(query.text(0));
    return ids;
}

} // namespace server
