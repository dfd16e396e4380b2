#pragma once

#include "sim/bots/bot_tick.h"

namespace detrix {

void runBotMeleeAttacks(const BotTick& bot);
/// Picks a target now and then, and writes the aim, the targeting direction and the fire button.
void runBotShooting(const BotTick& bot);
void runBotAbilities(const BotTick& bot);

bool canShootAt(const Frame& f, const Character& you, const BotTarget& target, const BotStuff& cfg, FP sqrDistance,
                bool checkVisibility);
/// The closest enemy character or built turret in range and in sight.
BotAttackTarget selectNewShootingTarget(const Frame& f, const Character& you, const BotStuff& cfg);

} // namespace detrix
