#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "sim/base.h"

/// What a finished match credits a player with, as the client shows it and the server stores it: one copy of each
/// rule, so that what the reward screen shows is what the account holds. Outside the step, so single precision is
/// allowed here: it is the precision that the client's configuration and the match reply carry.
namespace detrix::credit {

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

/// The pool of chest keys `elapsedSeconds` after it held `storedPool`: the keys gained in that time (through single
/// precision, halves to the even integer) added, within `cap`.
std::uint32_t poolKeysAt(std::uint32_t storedPool, std::int64_t elapsedSeconds, double keysPerSecond,
                         std::uint32_t cap);

/// The research tokens of a character's level-up to `levelReached` (counted from 1): the level times `multiplier` in
/// single precision, rounded down, plus `addition`, clamped to the unsigned range.
std::uint32_t levelUpResearchTokens(float multiplier, std::uint32_t addition, std::uint32_t levelReached);

} // namespace detrix::credit
