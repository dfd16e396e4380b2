/*
 * Applies a match's technologies to the base figures of abilities, which stay unchanged in the
 * asset, and builds the box that a teleport checks. loaded() has to run before shape(), which
 * fails otherwise.
 */
#include "sim/data/assets/ability_data.h"

#include "sim/data/match/technologies.h"

namespace detrix {

Duration CharacterAbility::duration(const Technologies& techs) const {
    return _duration * techs.characterAbilityDurationMultiplier;
}

Duration CharacterAbility::cooldown(const Technologies& techs) const {
    return _cooldown * techs.characterAbilityCooldownMultiplier;
}

const DynamicShape& CharacterAbilityTeleport::shape() const {
    if (!shape_) fail<InvalidOperationException>("The teleport {0} has not loaded yet.", name);
    return shape_.get();
}

void CharacterAbilityTeleport::loaded() {
    CharacterAbility::loaded();
    // A repeated load keeps the first box, so references handed out by shape() stay valid.
    if (!shape_) shape_ = some(DynamicShape::createBox(teleportSpotCheckExtents));
}

FP CharacterAbilityTeleport::debugRange(const Technologies& techs) const {
    return range * techs.teleportDistanceMultiplier;
}

FP CharacterAbilityGhost::debugRange(const Technologies& techs) const {
    return range * techs.ghostAbilityRangeMultiplier;
}

std::int32_t CharacterAbilityIceBlock::frameExplodeRangeStops(const Technologies& techs) const {
    // duration(techs) already includes the technology multiplier, so the burst stretches with the
    // ability: a share of 0.5 of 120 frames gives 60.
    return (explosionAtEffectDuration.percentage * duration(techs).frames).asInt();
}

FP CharacterAbilityIceBlock::debugRange(const Technologies& techs) const {
    return freezeEnemiesRange.to * techs.iceBlockExplosionRangeMultiplier;
}

FP CharacterAbilityPushAway::debugRange(const Technologies& techs) const {
    return range * techs.characterAbilityStrengthMultiplier;
}

} // namespace detrix
