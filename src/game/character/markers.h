#pragma once

#include "game/character/character_binding.h"
#include "progression/data/database/wrappers.h"
#include "sim/state/entities/character.h"

namespace game {

/// Shows where a shot would fly, while the character could fire one. `center` is where the character is shown.
void updateLaserPointer(const CharacterBinding& binding, const Frame& f, const Character& you, const Character& c,
                        const RangedWeaponDataAsset& weapon, Vector2 center, FP weaponRotation);

/// Shows the flags that the character carries, and points its arrows at the mode's objectives.
void updateObjectiveIndicators(const CharacterBinding& binding, const Frame& f, const Character& you,
                               const Character& c);

void triggerEffectZones(const Character& c);

} // namespace game
