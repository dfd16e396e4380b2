#pragma once

#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"

namespace detrix {

/// Tells the client of a change of status, in the terms of whichever kind `entity` is.
inline void raiseStatusEvent(Frame& f, const Entity& entity, CharacterEffectType forCharacter, MobEffectType forMob) {
    if (const Character* character = CastToCharacter(&entity)) {
        f.Events().CharacterEffect(character->entityRef(), forCharacter);
    } else if (const Mob* mob = CastToMob(&entity)) {
        f.Events().MobEffect(mob->entityRef(), forMob);
    }
}

} // namespace detrix
