/*
 * Carries a hit from its source to the health it reduces. damageEntity multiplies in the body
 * material and hands over to damageEntityRaw, which applies the remaining multipliers and picks
 * the path for a character, a mob or an anchorable body. Mobs and bodies share damageSomething,
 * whose result says whether this hit killed, and a killed body goes on to destroyAnchorableBody,
 * whose explosion can hurt further entities. The same DamageDoneThisFrame is passed down the whole
 * chain, so hits that count only once per step are compared with each other wherever they started.
 */
#include "sim/systems/damage/damage.h"

#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/body_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/effects/effects_on_hit.h"
#include "sim/systems/effects/map_effects.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/weapons/weapon_system.h"

namespace detrix::Functions {
namespace {

// A source without a turret owner, or whose owner no longer resolves to a character, keeps its
// damage unchanged through the factor 1.
FP turretDamageFactor(const Frame& f, const DamageSourceRef& source) {
    const Character* owner = f.GetCharacter(source.turretOwnerOut(f).getOrElse(EntityRefCharacter::None));
    return owner ? owner->techs(f).turretProjectileDamageMultiplier : FP(1);
}

WeaponEffects strengthened(const WeaponEffects& effects, const Technologies& techs) {
    // The ice multiplier comes on top of the general one: with 1.5 and 2, the ice part is scaled
    // by 3 in all.
    return (effects * techs.effectStrengthMultiplier).multiplied(1, techs.iceWeaponEffectStrengthMultiplier, 1);
}

void reportMobDamage(Frame& f, const Mob& mob, const DamageSourceRef& source, int32_t hpLost) {
    EntityRefCharacter attacker = source.turretOwnerOut(f).getOrElse(EntityRefCharacter::None);
    bool soulsAbsorption = false;
    // A character shooter takes the place of the turret owner found above. If neither exists, the
    // event carries EntityRefCharacter::None.
    if (const auto shooter = source.characterShooterOut()) {
        attacker = shooter.get().character;
        const Character* character = f.GetCharacter(attacker);
        soulsAbsorption =
            shooter.get().type == DamageSourceRefCharacterType::Melee && character && character->isInGhostMode();
    }
    f.Events().MobDamaged(mob.entityRef(), mob.transform2D.position, hpLost, attacker, soulsAbsorption);
}

void damageMob(Frame& f, Mob& mob, const Hit& hit, const RawHitOptions& options) {
    const MobData& data = *mob.data;
    // The hit's effects go first, so calculateDamage below reads the cold state as they leave it,
    // and hpBefore is taken after them.
    applyWeaponEffectsOnHit(f, None, mob, hit.weaponEffects, data.effects());

    const int32_t hpBefore = mob.health.hp;
    const FP damage =
        mob.coldEffectData.calculateDamage(hit.damage, data.effects().coldData, options.customIceBlockAbsorption);
    if (damageSomething(mob.health, damage, hit.impactAngle)) f.Signals().MobDied(mob, MobDeathType::Normal);
    // Only direct hits stun. Damage over time carries a dotType, so standing in a damage zone does
    // not keep a mob stunned.
    if (options.dotType.isNone()) mob.stunnedUntil = f.NumberGame() + data.stunDuration;
    // Reports the hit points actually lost, so an invulnerable mob or a hit that takes no whole
    // point raises no event.
    if (mob.health.hp < hpBefore) reportMobDamage(f, mob, hit.damageInflictedBy, hpBefore - mob.health.hp);
}

} // namespace

void damageEntity(Frame& f, RngCache& rngCache, Entity& entity, const Hit& hit, const DamageTypeData& damageType,
                  DamageDoneThisFrame& damageDone) {
    damageEntity(f, rngCache, entity, hit, damageType, maybeGetBodyMaterial(entity, f), damageDone);
}

void damageEntity(Frame& f, RngCache& rngCache, Entity& entity, Hit hit, const DamageTypeData& damageType,
                  const BodyMaterialTypeData* maybeBodyMaterial, DamageDoneThisFrame& damageDone) {
    // The hit is taken by value, so this scaling does not reach the caller's copy, which can be
    // used again for another entity.
    hit.damage *= damageType.multiplierFor(maybeBodyMaterial);
    damageEntityRaw(f, rngCache, entity, hit, damageDone,
                    {.customIceBlockAbsorption = damageType.customIceBlockAbsorption,
                     .shouldAccountForDamageDoneThisFrame = damageType.onlyAllowDamageFromOneImpactPerFrame});
}

void damageEntityRaw(Frame& f, RngCache& rngCache, Entity& entity, Hit hit, DamageDoneThisFrame& damageDone,
                     const RawHitOptions& options) {
    const DamageSourceRef& source = hit.damageInflictedBy.sourceRef;
    const Technologies& techs = source.techs(f);
    const Option<DamageSourceRefCharacterType> attackKind = source.characterDamageType();
    // Leftover points skip the attacker's damage multiplier. Normal damage over time and direct
    // hits take it when the source has a character attack kind.
    if (attackKind && options.dotType != some(DotType::LeftoverDamage)) {
        hit.damage *= techs.damageMultiplier(attackKind.get());
    }
    hit.damage *= f.gameConfig().globalDamageMultiplier;
    if (options.shouldAccountForDamageDoneThisFrame) {
        // From here the hit holds only what exceeds the largest earlier one of the same source and
        // target. The turret factor below still gives the right total: with a factor of 2, hits of
        // 30 and then 50 deal 60 and 40, together twice 50.
        hit.damage = damageDone.accountForDamageDoneThisFrame({hit.damageInflictedBy, entity.entityRef()}, hit.damage);
    }
    hit.damage *= turretDamageFactor(f, source);
    hit.weaponEffects = strengthened(hit.weaponEffects, techs);

    // An entity can be gone by the time a hit reaches it, for instance through an earlier blast in
    // the same step.
    if (!entity.isLive()) return;
    if (Character* character = CastToCharacter(&entity)) {
        damageCharacter(f, *character, hit, options);
    } else if (Mob* mob = CastToMob(&entity)) {
        damageMob(f, *mob, hit, options);
    } else if (AnchorableBody* body = CastToAnchorableBody(&entity)) {
        if (!damageSomething(body->health, hit.damage, hit.impactAngle)) return;
        destroyAnchorableBody(f, rngCache, hit.damageInflictedBy, *body, hit.impactAngle, damageDone);
    }
}

bool damageSomething(Health& health, FP damage, FP impactAngle) {
    if (health.invulnerable) return false;
    // Remembering the state before the hit makes the result true only on the step from alive to
    // dead. Further hits on a dead target return false, so its death is not carried out again.
    const bool wasAlive = health.isAlive();
    health.apply(health.calculateDamage(damage, Percentage(1), health.leftOverDamagePool));
    health.lastImpactAngle = impactAngle;
    return wasAlive && health.isDead();
}

void destroyAnchorableBody(Frame& f, RngCache& rngCache, const DamageSourceWithType& damageInflictedBy,
                           AnchorableBody& body, FP impactAngle, DamageDoneThisFrame& damageDone) {
    if (!body.isLive()) return;
    // Its own explosion must not kill it a second time.
    body.health.hp = std::min(body.health.hp, 0);

    const AnchorableBodyData& data = body.staticData(f);
    const FPVector2 position = body.transform2D.position;
    FP aoeRadius;
    if (data.aoeOnDestruction) {
        const Layers::Mask mask = Layers::layerMaskForEverything(body.dynamicBody.layer);
        // Passing damageDone on lets this blast share the step's record with the hit that set it
        // off.
        aoeRadius = WeaponSystem::aoeExplosion(f, rngCache, data.aoeOnDestruction.get(), position, mask,
                                               damageInflictedBy, damageDone);
        // The effects of a body that the blast broke may have finished this one.
        if (!body.isLive()) return;
    }
    if (const RandomnessTable* loot = data.maybeLootOnDestroy.instance()) {
        ItemSystem::spawnItems(f, rngCache, position, *loot, ItemSourceReference::none(), None, false);
    }
    f.DestroyAnchorableBody(&body);
    EffectsExts::activate(data.onDestroyEffects, f, rngCache, damageDone);
    f.Events().DestroyAnchorableBody(body.entityRef(), impactAngle, aoeRadius);
}

const BodyMaterialTypeData* maybeGetBodyMaterial(const Entity& entity, const Frame& f) {
    if (const Character* character = CastToCharacter(&entity)) return character->data->bodyMaterial.instance();
    if (const AnchorableBody* body = CastToAnchorableBody(&entity)) return body->staticData(f).bodyMaterial.instance();
    return nullptr;
}

void creditDamageOverTime(Frame& f, Character& victim, FP amount, const Attacker& attacker, DamageType damageType) {
    // sourceOfPools in the damage over time system reads this record, so points dealt later from
    // the victim's pools are attributed to this attacker while the record is valid. It is written
    // even if the attacker's character is gone; only the experience needs both character and
    // weapon.
    victim.lastDamagedBy = LastDamagedBy{f.NumberGame(), attacker.character, attacker.holdingWeapon, damageType};
    const Character* character = f.GetCharacter(attacker.character);
    const RangedWeaponData* weapon = attacker.holdingWeapon.asset();
    if (character && weapon) character->stats(f).addWeaponXP(*weapon, amount, character->techs(f, weapon));
}

} // namespace detrix::Functions
