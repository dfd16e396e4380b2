#pragma once

#include <deque>

#include "platform/lockstep/session/tick_input.h"

namespace lockstep {

/// The confirmed inputs of an unbroken run of ticks: what a session records, and what a replay is played from.
class InputProvider {
public:
    explicit InputProvider(int playerCount) : playerCount_(playerCount) {}
    /// Keeps `sets` up to the first one that `add` refuses.
    InputProvider(int playerCount, std::span<const DeterministicTickInputSet> sets);

    /// Refuses, with a logged reason, a set of another player count and any tick but the next.
    bool add(const DeterministicTickInputSet& set);

    /// Null when there is none for `tick`.
    const DeterministicTickInputSet* find(std::int32_t tick) const;
    /// 0 while empty.
    std::int32_t lastTick() const { return sets_.empty() ? 0 : sets_.back().tick; }

private:
    int playerCount_;
    std::deque<DeterministicTickInputSet> sets_;
};

} // namespace lockstep
