/*
 * Keeps friend relations and the global chat in two SQL tables. A pair of players has one row,
 * whichever of them asked: `accepted` is 0 for a request and 1 for a friendship, and the reader's
 * side decides between RequestIn and RequestOut. The changing methods look at relation() first and
 * write afterwards, so the caller's lock must span the whole call. Chat lines carry rising
 * numbers, by which they are both pruned and read.
 */
#include "server/friends/friend_store.h"

#include <array>

namespace server {
namespace {

// The first release made these tables without keeping a version, so its files read as version 0.
constexpr std::string_view firstTables = R"(
CREATE TABLE IF NOT EXISTS friendships (
    requester TEXT NOT NULL REFERENCES accounts(user_id),
    addressee TEXT NOT NULL REFERENCES accounts(user_id),
    accepted INTEGER NOT NULL,
    since INTEGER NOT NULL,
    PRIMARY KEY (requester, addressee)
);
CREATE INDEX IF NOT EXISTS friendships_by_addressee ON friendships(addressee);
CREATE TABLE IF NOT EXISTS global_chat (
    line INTEGER PRIMARY KEY AUTOINCREMENT,
    sent_on INTEGER NOT NULL,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    text TEXT NOT NULL
);
)";

// IF NOT EXISTS lets the first entry run on a file that has these tables already but reads as
// version 0.
constexpr std::array<std::string_view, 1> migrations = {firstTables};

} // namespace

SchemaPart FriendStore::schema() { return {"friends", migrations}; }

// The tables must exist before the two statements that name them are prepared. This relies on
// `database_` being declared before them in the class, since members are initialised in that
// order.
FriendStore::FriendStore(Database& database)
    : database_(migrated(database, schema())),
      insertChat_(database_, "INSERT INTO global_chat (sent_on, user_id, name, text) VALUES (?1, ?2, ?3, ?4)"),
      pruneChat_(database_, "DELETE FROM global_chat WHERE line <= (SELECT MAX(line) FROM global_chat) - ?1") {}

std::vector<RelationEntry> FriendStore::relationsOf(const std::string& userId) {
    Statement query(database_, R"(
        SELECT requester, addressee, accepted FROM friendships WHERE requester = ?1 OR addressee = ?1
        ORDER BY since, rowid)");
    query.bind(1, userId);
    std::vector<RelationEntry> entries;
    while (query.step()) {
        const bool outgoing = query.text(0) == userId;
        // A row (A, B, 0) reads as RequestOut to B for A, and as RequestIn from A for B.
        const Relation relation = query.integer(2) != 0 ? Relation::Friend
                                  : outgoing            ? Relation::RequestOut
                                                        : Relation::RequestIn;
        entries.push_back({outgoing ? query.text(1) : query.text(0), relation});
    }
    return entries;
}

Option<Relation> FriendStore::relation(const std::string& userId, const std::string& other) {
    Statement query(database_, R"(
        SELECT requester, accepted FROM friendships
        WHERE (requester = ?1 AND addressee = ?2) OR (requester = ?2 AND addressee = ?1))");
    query.bind(1, userId).bind(2, other);
    if (!query.step()) return None;
    if (query.integer(1) != 0) return some(Relation::Friend);
    return some(query.text(0) == userId ? Relation::RequestOut : Relation::RequestIn);
}

void FriendStore::request(const std::string& from, const std::string& to, std::int64_t now) {
    // The primary key only bars a second row in the same direction. This check also covers the
    // reverse one, so that B's request while A's is pending adds nothing.
    if (relation(from, to)) return;
    Statement insert(database_,
                     "INSERT INTO friendships (requester, addressee, accepted, since) VALUES (?1, ?2, 0, ?3)");
    insert.bind(1, from).bind(2, to).bind(3, now).run();
}

bool FriendStore::accept(const std::string& from, const std::string& to, std::int64_t now) {
    // Looked at from the side of `to`, so nobody can accept their own request: with the row (A, B,
    // 0), accept(A, B) finds RequestIn, while accept(B, A) finds RequestOut and returns false.
    if (relation(to, from) != some(Relation::RequestIn)) return false;
    Statement update(database_,
                     "UPDATE friendships SET accepted = 1, since = ?3 WHERE requester = ?1 AND addressee = ?2");
    // `since` starts anew, which moves the entry to the end of relationsOf's order.
    update.bind(1, from).bind(2, to).bind(3, now).run();
    return true;
}

bool FriendStore::remove(const std::string& userId, const std::string& other) {
    if (!relation(userId, other)) return false;
    Statement erase(database_, R"(
        DELETE FROM friendships WHERE (requester = ?1 AND addressee = ?2) OR (requester = ?2 AND addressee = ?1))");
    erase.bind(1, userId).bind(2, other).run();
    return true;
}

void FriendStore::addChatLine(const StoredChatLine& line, std::size_t keep) {
    insertChat_.reset().bind(1, line.on).bind(2, line.userId).bind(3, line.name).bind(4, line.text).run();
    pruneChat_.reset().bind(1, std::int64_t(keep)).run();
}

std::vector<StoredChatLine> FriendStore::recentChat(std::size_t limit, std::size_t maxTextBytes) {
    // Lines stored before texts had a limit are passed over here, not read.
    Statement query(database_, R"(
        SELECT sent_on, user_id, name, text FROM
            (SELECT line, sent_on, user_id, name, text FROM global_chat WHERE length(CAST(text AS BLOB)) <= ?2
             ORDER BY line DESC LIMIT ?1)
        ORDER BY line)");
    query.bind(1, std::int64_t(limit)).bind(2, std::int64_t(maxTextBytes));
    std::vector<StoredChatLine> lines;
    while (query.step()) lines.push_back({query.integer(0), query.text(1), query.text(2), query.text(3)});
    return lines;
}

} // namespace server
