#pragma once

#include <string>
#include <vector>

#include "server/base.h"
#include "server/store/database.h"

namespace server {

/// What the leaderboards show of one account.
struct Standing {
    std::string userId;
    Option<std::string> nickname;
    std::string character;
    std::uint32_t level = 0;
    std::int32_t mmr = 0;
};

/// The leaderboards' rows of every account in a table of their own, so that the boards (`BoardIndex`) and the friend
/// search read them without loading a single player's state. The caller holds the database's mutex and, for a change,
/// a transaction.
class Standings {
public:
    enum class Board {
        /// By level, then rating.
        Casual,
        /// By rating, then level.
        Ranked,
    };

    /// Creates the table when missing.
    explicit Standings(Database& database);
    /// Its table's part of the database, for migrating every part at once.
    static SchemaPart schema();

    /// Records the account's row; writes nothing when it is as stored.
    void record(const Standing& standing);
    /// The accounts without a row: those stored before the table was kept.
    std::vector<std::string> missing();

    /// Every row, with the time its account was made (seconds).
    std::vector<std::pair<Standing, std::int64_t>> all();
    /// The accounts whose name begins with `prefix`, ASCII letters in either case, the oldest first, but `except`;
    /// at most `limit`.
    std::vector<std::string> named(std::string_view prefix, const std::string& except, std::size_t limit);

private:
    Database& database_;
    /// Prepared once: every request of a player runs it.
    Statement upsert_;
};

} // namespace server
