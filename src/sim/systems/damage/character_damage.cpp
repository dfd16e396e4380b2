/*
 * Takes a hit on a character from raw damage to death and rewards. damageCharacter is the way in:
 * it turns away hits that cannot land, splits the damage, announces it, applies it to the health,
 * then pays the attacker and handles a death. Attackers are credited with the total of the split,
 * not with the raw damage of the hit. The death comes last because its steps rely on the record of
 * who did the damage.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/active_ability.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/effects/effects_on_hit.h"
#include "sim/systems/items/item_system.h"

namespace detrix::Functions {
namespace {

Damage splitDamage(const Frame& f, Character& c, FP damage, const RawHitOptions& options) {
    const CharacterData& data = *c.data;
    const CharacterAbilityIceBlock* iceBlock = activeAbility<CharacterAbilityIceBlock>(c);
    // The victim's active ice block takes precedence over an absorption that comes with the hit.
    const Option<Percentage> absorption =
        iceBlock ? some(iceBlock->damageAbsorbedByIceBlock) : options.customIceBlockAbsorption;
    damage = c.coldEffectData.calculateDamage(damage, data.effects().coldData, absorption);
    // Cold is worked out first, then this multiplier, then armor. Leftover damage skips the
    // multiplier: at 0.5, a 20 that gets here goes on as 10, but a leftover 20 stays 20.
    if (options.dotType != some(DotType::LeftoverDamage)) damage *= c.techs(f).receivedDamageMultiplier;
    return c.health.calculateDamage(damage, data.armor.damageReduction, c.health.leftOverDamagePool);
}

void reportDamageToAttacker(Frame& f, const Character& victim, const DamageSourceWithType& source, uint16_t total) {
    const auto shooter = source.sourceRef.characterShooterOut();
    // A shooter is preferred, and a turret's damage goes to its owner. In that case the event
    // below carries an empty weapon reference.
    const Character* attacker = f.GetCharacter(
        shooter ? shooter.get().character : source.sourceRef.turretOwnerOut(f).getOrElse(EntityRefCharacter::None));
    if (!attacker || !attacker->isPlayer() || total == 0 || !attacker->isEnemyWith(victim)) return;
    f.Events().EnemyDamaged(attacker->type.id, total, source.damageType,
                            shooter ? shooter.get().holdingWeapon : AssetRefRangedWeaponData());
}

FP lifeStealRate(const Character& attacker, DamageSourceRefCharacterType attackKind, const Technologies& techs) {
    if (!attacker.isInGhostMode() || attackKind != DamageSourceRefCharacterType::Melee) return techs.lifeSteal;
    const auto* ghost = assetCast<CharacterAbilityGhost>(attacker.data->ability.instance());
    // In ghost mode, the melee rate replaces the normal life steal and is not added to it: 0.3
    // plus a ghost bonus of 0.1 gives 0.4, whatever techs.lifeSteal is.
    return ghost ? ghost->initialLifeStealMelee.percentage + techs.lifeStealGhostMeleeMultiplier : techs.lifeSteal;
}

void rewardAttacker(Frame& f, Character& attacker, const DamageSourceRefCharacterData& attack, const Character& victim,
                    FP total) {
    // The weapon is the one recorded with the attack, since the attacker may hold another by the
    // time it lands.
    const Technologies& techs = attacker.techs(f, attack.holdingWeapon);
    const RangedWeaponData* weapon = attack.holdingWeapon.asset();
    if (weapon && attack.type == DamageSourceRefCharacterType::Ranged && attacker.isEnemyWith(victim)) {
        attacker.stats(f).addWeaponXP(*weapon, total, techs);
    }

    const FP stolen = total * lifeStealRate(attacker, attack.type, techs);
    // Health is healed in whole points, so an amount that rounds to 0 is taken off the damage pool
    // instead of being lost. 10 damage at 0.3 heals 3; 3 damage at 0.1 lowers the pool by 0.3.
    if (const int32_t wholePoints = FPMath::roundToInt(stolen); wholePoints != 0) {
        heal(f, attacker, wholePoints, true, HealType::Lifesteal);
    } else {
        attacker.health.damageOverTimePool -= stolen;
    }
}

void dropWeapon(Frame& f, const Character& c) {
    const GameConfig::Items& items = f.gameConfig().items;
    const RangedWeaponState& held = c.inventory.ranged;
    // An empty clip or the default weapon leaves nothing behind. Otherwise either the match
    // setting or the weapon's own flag is enough for a drop, which keeps the rounds left in the
    // clip.
    if (held.ammoInClip == 0 || c.hasDefaultWeapon(f)) return;
    if (!items.dropItemUponDeath && !held.weapon->forceDropUponDeath) return;
    // An ability's own weapon (a firework fan) has nothing to pick up.
    const ItemTypeData* item = held.weapon->item.instance();
    if (!item) return;
    ItemSystem::createItem(f, c.transform2D.position, item,
                           {.itemTimer = some(items.playerItemDisappearTime.frames), .ammo = held.ammoInClip});
}

Option<KillerData> findKiller(const Frame& f, const Character& victim, const DamageSourceRef& source) {
    if (const auto owner = source.turretOwnerOut(f)) return some(KillerData{owner.get(), None});
    if (const auto shooter = source.characterShooterOut()) {
        return some(KillerData{shooter.get().character, some(shooter.get().holdingWeapon)});
    }
    // Only an environment death falls back on the last attacker, and only while that record is
    // still valid. The kill is then booked without a weapon.
    const bool wasPushedToIt = source.type == DamageSourceRefType::Environment && victim.lastDamagedBy.isSome() &&
                               victim.lastDamagedBy->isValid(f.NumberGame(), f.gameConfig());
    return wasPushedToIt ? some(KillerData{victim.lastDamagedBy->character, None}) : None;
}

EnemyKilledModifier killModifier(const Frame& f, const Character& killer, const Character& victim, bool heldTokens) {
    // The order is the priority, as a kill gets a single modifier: a victim with both a bomb and
    // tokens counts as HoldingBomb.
    if (victim.holdsBombingRunBomb(f)) return EnemyKilledModifier::HoldingBomb;
    if (killer.team.isSome() && victim.holdsYourFlag(f, killer.team.value())) return EnemyKilledModifier::HoldingFlag;
    if (heldTokens) return EnemyKilledModifier::HoldingHarvestTokens;
    return victim.isNearPayload(f) ? EnemyKilledModifier::NearPayload : EnemyKilledModifier::None;
}

void bookKill(Frame& f, Character& killer, Character& victim) {
    killer.killedCharacter(f, victim);
    f.Signals().CharacterKilled(killer, victim);
}

void rewardKiller(Frame& f, Character& killer, const Option<AssetRefRangedWeaponData>& weapon, const Character& victim,
                  bool heldTokens) {
    if (killer.isPlayer() && killer.isEnemyWith(victim)) {
        f.Events().EnemyKilled(killer.type.id, killModifier(f, killer, victim, heldTokens), weapon.unsafeGet());
    }
    // Bonuses are those for the weapon that killed, if it is known.
    const Technologies& techs = weapon ? killer.techs(f, weapon.get()) : killer.techs(f);
    const FP restored = killer.maxHp(false, techs) * techs.healPercentageOfYourHPOnKill;
    heal(f, killer, FPMath::roundToInt(restored), true, HealType::HealOnKill);
}

KillerDataOption deathRecord(const Option<KillerData>& killer, const DamageSourceRef& source) {
    if (killer) return killer.get();
    if (const auto mob = source.mobOut()) return mob.get();
    return {};
}

void killCharacter(Frame& f, Character& c, const DamageSourceRef& source) {
    dropWeapon(f, c);
    // Read once before the death is handled, so the kill and death events agree even if a handler
    // changes the count.
    const bool heldTokens = FrameExts::isHarvest(f) && c.stats(f).harvestTokens() > 0;
    ++c.stats(f).deaths;
    // damageCharacter compares this with the current frame to recognise further hits in the step
    // of the death.
    c.diedInFrame = f.NumberGame();
    c.spawnState = SpawnState::Dead;
    c.dynamicBody.initDynamic(DynamicShape::createPolygon(c.data->deadShape), c.data->characterPhysics->mass,
                              f.gameConfig().deadPhysicsMaterial);

    const Option<KillerData> killerData = findKiller(f, c, source);
    Character* killer = killerData ? f.GetCharacter(killerData.get().character) : nullptr;
    // A kill by someone else is booked and rewarded. Killing oneself, or an environment death with
    // no killer found, is booked against the victim with no reward. Otherwise, as with a mob, no
    // kill is booked, though the death has been counted above.
    if (killer && killer != &c) {
        bookKill(f, *killer, c);
        rewardKiller(f, *killer, killerData.get().usingRangedWeapon, c, heldTokens);
    } else if (killer || source.type == DamageSourceRefType::Environment) {
        bookKill(f, c, c);
    }

    // Cleared after the booking, so whatever a self-kill added to these is wiped as well.
    c.lastKillFrame = neverFrame;
    c.killsComboCounter = 0;
    c.killsThisReincarnation = 0;
    c.resetWeaponEffects();
    f.Signals().CharacterDied(c);
    f.Events().CharacterDeath(c.entityRef(), deathRecord(killerData, source), heldTokens);
}

} // namespace

void damageCharacter(Frame& f, Character& c, const Hit& hit, const RawHitOptions& options) {
    // The rest of a deadly volley still shows.
    const bool diedInThisStep = c.diedInFrame == f.NumberGame();
    if (!diedInThisStep && !c.canBeHit()) return;
    const bool isDOT = options.dotType.isSome();
    // An invincible character only sends this event; its health, last attacker and effects stay as
    // they are.
    if (c.isInvincible()) return f.Events().CharacterHitInvincible(c.entityRef(), isDOT);

    const DamageSourceRef& source = hit.damageInflictedBy.sourceRef;
    const Damage split = splitDamage(f, c, hit.damage, options);
    f.Events().CharacterDamage(c.entityRef(), source, split, hit.isHeadshot, hit.hitPoint, isDOT);
    if (split.nonZero()) f.Events().DamageIndicator(c.entityRef(), source, split, hit.isHeadshot);
    // Later hits in the step of the death stop here, after their events. Going on would run
    // killCharacter again and count a second death and kill.
    if (diedInThisStep) return;

    const Option<DamageSourceRefCharacterData> attack = source.characterShooterOut();
    Character* attacker = nullptr;
    if (attack) {
        // Only hits with a character as shooter replace this record; those of turrets, mobs and
        // the environment leave the earlier one for findKiller.
        c.lastDamagedBy = LastDamagedBy{f.NumberGame(), attack.get().character, attack.get().holdingWeapon,
                                        hit.damageInflictedBy.damageType};
        attacker = f.GetCharacter(attack.get().character);
    }
    c.health.apply(split);
    c.health.lastImpactAngle = hit.impactAngle;

    reportDamageToAttacker(f, c, hit.damageInflictedBy, split.total());
    // The attack is passed on only if its character is still in the frame.
    applyWeaponEffectsOnHit(f, attacker ? attack : None, c, hit.weaponEffects, c.data->effects());
    if (attacker) rewardAttacker(f, *attacker, attack.get(), c, split.total());
    // Checked after the rewards, so a character that hits itself gets its life steal before this
    // test.
    if (c.health.isDead()) killCharacter(f, c, source);
}

} // namespace detrix::Functions
