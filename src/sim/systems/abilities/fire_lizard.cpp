/*
 * Draws fire particles toward the characters that use this ability. Each such character enters
 * claims in a shared cache, where a particle keeps just its nearest claimant, and
 * afterAllCharactersProcessed then moves the particles toward the winners. All claims must be in
 * before that pass, or a particle could move toward a character that a nearer one would have
 * beaten. Releasing hands particles back to the physics.
 */
#include <algorithm>

#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

FP sqrDistanceBetween(const Character& character, const FireParticle& particle) {
    return distanceSquared(character.transform2D.position, particle.transform2D.position);
}

FP sqrReach(const Frame& f, const Character& character, const CharacterAbilityFireLizard& lizard) {
    // The whole product is squared, to match the squared distances it is compared with: range 4
    // with multiplier 1.5 gives 36.
    return FPExts::square(lizard.range * character.techs(f).fireLizardRangeMultiplier);
}

} // namespace

bool CharacterAbilitySystem::canUseFireLizardAbility(const Frame& f, const Character& character,
                                                     const CharacterAbilityFireLizard& lizard) {
    const FP limit = sqrReach(f, character, lizard);
    return f.GetAllFireParticles().find(
        [&](const FireParticle& particle) { return sqrDistanceBetween(character, particle) <= limit; });
}

void CharacterAbilitySystem::claimParticles(Frame& f, const Character& character,
                                            const CharacterAbilityFireLizard& lizard) {
    auto& claims = fireParticlesAffectedByPlayersCache_;
    const FP limit = sqrReach(f, character, lizard);
    for (FireParticle& particle : f.GetAllFireParticles()) {
        const PlayerAndDistance claim{particle.entityRef(), character.entityRef(),
                                      sqrDistanceBetween(character, particle)};
        if (claim.squareDistance > limit) continue;
        // The cache holds at most one claim for a particle. If A claims it at squared distance 9
        // and B at 4, B takes over; a later C at 4 changes nothing, as a tie stays with the
        // earlier claim.
        const auto rival = std::ranges::find(claims, claim.particle, &PlayerAndDistance::particle);
        if (rival == claims.end()) {
            claims.push_back(claim);
        } else if (claim.squareDistance < rival->squareDistance) {
            *rival = claim;
        }
        // Set for a particle within reach even when a rival keeps the claim.
        particle.lastFrameWasSuckedByFireLizard = f.NumberGame();
    }
}

void CharacterAbilitySystem::afterAllCharactersProcessed(Frame& f) const {
    for (const PlayerAndDistance& claim : fireParticlesAffectedByPlayersCache_) {
        // Claims hold references, not pointers, so both sides are looked up again and a claim is
        // dropped if either is no longer found.
        FireParticle* particle = f.GetFireParticle(claim.particle);
        const Character* character = f.GetCharacter(claim.player);
        if (!particle || !character) continue;
        const auto* lizard = assetCast<CharacterAbilityFireLizard>(character->data->ability.instance());
        if (!lizard) continue;
        // While kinematic, the body is not driven by forces, which would work against the position
        // set below.
        if (!particle->dynamicBody.isKinematic()) DynamicBodyExts::setKinematic(particle->dynamicBody);
        FPVector2& position = particle->transform2D.position;
        position = moveTowards(position, character->transform2D.position, lizard->particleTravelSpeed * f.DeltaTime());
        particle->fireLizard = claim.player;
    }
}

void CharacterAbilitySystem::releaseParticles(Frame& f, const Character& character,
                                              const CharacterAbilityFireLizard& lizard) {
    const FP limit = sqrReach(f, character, lizard);
    for (FireParticle& particle : f.GetAllFireParticles()) {
        // The test is reach, not ownership: a particle that another character is drawing is
        // released too if it is near enough, and turns kinematic again when a claim on it is next
        // carried out.
        if (particle.dynamicBody.isKinematic() && sqrDistanceBetween(character, particle) <= limit) {
            f.gameConfig().fireConfig.particleBody.applyDynamic(particle.dynamicBody);
        }
    }
}

} // namespace detrix
