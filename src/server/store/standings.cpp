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

constexpr std::array<std::string_view, 1> migrations = {firstTable};

/// A board's first and second key, in the columns of its index.
struct Keys {
    std::string_view first;
    std::string_view second;
};

Keys keysOf(Standings::Board board) {
    return board == Standings::Board::Casual ? Keys{"level", "mmr"} : Keys{"mmr", "level"};
}

Database& migrated(Database& database) {
    database.migrate("standings", migrations);
    return database;
}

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

Standings::Standings(Database& database)
    : database_(migrated(database)),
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

std::vector<Standing> Standings::top(Board board, std::size_t count) {
    const Keys keys = keysOf(board);
    Statement query(database_, format("SELECT user_id, nickname, character, level, mmr FROM standings "
                                      "ORDER BY {0} DESC, {1} DESC, created_on, user_id LIMIT ?1",
                                      keys.first, keys.second));
    query.bind(1, std::int64_t(count));
    std::vector<Standing> rows;
    while (query.step()) rows.push_back(readStanding(query, query.text(0), 1));
    return rows;
}

std::vector<std::string> Standings::named(std::string_view prefix, const std::string& except, std::size_t limit) {
    // LIKE folds ASCII letters only, as the search always has; its wildcards in the prefix stand for themselves.
    std::string pattern;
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

Option<std::pair<std::size_t, Standing>> Standings::placeOf(Board board, const std::string& userId) {
    Statement own(database_, "SELECT created_on, nickname, character, level, mmr FROM standings WHERE user_id = ?1");
    own.bind(1, userId);
    if (!own.step()) return None;
    Standing standing = readStanding(own, userId, 1);
    const Keys keys = keysOf(board);
    const std::int64_t first = board == Board::Casual ? std::int64_t(standing.level) : standing.mmr;
    const std::int64_t second = board == Board::Casual ? std::int64_t(standing.mmr) : std::int64_t(standing.level);
    // Those ahead, in three ranges of the board's index: a better first key, a better second, an earlier account.
    Statement ahead(database_, format(R"(
        SELECT (SELECT COUNT(*) FROM standings WHERE {0} > ?1)
             + (SELECT COUNT(*) FROM standings WHERE {0} = ?1 AND {1} > ?2)
             + (SELECT COUNT(*) FROM standings WHERE {0} = ?1 AND {1} = ?2 AND (created_on, user_id) < (?3, ?4)))",
                                      keys.first, keys.second));
    ahead.bind(1, first).bind(2, second).bind(3, own.integer(0)).bind(4, userId);
    ahead.step();
    return some(std::pair{std::size_t(ahead.integer(0)), std::move(standing)});
}

} // namespace server
