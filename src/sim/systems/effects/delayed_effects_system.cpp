/*
 * Keeps one start frame for each delayed effect list of the map, with 0 for idle, and activates a
 * list once its delay has passed.
 */
#include "sim/systems/effects/delayed_effects_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/systems/effects/map_effects.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {

void DelayedEffectsSystem::ActivateDelayedEffects(Frame& f, int32_t index) {
    f.Global().delayedEffectState[index] = f.NumberGame();
}

void DelayedEffectsSystem::GameUpdate(Frame& f) {
    int32_t index = 0;
    for (const DelayedEffects& delayed : f.mapExtras().delayedEffects) {
        int32_t& startedAt = f.Global().delayedEffectState[index++];
        if (startedAt == 0 || f.NumberGame() < startedAt + delayed.delay) continue;
        // Cleared before the effects run, so a start written while they run is kept.
        startedAt = 0;
        EffectsExts::activate(delayed.effects, f, rngCache_, dependencies_.damageDoneThisFrame);
    }
}

} // namespace detrix
