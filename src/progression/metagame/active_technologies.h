#pragma once

#include "progression/base.h"
#include "sim/data/match/server_game_data.h"

namespace game {

/// The technology values that a locally run match gives one character and every ranged weapon. The menus build it
/// from the player's state.
struct ActiveTechnologies {
    TechnologyValues character;
    WeaponTechnologies weapon;

    QEL_RECORD(ActiveTechnologies, character, weapon)
};

} // namespace game
