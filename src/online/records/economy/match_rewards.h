#pragma once

#include "core/collections/immutable_dictionary.h"
#include "core/collections/immutable_list.h"
#include "online/base.h"
#include "progression/metagame/economy/counters.h"

// The chest keys that a match's score earns, and the score bar's thresholds.

namespace online {

struct MatchScore {
    std::uint32_t score = 0;
    QEL_RECORD(MatchScore, score)

    operator std::uint32_t() const { return score; }
    auto operator<=>(const MatchScore& other) const { return score <=> other.score; }
    /// In 32-bit float, rounded half to even; a negative product is 0.
    friend MatchScore operator*(MatchScore s, float f);

    static const ConfigParser<MatchScore>& parser();
};

/// One threshold of the table. A major one opens a new box on the score bar, a minor one is a level inside it.
struct MatchReward {
    ChestKeys keysGiven;
    bool isMajor = false;
    QEL_RECORD(MatchReward, keysGiven, isMajor)

    bool isMinor() const { return !isMajor; }
    static const ConfigParser<MatchReward>& parser();
};

/// A box of the score bar: the major threshold that opens it and the minor ones above it, ascending.
struct LootBoxWithLevelsClientInfo {
    MatchScore minScore;
    ImmutableArray<MatchScore> levels;
    QEL_RECORD(LootBoxWithLevelsClientInfo, minScore, levels)
};

/// The "matchRewards" table and the views derived from it once, at construction.
class MatchRewards {
public:
    using Table = ImmutableDictionary<MatchScore, MatchReward>;

    MatchRewards() : MatchRewards(Table(), {}) {}
    MatchRewards(Table table, ChestKeys defaultKeys);

    /// A list of [score, reward] pairs; a score given twice must give the same reward.
    static const ConfigParser<Table>& tableParser();
    static const ConfigParser<MatchRewards>& parser();

    const Table& table() const { return table_; }
    ChestKeys defaultKeys() const { return defaultKeys_; }
    /// The minor thresholds below the first major one. The highest threshold is in neither view.
    const ImmutableArray<MatchScore>& defaultLootBoxLevels() const { return defaultLootBoxLevels_; }
    /// One for each major threshold, ascending.
    const ImmutableArray<LootBoxWithLevelsClientInfo>& others() const { return others_; }
    /// The highest threshold; 0 for an empty table.
    MatchScore maxScore() const { return maxScore_; }

    /// Every reached threshold's keys (the highest one included) and the default keys, at most what the pool has.
    ChestKeys keysFor(MatchScore score, std::uint32_t keysLeftInPool) const;
    /// The highest threshold reached (0 for none) and the next one above; false, both 0, once `maxScore` is reached.
    /// Allocates nothing.
    bool getDirectMapping(MatchScore score, MatchScore& output, MatchScore& nextAtScore) const;

    bool operator==(const MatchRewards& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;

private:
    Table table_;
    ChestKeys defaultKeys_;
    ImmutableArray<MatchScore> defaultLootBoxLevels_;
    ImmutableArray<LootBoxWithLevelsClientInfo> others_;
    MatchScore maxScore_;
};

} // namespace online
