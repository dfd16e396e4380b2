#pragma once

#include "online/records/state/game_state.h"
#include "progression/metagame/technologies/ladders.h"

namespace online {

/// How many technology slots of `owner` the player may unlock right now: the slots of the floors that the owner's
/// level has opened and that are not unlocked yet, when the research tokens reach the price of the next one (and 0
/// when they don't). Reads the state without adding entries to it.
std::uint32_t availableTechnologiesToUnlock(const GameState& state, const TechnologyFor& owner,
                                            const TechnologyCostLadder& costLadder,
                                            const TechnologyLevelLadder& levelLadder);

/// Whether any slot of any of `weapons`' trees is among the unlocked technologies.
bool anyWeaponTechnologyUnlocked(const GameState::UnlockedTechnologies& unlocked,
                                 const std::vector<Handle<RangedWeaponDataAsset>>& weapons);

} // namespace online
