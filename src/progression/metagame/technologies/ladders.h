#pragma once

#include "core/collections/non_empty.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/technologies/technologies.h"
#include "sim/data/match/match_values.h"

// The server's rules for skill trees. A step beyond a ladder's end has its last value.

namespace game {

/// Whether all unlocked technologies of a row that allows it act together.
struct TechsCanBeAdditive {
    bool b = false;
    QEL_RECORD(TechsCanBeAdditive, b)
};

struct TechnologyCostLadder {
    NonEmpty<ImmutableArray<UnlockCostResearchTokens>> ladder;
    QEL_RECORD(TechnologyCostLadder, ladder)

    static const ConfigParser<TechnologyCostLadder>& parser();
    UnlockCostResearchTokens costFor(TechNo alreadyUnlocked) const;
};

struct TechnologyLevelLadder {
    NonEmpty<ImmutableArray<Level>> ladder;
    QEL_RECORD(TechnologyLevelLadder, ladder)

    static const ConfigParser<TechnologyLevelLadder>& parser();
    /// The level that the tree's owner needs.
    Level levelFor(TechFloor floor) const;
};

} // namespace game
