#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store/standings.h"

namespace server {

/// Both leaderboards of every account in memory, each in a tree that counts what lies ahead of a row in logarithmic
/// time, so that a board and a player's place cost the same at 100,000 accounts as at 100. It follows the standings
/// as they are committed. Safe from several threads.
class BoardIndex {
public:
    BoardIndex();
    ~BoardIndex();
    BoardIndex(const BoardIndex&) = delete;
    BoardIndex& operator=(const BoardIndex&) = delete;

    /// Adds the row of an account made at `createdOn` (seconds), which orders ties; or moves it, when it is there.
    void add(const Standing& standing, std::int64_t createdOn);
    /// Moves the account's row; nothing when it has none.
    void move(const Standing& standing);
    /// The best `count` rows, best first; ties in the order the accounts were made.
    std::vector<Standing> top(Standings::Board board, std::size_t count) const;
    /// The account's row and its place (0 for the best); none when it has no row.
    Option<std::pair<std::size_t, Standing>> placeOf(Standings::Board board, const std::string& userId) const;

private:
    struct Trees;
    mutable std::mutex mutex_;
    std::unique_ptr<Trees> trees_;
};

} // namespace server
