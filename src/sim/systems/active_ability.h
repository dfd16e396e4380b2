#pragma once

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/state/entities/character.h"

namespace detrix {

/// The character's ability while it is active, if it is of that kind; else null.
template <class Ability>
const Ability* activeAbility(const Character& character) {
    return character.ability.active ? assetCast<Ability>(character.data->ability.instance()) : nullptr;
}

} // namespace detrix
