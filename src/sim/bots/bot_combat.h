#pragma once

#include "sim/bots/bot_tick.h"

namespace detrix {

void runBotMeleeAttacks(const BotTick& bot);
/// Picks a target now and then, and writes the aim, the targeting direction and the fire button.
void runBotShooting(const BotTick& bot);
void runBotAbilities(const BotTick& bot);

bool canShootAt(const Frame& f, const Character& you, const BotTarget& target, const BotStuff& cfg, FP sqrDistance,
                bool checkVisibility);
/// The closest enemy character or built turret in range and in sight, the first listed of equals.
BotAttackTarget selectNewShootingTarget(const Frame& f, const Character& you, const BotStuff& cfg,
                                        std::vector<SightCandidate>& scratch);

/// Lists `candidate` after those no farther, so that the list goes by distance and then by the order of listing.
void listByDistance(std::vector<SightCandidate>& candidates, const SightCandidate& candidate);
/// The first of them in sight of `you`, or null. The closest in sight, as a scan that keeps the closest so far would
/// pick it, but with a sight line cast only to those closer and to it.
const SightCandidate* firstInSight(const Frame& f, const Character& you, std::span<const SightCandidate> candidates);

} // namespace detrix
