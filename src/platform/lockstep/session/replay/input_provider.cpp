/*
 * Stores input sets in a deque without gaps, so that a lookup is plain index arithmetic.
 */
#include "platform/lockstep/session/replay/input_provider.h"

#include "core/text/format.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {

InputProvider::InputProvider(int playerCount, std::span<const DeterministicTickInputSet> sets)
    : playerCount_(playerCount) {
    // Sets after a refused one are not tried.
    for (const auto& set : sets) {
        if (!add(set)) return;
    }
}

bool InputProvider::add(const DeterministicTickInputSet& set) {
    if (set.playerCount != playerCount_) {
        networkLog().error(format("Refused the inputs of tick {0}: they are for {1} players, not {2}.", set.tick,
                                  set.playerCount, playerCount_));
        return false;
    }
    // An empty run may begin at any tick from 1 to maxTick; after tick 7, only 8 fits.
    if (set.tick < 1 || set.tick > maxTick || (!sets_.empty() && set.tick != lastTick() + 1)) {
        networkLog().error(format("Refused the inputs of tick {0}: it does not follow {1}.", set.tick, lastTick()));
        return false;
    }
    sets_.push_back(set);
    return true;
}

const DeterministicTickInputSet* InputProvider::find(std::int32_t tick) const {
    if (sets_.empty() || tick < sets_.front().tick || tick > lastTick()) return nullptr;
    // With a first tick of 5, tick 7 is at index 2.
    return &sets_[static_cast<std::size_t>(tick - sets_.front().tick)];
}

} // namespace lockstep
