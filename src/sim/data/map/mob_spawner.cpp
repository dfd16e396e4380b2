/*
 * Shifts a position by a random offset on each axis.
 */
#include "sim/data/map/mob_spawner.h"

namespace detrix {

FPVector2 MobSpawner::ScatterData::apply(RNGSession& rng, FPVector2 position) const {
    // Each draw advances the generator, so swapping these two lines would change the outcome for
    // the same seed.
    position.x += x.random(rng);
    position.y += y.random(rng);
    return position;
}

} // namespace detrix
