/*
 * Parses the cost and level ladders from JSON arrays and looks steps up in them. Both share the
 * same two helpers: the parser lets only non-empty arrays through, and the lookup relies on that.
 */
#include "progression/metagame/technologies/ladders.h"

#include "core/json/collection_parsers.h"

namespace game {
namespace {

template <class Ladder, class Step>
ConfigParser<Ladder> ladderParser(const ConfigParser<Step>& step) {
    return Config::immutableArrayParser(step).flatMap([](const ImmutableArray<Step>& steps) {
        return NonEmpty<>::toNonEmpty(steps).map([](const auto& ladder) { return Ladder{ladder}; });
    });
}

// Clamps to the last step: in a ladder of 1, 2, 4, number 1 gives 2 and number 5 gives min(5, 2) =
// 2, thus 4. An empty ladder would give index -1, which is why the ladders are held as `NonEmpty`.
template <class Step>
Step stepOf(const ImmutableArray<Step>& ladder, std::uint32_t number) {
    return ladder[std::min<std::int64_t>(number, std::ssize(ladder) - 1)];
}

} // namespace

const ConfigParser<TechnologyCostLadder>& TechnologyCostLadder::parser() {
    static const auto& parser = immortal(ladderParser<TechnologyCostLadder>(UnlockCostResearchTokens::parser()));
    return parser;
}

// Indexed by how many are already unlocked, so the first purchase, with 0, pays the first step.
UnlockCostResearchTokens TechnologyCostLadder::costFor(TechNo alreadyUnlocked) const {
    return stepOf(ladder.a(), alreadyUnlocked.no);
}

const ConfigParser<TechnologyLevelLadder>& TechnologyLevelLadder::parser() {
    static const auto& parser = immortal(ladderParser<TechnologyLevelLadder>(Level::parser()));
    return parser;
}

Level TechnologyLevelLadder::levelFor(TechFloor floor) const { return stepOf(ladder.a(), floor.floor); }

} // namespace game
