#pragma once

#include "sim/bots/bot_tick.h"

namespace detrix {

using MoveTarget = Either<EntityRef, FPVector2>;

struct TacticalDecision {
    /// Unused when following the payload.
    MoveTarget moveTarget;
    BotTargetType targetType = BotTargetType::Position;
    PathWeightModifiers weightModifiers;
};

/// Where to go: home with an objective, else to a needed item, else to the mode's objective, else to an enemy.
TacticalDecision makeTacticalDecision(const BotTick& bot);

FP calculateConquestOutpostPriority(FPVector2 botPosition, const ConquestOutpostState& outpostState,
                                    const BotStuff& cfg, FPVector2 outpostPosition, Team myTeam);

/// Makes sure that the cache holds this tick's payload position and node. False in a match without a payload.
bool calculatePayloadPosition(const Frame& f, const BotWaypoints& waypoints, BotSystemCache& cache);

} // namespace detrix
