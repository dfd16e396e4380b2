#pragma once

#include "sim/state/fwd.h"
#include "sim/values/asset_fwd.h"

namespace detrix {

struct SpawnPointWithIndex;

namespace GameControl {

/// Begins a new life of `character` at the spawn point.
void initCharacterData(Frame& f, Character& character, const CharacterData& data, const SpawnPointWithIndex& spawn);
/// The same in place: its body, position, facing and hit points stay, and it gets no invincibility.
void resetCharacterState(Frame& f, Character& character);

} // namespace GameControl
} // namespace detrix
