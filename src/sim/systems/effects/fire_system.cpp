/*
 * Ages fire particles and turns contacts into fire. Touching a burning character or a particle
 * sets touchesFireThisFrame and, where it is known, the fireSource; EffectsSystem turns that mark
 * into meter and damage, and calls spawnParticle when a big fire sheds. The fire lizard ability is
 * the exception, as it heals or hurts directly on contact. Colliders that carry ExtinguishFireData
 * put out burning characters and mobs and remove particles.
 */
#include "sim/systems/effects/fire_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/map/collider_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame.h"
#include "sim/systems/active_ability.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

// Passes on contact, not the burning state itself, so the receiver still has to fill its meter
// before it ignites. An unknown source doesn't overwrite a known one.
void passFireOn(const FireEffectData& from, FireEffectData& to) {
    if (!from.isOnFire) return;
    to.touchesFireThisFrame = true;
    if (from.fireSource.isValid()) to.fireSource = from.fireSource;
}

// The particle is destroyed here, so the caller must not use it afterwards.
void eatParticle(Frame& f, Character& lizard, const CharacterAbilityFireLizard& ability, FireParticle& particle) {
    const FP restored = ability.heal * lizard.techs(f).fireLizardHealMultiplier;
    Functions::heal(f, lizard, restored.asInt(), true, HealType::Fire);
    f.DestroyFireParticle(&particle);
    f.Events().CharacterEffect(lizard.entityRef(), CharacterEffectType::FireLizardHeal);
}

/// A particle that a lizard has drawn in and let go hurts whom it touches.
void dealLizardDamage(Frame& f, Character& character, const FireParticle& particle) {
    // The particle does no lizard damage until frameRateFactor frames after it was last drawn in.
    if (f.NumberGame() < particle.lastFrameWasSuckedByFireLizard + Duration::frameRateFactor) return;
    const Character* lizard = f.GetCharacter(particle.fireLizard);
    if (!lizard) return;
    // Read from the lizard's data and not from its active ability, so the particle still hurts
    // after the ability has ended.
    const auto* ability = assetCast<CharacterAbilityFireLizard>(lizard->data->ability.instance());
    if (!ability || !(ability->damageTeammates || lizard->isEnemyWith(character))) return;
    // The particle survives the contact, so a further contact adds the damage again.
    character.health.damageOverTimePool += ability->damage * lizard->techs(f).fireLizardAbilityDamageMultiplier;
    f.Events().CharacterEffect(character.entityRef(), CharacterEffectType::FireLizardDamage);
}

// A particle without a character as creator still counts as fire, but leaves the earlier source
// and lastDamagedBy unchanged. Mobs pass null, as they have no such record to fill.
void collisionWithFireParticle(const Frame& f, const FireParticle& particle, FireEffectData& fire,
                               LastDamagedByOption* maybeLastDamagedBy) {
    fire.touchesFireThisFrame = true;
    const auto creator = particle.creator.characterShooterOut();
    if (!creator) return;
    const FireSource source{creator.get().character, creator.get().holdingWeapon};
    if (maybeLastDamagedBy) {
        *maybeLastDamagedBy = LastDamagedBy{f.NumberGame(), source.character, source.weapon, DamageType::Fire};
    }
    fire.fireSource = source;
}

// The collider's asset decides: the cast gives null, and so false, for one that isn't of this
// type.
bool extinguishes(const StaticCollisionInfo& info) { return colliderAsset<ExtinguishFireData>(*info.StaticData); }

} // namespace

void FireSystem::spawnParticle(Frame& f, FPVector2 position, Layer layer, FPVector2 velocity,
                               const DamageSourceRef& creator) {
    FireParticle* particle = f.CreateFireParticle();
    if (!particle) {
        // With no free slot, the particle with the least life gives up its own, and the new
        // version marks the slot as holding another particle.
        particle = findParticleWithMinLife(f);
        if (!particle) return gameLog().error("Too many fire particles but can't find a particle with min life?");
        particle->increaseVersion();
    }

    const GameConfig::FireConfig& config = f.gameConfig().fireConfig;
    // The shared body settings go in first, so that the layer and velocity set below have the last
    // word.
    config.particleBody.applyDynamic(particle->dynamicBody);
    particle->life = config.particleLife.random(f.Global().rngFire);
    particle->transform2D.position = position;
    particle->dynamicBody.layer = layer;
    particle->dynamicBody.velocity = velocity;
    particle->creator = creator;
}

FireParticle* FireSystem::findParticleWithMinLife(Frame& f) {
    FireParticle* weakest = nullptr;
    for (FireParticle& particle : f.GetAllFireParticles()) {
        // The strict comparison keeps the first of several particles with equal life, so the
        // choice depends on the order of the walk.
        if (!weakest || particle.life < weakest->life) weakest = &particle;
    }
    return weakest;
}

void FireSystem::GameUpdate(Frame& f) {
    for (FireParticle& particle : f.GetAllFireParticles()) {
        particle.life -= f.DeltaTime();
        // Particles are destroyed during the walk, so the collection's iteration has to allow
        // removal.
        if (particle.life <= 0) f.DestroyFireParticle(&particle);
    }
}

void FireSystem::OnCollisionDynamicCharacterCharacter(Frame&, Character& a, Character& b, DynamicCollisionInfo info) {
    info.setIgnoreCollision(true);
    // The first call doesn't set isOnFire, so it can't make the second pass fire back from someone
    // who wasn't burning. If both burn, b takes a's valid source and hands the same one back, and
    // both end up with a's.
    passFireOn(a.fireEffectData, b.fireEffectData);
    passFireOn(b.fireEffectData, a.fireEffectData);
}

void FireSystem::OnCollisionDynamicCharacterFireParticle(Frame& f, Character& character, FireParticle& particle,
                                                         DynamicCollisionInfo info) {
    // Set before the early returns, so that particles also pass through invincible characters and
    // lizards.
    info.setIgnoreCollision(true);
    if (character.isInvincible()) return;
    // A lizard with its ability active eats the particle and takes neither the fire nor the damage
    // of other lizards.
    if (const auto* lizard = activeAbility<CharacterAbilityFireLizard>(character)) {
        return eatParticle(f, character, *lizard, particle);
    }
    dealLizardDamage(f, character, particle);
    collisionWithFireParticle(f, particle, character.fireEffectData, &character.lastDamagedBy);
}

void FireSystem::OnCollisionDynamicFireParticleItem(Frame&, FireParticle&, Item&, DynamicCollisionInfo info) {
    info.setIgnoreCollision(true);
}

void FireSystem::OnCollisionDynamicFireParticleMob(Frame& f, FireParticle& particle, Mob& mob,
                                                   DynamicCollisionInfo info) {
    info.setIgnoreCollision(true);
    collisionWithFireParticle(f, particle, mob.fireEffectData, nullptr);
}

void FireSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    // Checking isOnFire first means that the event is raised for a target that burns, not in each
    // step spent in the trigger. A meter still filling is left alone.
    if (!character.fireEffectData.isOnFire || !extinguishes(info)) return;
    character.resetFireEffect();
    f.Events().CharacterEffect(character.entityRef(), CharacterEffectType::FireExtinguished);
}

void FireSystem::OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) {
    if (!mob.fireEffectData.isOnFire || !extinguishes(info)) return;
    mob.resetFireEffect();
    f.Events().MobEffect(mob.entityRef(), MobEffectType::Extinguish);
}

void FireSystem::OnTriggerStaticFireParticle(Frame& f, FireParticle& particle, StaticCollisionInfo info) {
    if (!extinguishes(info)) return;
    // The event takes its position from the particle, so it must be raised before the particle is
    // destroyed.
    f.Events().FireParticleExtinguished(particle.transform2D.position);
    f.DestroyFireParticle(&particle);
}

} // namespace detrix
