/*
 * Turns the listed sprite sequences into lookups by particle template for one match.
 */
#include "progression/data/baked_particles.h"

namespace game {

// Impacts show 20 sprites a second, projectiles 10.
constexpr float impactInterval = 0.05f, projectileInterval = 0.1f;

BakedParticlesSO::Init::Init(const BakedParticlesSO& backing)
    : optimizedVisualsTemplate(backing.optimizedVisualsTemplate), explosionsTemplate(backing.explosionsTemplate) {
    // The template is the key.
    for (const auto& entry : backing.impacts) impacts.add(entry.object, {entry.sprites, impactInterval});
    for (const auto& entry : backing.projectiles) projectiles.add(entry.object, {entry.sprites, projectileInterval});
}

} // namespace game
