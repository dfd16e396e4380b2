/*
 * Advances the shock, cold and fire of characters and mobs by one step, in two passes over their
 * records: shock with cold, then fire. The passes share state. Melting uses up fire and ice
 * together, and it reads touchesFireThisFrame, which FireSystem sets on contact and the fire pass
 * clears, so the cold pass has to come first. Burning feeds the damage pool in Health, and a big
 * fire sheds particles through FireSystem.
 */
#include "sim/systems/effects/effects_system.h"

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/match/technologies.h"
#include "sim/systems/active_ability.h"
#include "sim/systems/clock.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/effects/fire_system.h"
#include "sim/systems/effects/status_events.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// What the effects of a character or mob read and change, found with one cast: only those two have effects.
struct Affected {
    Entity& entity;
    /// Null for a mob.
    Character* character;
    const EffectsData& effects;
    Health& health;
    ColdEffectData& cold;
    FireEffectData& fire;

    static Affected of(Entity& entity) {
        if (Character* character = CastToCharacter(&entity)) {
            return {entity,
                    character,
                    character->data->effects(),
                    character->health,
                    character->coldEffectData,
                    character->fireEffectData};
        }
        // Whatever isn't a character must be a mob here, as the result of the cast is dereferenced
        // at once.
        Mob& mob = *CastToMob(&entity);
        return {entity, nullptr, mob.data->effects(), mob.health, mob.coldEffectData, mob.fireEffectData};
    }

    // A character that can't be hit keeps its cold and fire as they are, while its shock timers
    // run on. A mob is within reach at all times.
    bool isOutOfReach() const { return character && !character->canBeHit(); }
};

// Nothing wears off during a stun. Afterwards the times count from lastHitFrame, which is the
// start of a short stun but the end of a long one. The meter is reset only in a step that begins
// without the long immunity.
void updateShock(int32_t now, ShockEffectData& shock, const EffectsData::ShockData& data) {
    if (now < shock.shockedUntilFrame) return;
    if (now >= shock.lastHitFrame + data.shortShockInvulnerabilityDuration) shock.invulnerableToShortShock = false;
    if (shock.invulnerableToLongShock) {
        shock.invulnerableToLongShock = now < shock.lastHitFrame + data.invulnerabillityDuration;
    } else if (now >= shock.lastHitFrame + data.resetMeterAfter) {
        shock.meter = 0;
    }
}

// Fire and ice cancel out one for one: fire 5 against cold 8 leaves 0 and 3. Once the target is
// frozen, the cube's health melts instead and the cold meter stays full, which keeps the frozen
// state recognisable. Touching fire speeds this up only if the fire meter was above zero to begin
// with.
void meltWithFire(FP deltaTime, ColdEffectData& cold, FireEffectData& fire, const EffectsData& data) {
    if (fire.meter <= 0 || cold.meter <= 0) return;
    const bool frozen = cold.meter == data.coldData.maxMeter;
    FP& ice = frozen ? cold.iceCubeHealth : cold.meter;
    const FP melted = FPMath::min(fire.meter, ice);
    fire.meter -= melted;
    ice -= melted;
    if (frozen && fire.touchesFireThisFrame) ice -= data.fireData.dpsWhileTouching * deltaTime;
}

void updateCold(Frame& f, const Affected& affected) {
    ColdEffectData& cold = affected.cold;
    meltWithFire(f.DeltaTime(), cold, affected.fire, affected.effects);

    const EffectsData::ColdData& data = affected.effects.coldData;
    Character* character = affected.character;
    const auto* iceBlock = character ? activeAbility<CharacterAbilityIceBlock>(*character) : nullptr;
    if (cold.iceCubeHealth > 0) {
        // An active ice block ability melts at its own rate in place of the one in the effects
        // data.
        const FP rate = iceBlock ? iceBlock->iceCubeDefrostRate : data.iceCubeDefrostRate;
        cold.iceCubeHealth = FPMath::max(0, cold.iceCubeHealth - rate * f.DeltaTime());
    }

    // A full meter doesn't drain. It holds until the cube is gone and then drops to 0 at once,
    // which also ends the ice block ability that may have caused it.
    if (cold.meter == data.maxMeter) {
        if (cold.frozenInIceCube()) return;
        cold.meter = 0;
        raiseStatusEvent(f, affected.entity, CharacterEffectType::Defrost, MobEffectType::Defrost);
        if (iceBlock) character->deactivateAbility(f);
    } else if (cold.meter > 0 && f.NumberGame() >= cold.lastHitFrame + data.timeToBeginDefrost) {
        cold.meter = FPMath::max(0, cold.meter - data.meterReduceRate * f.DeltaTime());
    }
}

// A burning target takes the big or small rate by its meter, whether or not it touches fire; the
// touching rate is for those not yet alight.
FP damagePerSecond(const FireEffectData& fire, const EffectsData::FireData& data) {
    if (fire.isOnFire) return fire.meter >= data.bigFireThreshold ? data.dpsBigFire : data.dpsSmallFire;
    return fire.touchesFireThisFrame ? data.dpsWhileTouching : FP(0);
}

void burn(Frame& f, const Affected& affected, const FireSource& source, FP amount) {
    Health& health = affected.health;
    // Leaving early on a zero amount also keeps lastDamagedBy from being cleared in steps without
    // fire damage.
    if (health.invulnerable || amount == 0) return;
    health.damageOverTimePool += amount;

    Character* character = affected.character;
    if (!character) return;
    if (source.isValid()) {
        Functions::creditDamageOverTime(f, *character, amount, {source.character, source.weapon}, DamageType::Fire);
    } else {
        // Fire without a known source must not be credited to whoever did the last damage.
        character->lastDamagedBy = None;
    }
}

// Without a source, a burning character counts as the creator of its own particles, and a burning
// mob's come from the environment.
DamageSourceRef particleCreator(const Affected& burning, const FireSource& source) {
    using Kind = DamageSourceRefCharacterType;
    if (source.isValid()) return DamageSourceRef::character({source.character, Kind::Ranged, source.weapon});
    const Character* character = burning.character;
    if (!character) return DamageSourceRef::environment();
    return DamageSourceRef::character({character->entityRef(), Kind::Other, character->inventory.ranged.weapon});
}

void shedParticle(Frame& f, const Affected& affected, const FireSource& source, const EffectsData::FireData& data) {
    if (!isEvery(f, data.spawnEveryXFrame)) return;
    RNGSession& rng = f.Global().rngFire;
    // The angle is drawn before the speed, and spawnParticle then draws the life from the same
    // generator; another order would change the later rolls.
    const FP angle = rng.next(data.spawnAngleForm.radians, data.spawnAngleTo.radians);
    const FP speed = data.spawnVelocity.random(rng);
    FireSystem::spawnParticle(f, GetTransform2D(&affected.entity)->position, Layers::FRONT,
                              FPExts::rotationVector(angle).a * speed, particleCreator(affected, source));
}

void ignite(Frame& f, FireEffectData& fire) {
    // This is called in each step above the threshold, so the exchange lets the quest count only
    // when the target catches fire, not while it burns.
    if (std::exchange(fire.isOnFire, true) || !fire.fireSource.isValid()) return;
    if (const Character* arsonist = f.GetCharacter(fire.fireSource.character)) {
        f.checkStandardQuest(*arsonist, StandardQuestType::SetEnemiesOnFire);
    }
}

void updateFireMeter(const Frame& f, const Affected& affected, const EffectsData::FireData& data) {
    FireEffectData& fire = affected.fire;
    // Reading the flag also clears it, so contact has to set it again for the next step. The meter
    // either fills or drains: a fill rate of 40, a resistance multiplier of 0.5 and a step of 0.05
    // seconds add 1.
    if (std::exchange(fire.touchesFireThisFrame, false)) {
        const Character* character = affected.character;
        const FP resistance = character ? character->techs(f).fireResistanceMultiplier : FP(1);
        fire.meter += data.touchFireFillRate * resistance * f.DeltaTime();
    } else {
        fire.meter -= data.meterReduceRate * f.DeltaTime();
    }
    fire.meter = FPMath::min(fire.meter, data.maxMeter);
    // Fire starts above smallFireThreshold but goes out only at zero, so a meter that sinks below
    // the threshold keeps burning.
    if (fire.meter > 0) return;
    fire.isOnFire = false;
    fire.meter = 0;
}

void updateFire(Frame& f, const Affected& affected) {
    FireEffectData& fire = affected.fire;
    const EffectsData::FireData& data = affected.effects.fireData;
    // The ice shields from contact: the flag is dropped before it can cause damage or fill the
    // meter. A target already on fire still burns.
    if (affected.cold.frozenInIceCube()) fire.touchesFireThisFrame = false;
    burn(f, affected, fire.fireSource, damagePerSecond(fire, data) * f.DeltaTime());
    if (fire.isOnFire && fire.meter >= data.bigFireThreshold) shedParticle(f, affected, fire.fireSource, data);
    if (fire.meter > data.smallFireThreshold) ignite(f, fire);
    updateFireMeter(f, affected, data);
}

/// Shock and cold in one walk: a shock changes nothing but its own record, so it may run just before the cold of the
/// same entity. Every entity with one of the three effects has all three.
void handleShockAndColdEffects(Frame& f) {
    for (const auto& [entity, shock] : GetAllShockEffectDatas(f)) {
        const Affected affected = Affected::of(*entity);
        updateShock(f.NumberGame(), *shock, affected.effects.shockData);
        if (!affected.isOutOfReach()) updateCold(f, affected);
    }
}

void handleFireEffects(Frame& f) {
    for (const auto& [entity, fire] : GetAllFireEffectDatas(f)) {
        const Affected affected = Affected::of(*entity);
        if (!affected.isOutOfReach()) updateFire(f, affected);
    }
}

} // namespace

// The generator lives in the frame's globals and takes its seed from the frame's own, so it must
// be set before the first particle is rolled.
void EffectsSystem::FirstOnEnable(Frame& f) { f.Global().rngFire = RNGSession(f.RNG().seed); }

void EffectsSystem::GameUpdate(Frame& f) {
    handleShockAndColdEffects(f);
    handleFireEffects(f);
}

} // namespace detrix
