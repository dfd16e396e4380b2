/*
 * Ranks accounts on two boards in memory. A hash map holds each account's standing and creation
 * time, and two order-statistics trees hold sort keys derived from those rows. Adding, moving,
 * listing and placing each take the one mutex and use map and trees together, because a key can be
 * found again only by rebuilding it from exactly the values in the map.
 */
#include "server/store/board_index.h"

#include <tuple>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

namespace server {
namespace {

/// A row's place on one board: the better first, then the older account.
struct Key {
    std::int64_t first = 0;
    std::int64_t second = 0;
    std::int64_t createdOn = 0;
    std::string userId;

    // Only the first two fields change sides, so only they are reversed. The id keeps the keys of
    // two accounts unequal; the tree would drop one of an equal pair.
    bool operator<(const Key& other) const {
        // The keys count down: a larger first key stands ahead.
        return std::tie(other.first, other.second, createdOn, userId) <
               std::tie(first, second, other.createdOn, other.userId);
    }
};

using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                              __gnu_pbds::tree_order_statistics_node_update>;

// Level 10 with mmr 50 stands ahead of level 9 with mmr 900 on Casual, and behind it on the other
// board.
Key keyOf(Standings::Board board, const Standing& standing, std::int64_t createdOn) {
    const std::int64_t level = standing.level, mmr = standing.mmr;
    return board == Standings::Board::Casual ? Key{level, mmr, createdOn, standing.userId}
                                             : Key{mmr, level, createdOn, standing.userId};
}

} // namespace

struct BoardIndex::Trees {
    struct Row {
        Standing standing;
        std::int64_t createdOn = 0;
    };
    std::unordered_map<std::string, Row> rows;
    Tree casual;
    Tree ranked;

    Tree& of(Standings::Board board) { return board == Standings::Board::Casual ? casual : ranked; }
    // The old key is rebuilt from `row.standing`, so the row takes the new standing last; set
    // earlier, the erase would miss and leave a stale key behind.
    void move(Row& row, const Standing& standing) {
        for (const auto board : {Standings::Board::Casual, Standings::Board::Ranked}) {
            of(board).erase(keyOf(board, row.standing, row.createdOn));
            of(board).insert(keyOf(board, standing, row.createdOn));
        }
        row.standing = standing;
    }
    const Tree& of(Standings::Board board) const { return board == Standings::Board::Casual ? casual : ranked; }
};

BoardIndex::BoardIndex() : trees_(std::make_unique<Trees>()) {}

BoardIndex::~BoardIndex() = default;

void BoardIndex::add(const Standing& standing, std::int64_t createdOn) {
    const std::lock_guard lock(mutex_);
    // An account already there keeps its first `createdOn`: try_emplace leaves its row alone, and
    // the new time is ignored.
    const auto [found, added] = trees_->rows.try_emplace(standing.userId, Trees::Row{standing, createdOn});
    if (added) {
        for (const auto board : {Standings::Board::Casual, Standings::Board::Ranked})
            trees_->of(board).insert(keyOf(board, standing, createdOn));
    } else {
        trees_->move(found->second, standing);
    }
}

void BoardIndex::move(const Standing& standing) {
    const std::lock_guard lock(mutex_);
    const auto found = trees_->rows.find(standing.userId);
    if (found != trees_->rows.end()) trees_->move(found->second, standing);
}

std::vector<Standing> BoardIndex::top(Standings::Board board, std::size_t count) const {
    const std::lock_guard lock(mutex_);
    std::vector<Standing> rows;
    for (auto key = trees_->of(board).begin(); key != trees_->of(board).end() && rows.size() < count; ++key)
        rows.push_back(trees_->rows.at(key->userId).standing);
    return rows;
}

Option<std::pair<std::size_t, Standing>> BoardIndex::placeOf(Standings::Board board, const std::string& userId) const {
    const std::lock_guard lock(mutex_);
    const auto found = trees_->rows.find(userId);
    if (found == trees_->rows.end()) return None;
    const Trees::Row& row = found->second;
    // Counts the keys strictly ahead of the account's own, so two better rows give place 2.
    const std::size_t place = trees_->of(board).order_of_key(keyOf(board, row.standing, row.createdOn));
    return some(std::pair{place, row.standing});
}

} // namespace server
