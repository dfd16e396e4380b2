#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ranges>
#include <string_view>

#include "sim/base.h"

/// What a finished match credits a player with, as the client shows it and the server stores it: one copy of each
/// rule, so that what the reward screen shows is what the account holds. Outside the step, so single precision is
/// allowed here: it is the precision that the client's configuration and the match reply carry.
namespace detrix::credit {

/// The game server's route that a finished match is reported to and credited by.
inline constexpr std::string_view reportRoute = "match-finished";

/// 2 for a match that a doubler doubles, else 1.
constexpr std::uint32_t doublingFactor(bool isDouble) { return isDouble ? 2 : 1; }

/// `amount` times the doubling factor, wide enough that it never wraps.
constexpr std::uint64_t doubled(std::uint32_t amount, bool isDouble) {
    return std::uint64_t(amount) * doublingFactor(isDouble);
}

/// The same, clamped to the unsigned range that the records hold.
constexpr std::uint32_t doubledClamped(std::uint32_t amount, bool isDouble) {
    return std::uint32_t(std::min<std::uint64_t>(doubled(amount, isDouble), std::numeric_limits<std::uint32_t>::max()));
}

/// The count of doublers after a match: one fewer when it was doubled, never below 0.
template <class Count>
constexpr Count doublersAfter(Count doublers, bool isDouble) {
    return isDouble && doublers > 0 ? Count(doublers - 1) : doublers;
}

/// `score` times `multiplier` in single precision, halves to the even integer, clamped to the unsigned range (a
/// negative product is 0).
std::uint32_t timesMultiplier(std::uint32_t score, float multiplier);

/// The total score of a match, from which its chest keys come: the team points times the multiplier when the player's
/// side won or drew, the team points themselves when it lost.
std::uint32_t totalScore(std::uint32_t teamPoints, bool wonOrDrew, float multiplier);

/// The chest keys that a total score earns: `defaultKeys`, plus the keys of every threshold at or below `score`, never
/// more than `keysInPool`. `thresholdOf(entry)` and `keysOf(entry)` read one entry of `table`.
template <class Table, class ThresholdOf, class KeysOf>
std::uint32_t keysForScore(std::uint32_t defaultKeys, const Table& table, ThresholdOf thresholdOf, KeysOf keysOf,
                           std::uint32_t score, std::uint32_t keysInPool) {
    std::uint64_t sum = defaultKeys;
    for (const auto& entry : table) {
        if (std::uint32_t(thresholdOf(entry)) <= score) sum += std::uint32_t(keysOf(entry));
    }
    return std::uint32_t(std::min<std::uint64_t>(keysInPool, sum));
}

/// The keys a second that the pool gains: `keys` in each period of `periodMillis`, its seconds in single precision as
/// the client's configuration reads them. A period of 0 is a pool that fills at once.
double keysPerSecond(std::uint32_t keys, std::int64_t periodMillis);

/// The cap of the chest-key pool: `base` (the VIP level's) plus the keys of the first `extensionsBought` storage
/// extensions of `extensions` (all of them when fewer were listed), clamped to the unsigned range.
/// `keysOf(extension)` reads one extension.
template <class Extensions, class KeysOf>
std::uint32_t poolCap(std::uint32_t base, const Extensions& extensions, KeysOf keysOf, std::uint64_t extensionsBought) {
    std::uint64_t cap = base;
    std::uint64_t counted = 0;
    for (const auto& extension : extensions) {
        if (counted++ == extensionsBought) break;
        cap += std::uint32_t(keysOf(extension));
    }
    return std::uint32_t(std::min<std::uint64_t>(cap, std::numeric_limits<std::uint32_t>::max()));
}

/// The pool of chest keys `elapsedSeconds` after it held `storedPool`: the keys gained in that time (through single
/// precision, halves to the even integer) added, within `cap`.
std::uint32_t poolKeysAt(std::uint32_t storedPool, std::int64_t elapsedSeconds, double keysPerSecond,
                         std::uint32_t cap);

/// Where an XP total stands on a level curve.
struct LevelReached {
    /// Counted from 0.
    std::uint32_t level = 0;
    /// Earned within `level`.
    std::uint32_t xpInLevel = 0;
    /// What `level` costs in all.
    std::uint64_t levelCost = 0;
};

/// Where `xp` stands on the curve whose level L (counted from 0) costs `table[L]` while the table lasts, and
/// (L - the table's length + 1) times `step` after it; none for a step of 0, which is no curve. Costs are summed in
/// 64 bits, so no field width wraps them.
template <class Table>
Option<LevelReached> levelOf(const Table& table, std::uint32_t step, std::uint32_t xp) {
    if (step == 0) return None;
    const std::uint64_t listed = std::size(table);
    std::uint64_t left = xp;
    for (std::uint64_t level = 0;; ++level) {
        const std::uint64_t cost =
            level < listed ? std::uint64_t(table[level]) : (level - listed + 1) * std::uint64_t(step);
        if (left < cost) return some(LevelReached{std::uint32_t(level), std::uint32_t(left), cost});
        left -= cost;
    }
}

/// The levels (counted from 1) that a climb from level `from` to level `to` reaches, lowest first: each above `from`
/// up to `to`, none when it does not rise.
constexpr auto levelsReached(std::uint32_t from, std::uint32_t to) {
    return std::views::iota(std::uint64_t(from) + 1, std::uint64_t(std::max(from, to)) + 1);
}

/// The research tokens of a character's level-up to `levelReached` (counted from 1): the level times `multiplier` in
/// single precision, rounded down, plus `addition`, clamped to the unsigned range.
std::uint32_t levelUpResearchTokens(float multiplier, std::uint32_t addition, std::uint32_t levelReached);

} // namespace detrix::credit
