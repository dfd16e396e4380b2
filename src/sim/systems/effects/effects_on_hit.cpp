/*
 * Turns one hit into changes of the target's shock, cold and fire records. The entry point scales
 * the hit by the target's resistances and passes each part to its own function, which fills a
 * meter and may raise a status event; shock and cold can also count towards a quest of the
 * attacker. The passing of time is left to EffectsSystem, which works from the meters and frame
 * numbers stored here.
 */
#include "sim/systems/effects/effects_on_hit.h"

#include "sim/data/match/technologies.h"
#include "sim/systems/effects/status_events.h"

namespace detrix::Functions {
namespace {

void shock(Frame& f, const Entity& entity, ShockEffectData& state, Duration duration, bool isLong) {
    raiseStatusEvent(f, entity, isLong ? CharacterEffectType::LongShock : CharacterEffectType::ShortShock,
                     isLong ? MobEffectType::ShockLong : MobEffectType::ShockShort);
    state.longShock = isLong;
    state.shockedUntilFrame = f.NumberGame() + duration;
    state.lastHitFrame = f.NumberGame();
}

} // namespace

void applyWeaponEffectsOnHit(Frame& f, const Option<DamageSourceRefCharacterData>& maybeDamagedBy, Entity& entity,
                             const WeaponEffects& weaponEffects, const EffectsData& effectsData) {
    // An entity without a health record passes this check; the effect records looked up below then
    // decide what it can feel.
    if (const Health* health = GetHealth(&entity); health && health->invulnerable) return;

    const Character* attacker = maybeDamagedBy ? f.GetCharacter(maybeDamagedBy.get().character) : nullptr;
    const Character* target = CastToCharacter(&entity);
    const Technologies& techs = target ? target->techs(f) : Technologies::empty();
    const WeaponEffects felt = weaponEffects.multiplied(techs.shockResistanceMultiplier, techs.coldResistanceMultiplier,
                                                        techs.fireResistanceMultiplier);

    if (ShockEffectData* state = GetShockEffectData(&entity); state && felt.shockEffect) {
        applyShockEffectOnHit(f, attacker, entity, felt.shockEffect.get(), effectsData.shockData, *state);
    }
    if (ColdEffectData* state = GetColdEffectData(&entity); state && felt.coldEffect) {
        applyColdEffectOnHit(f, attacker, entity, effectsData.coldData, *state, felt.coldEffect.get(), maybeDamagedBy);
    }
    if (FireEffectData* state = GetFireEffectData(&entity); state && felt.fireEffect) {
        applyFireEffectOnHit(f, maybeDamagedBy, entity, *state, felt.fireEffect.get());
    }
}

void applyShockEffectOnHit(Frame& f, const Character* maybeAttacker, Entity& entity, FP shockEffect,
                           const EffectsData::ShockData& data, ShockEffectData& state) {
    const FP meter = state.meter + shockEffect;
    // With a maximum of 100, a meter at 80 and a hit of 20 make 100, which is still a short shock;
    // a hit of 30 makes 110 and goes on to the long one.
    if (meter <= data.maxMeter) {
        // During this immunity the meter still fills, but lastHitFrame stays put, so such hits
        // neither prolong the immunity nor put off the meter's reset.
        if (!state.invulnerableToShortShock) shock(f, entity, state, data.stunnedOnHit, false);
        state.invulnerableToShortShock = true;
        state.meter = meter;
        return;
    }
    // A hit that would overfill the meter during this immunity is dropped whole, and the meter
    // keeps its old value.
    if (state.invulnerableToLongShock) return;

    if (maybeAttacker) f.checkStandardQuest(*maybeAttacker, StandardQuestType::StunEnemies);
    // This stamps lastHitFrame with the present frame, so the later stamp below has to follow it.
    shock(f, entity, state, data.stunnedMeterFilled, true);
    state.meter = 0;
    // The immunity is timed from the end of the stun.
    state.lastHitFrame = state.shockedUntilFrame;
    state.invulnerableToLongShock = true;
}

void applyColdEffectOnHit(Frame& f, const Character* maybeAttacker, Entity& entity, const EffectsData::ColdData& data,
                          ColdEffectData& state, FP coldEffect,
                          const Option<DamageSourceRefCharacterData>& maybeDamagedBy) {
    // A full meter means frozen, and more cold then changes nothing, not even the cube's health or
    // lastHitFrame.
    if (state.meter >= data.maxMeter) return;
    state.lastHitFrame = f.NumberGame();
    // The cap makes the meter land exactly on maxMeter, which the equality tests here and in
    // EffectsSystem depend on.
    state.meter = FPMath::min(state.meter + coldEffect, data.maxMeter);
    if (state.meter == data.maxMeter) {
        state.iceCubeHealth = data.iceCubeHealth;
        raiseStatusEvent(f, entity, CharacterEffectType::FrozeIntoCube, MobEffectType::FreezeIntoIceCube);
        if (maybeAttacker) f.checkStandardQuest(*maybeAttacker, StandardQuestType::FreezeEnemies);
    } else {
        raiseStatusEvent(f, entity, CharacterEffectType::ColdHit, MobEffectType::ColdHit);
    }

    if (Character* character = CastToCharacter(&entity); character && maybeDamagedBy) {
        const DamageSourceRefCharacterData& by = maybeDamagedBy.get();
        const DamageType type = DamageTypeExts::fold(by.type, DamageType::Ranged, DamageType::Melee, DamageType::Other);
        character->lastDamagedBy = LastDamagedBy{f.NumberGame(), by.character, by.holdingWeapon, type};
    }
}

void applyFireEffectOnHit(Frame& f, const Option<DamageSourceRefCharacterData>& maybeDamagedBy, Entity& entity,
                          FireEffectData& state, FP fireEffect) {
    // There is no cap here and isOnFire stays as it is; EffectsSystem limits the meter and
    // ignites. A hit without a source leaves the former fireSource in place.
    state.meter += fireEffect;
    if (maybeDamagedBy) state.fireSource = {maybeDamagedBy.get().character, maybeDamagedBy.get().holdingWeapon};
    raiseStatusEvent(f, entity, CharacterEffectType::FireHit, MobEffectType::FireHit);
}

} // namespace detrix::Functions
