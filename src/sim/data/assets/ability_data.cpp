#include "sim/data/assets/ability_data.h"

#include "sim/data/match/technologies.h"

namespace detrix {

Duration CharacterAbility::duration(const Technologies& techs) const {
    return _duration * techs.characterAbilityDurationMultiplier;
}

Duration CharacterAbility::cooldown(const Technologies& techs) const {
    return _cooldown * techs.characterAbilityCooldownMultiplier;
}

DynamicShape CharacterAbilityTeleport::shape() const { return DynamicShape::createBox(teleportSpotCheckExtents); }

FP CharacterAbilityTeleport::debugRange(const Technologies& techs) const {
    return range * techs.teleportDistanceMultiplier;
}

FP CharacterAbilityGhost::debugRange(const Technologies& techs) const {
    return range * techs.ghostAbilityRangeMultiplier;
}

std::int32_t CharacterAbilityIceBlock::frameExplodeRangeStops(const Technologies& techs) const {
    return (explosionAtEffectDuration.percentage * duration(techs).frames).asInt();
}

FP CharacterAbilityIceBlock::debugRange(const Technologies& techs) const {
    return freezeEnemiesRange.to * techs.iceBlockExplosionRangeMultiplier;
}

FP CharacterAbilityPushAway::debugRange(const Technologies& techs) const {
    return range * techs.characterAbilityStrengthMultiplier;
}

} // namespace detrix
