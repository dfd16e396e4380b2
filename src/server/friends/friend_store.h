#pragma once

#include <string>
#include <vector>

#include "server/store/database.h"

namespace server {

/// How another player stands to one player.
enum class Relation { Friend, RequestIn, RequestOut };

struct RelationEntry {
    std::string userId;
    Relation relation = Relation::Friend;
};

/// A line of the global chat as stored.
struct StoredChatLine {
    /// Seconds since the epoch.
    std::int64_t on = 0;
    std::string userId;
    std::string name;
    std::string text;
};

/// Friendships, friend requests and the global chat in tables of the server's database. The caller holds the
/// database's mutex and, for a change, a transaction.
class FriendStore {
public:
    /// Creates the tables that are missing.
    explicit FriendStore(Database& database);
    /// Its tables' part of the database, for migrating every part at once.
    static SchemaPart schema();

    /// Everyone related to `userId`, in the order the relations began.
    std::vector<RelationEntry> relationsOf(const std::string& userId);
    Option<Relation> relation(const std::string& userId, const std::string& other);

    /// A pending request from `from` to `to`; nothing when the two are related already.
    void request(const std::string& from, const std::string& to, std::int64_t now);
    /// Turns the request of `from` to `to` into a friendship; false when there is none.
    bool accept(const std::string& from, const std::string& to, std::int64_t now);
    /// Ends a friendship or a request in either direction; false when there was none.
    bool remove(const std::string& userId, const std::string& other);

    /// Stores a line and keeps only the newest `keep`.
    void addChatLine(const StoredChatLine& line, std::size_t keep);
    /// The newest `limit` lines whose text has at most `maxTextBytes` bytes, oldest first.
    std::vector<StoredChatLine> recentChat(std::size_t limit, std::size_t maxTextBytes);

private:
    Database& database_;
    /// Prepared once: every global chat line runs them.
    Statement insertChat_;
    Statement pruneChat_;
};

} // namespace server
