/*
 * Holds the table that links each catalogued kind of technology to the one field of
 * `TechnologyValues` it changes and to the name of its icon. `metaFor` builds the table on first
 * use and searches it from then on. No entry states whether it is a percentage, a number, a switch
 * or a variant: that follows from the C++ type of the field pointed to. Changing the type of such
 * a field therefore also changes how `readEffect` parses the asset text and how `Technology`
 * writes the value.
 */
#include "progression/metagame/technologies/technology.h"

namespace game {
namespace {

using Type = TechnologyType;
using Values = TechnologyValues;
using Entry = std::pair<Type, Technology::Meta>;

// The empty name is a signal to `TechnologyIcons::get`, which then takes the technology's own
// `iconTemplate` and, if that is empty too, falls back to the entry named after the kind.
constexpr const char* ownIcon = "";

// The member pointer turns into the `Field` alternative of its own type, and the index of that
// alternative becomes the kind. A pointer to a `std::uint16_t` member, for example, gives index 1
// and so `Kind::UShort`. A pointer to a member of any type outside the four doesn't compile.
Entry entry(Type type, Technology::Meta::Field field, std::string iconName) {
    return {type, {field, std::move(iconName)}};
}

/// Most kinds show the icon that bears their name.
Entry entry(Type type, Technology::Meta::Field field) { return entry(type, field, toText(type)); }

// A new kind needs a line here, or else reading it from an asset throws. Give each kind a single
// line: the search stops at the first match, so a second one would have no effect. The order is
// otherwise free. A third argument is for kinds whose icon doesn't bear their name:
// `ReloadSpeedOnCharacter`, for one, sets a different field from `ReloadSpeed` but shows the same
// icon.
std::vector<Entry> makeCatalogue() {
    return {
        entry(Type::ProjectileSpeed, &Values::projectileSpeedMultiplierChange),
        entry(Type::Range, &Values::rangeMultiplierChange),
        entry(Type::Damage, &Values::damageMultiplierChange),
        entry(Type::MeleeDamage, &Values::meleeDamageMultiplierChange),
        entry(Type::RangedDamage, &Values::rangedDamageMultiplierChange),
        entry(Type::ReloadSpeed, &Values::reloadSpeedMultiplierChange),
        entry(Type::EffectStrength, &Values::effectStrengthMultiplierChange),
        entry(Type::AoeRadius, &Values::aoeRadiusMultiplierChange),
        entry(Type::MoveSpeed, &Values::moveSpeedMultiplierChange),
        entry(Type::JumpHeight, &Values::jumpHeightMultiplierChange),
        entry(Type::WallJump, &Values::wallJumpMultiplierChange),
        entry(Type::Healing, &Values::healingMultiplierChange),
        entry(Type::Armoring, &Values::armoringMultiplierChange),
        entry(Type::LifeSteal, &Values::lifeSteal),
        entry(Type::HpOnKill, &Values::healPercentageOfYourHPOnKill),
        entry(Type::StartingAmmo, &Values::extraAmmoOnPickUp),
        entry(Type::MaxAmmo, &Values::extraMaxAmmo),
        entry(Type::MaxHealth, &Values::extraMaxHealth),
        entry(Type::OverHeal, &Values::extraOverheal),
        entry(Type::MaxArmor, &Values::extraMaxArmor),
        entry(Type::KnockbackOnSelf, &Values::knockbackOnSelfEffect, "KnockBackInAir"),
        entry(Type::ProjectileSize, &Values::projectileSizeMultiplierChange),
        entry(Type::WeaponXpGain, &Values::weaponXpGainMultiplierChange),
        entry(Type::HeadShotDamage, &Values::headShotMultiplierChange),
        entry(Type::IncreaseViewDistance, &Values::viewDistanceMultiplierChange),
        entry(Type::ExtraProjectiles, &Values::extraProjectiles),
        entry(Type::CharacterAbilityDuration, &Values::characterAbilityDurationMultiplierChange),
        entry(Type::CharacterAbilityCooldown, &Values::characterAbilityCooldownMultiplierChange),
        entry(Type::CharacterAbilityStrength, &Values::characterAbilityStrengthMultiplierChange, ownIcon),
        entry(Type::TurretProjectileSpeed, &Values::turretProjectileSpeedMultiplierChange),
        entry(Type::TurretProjectileDamage, &Values::turretProjectileDamageMultiplierChange),
        entry(Type::TurretMaxHealth, &Values::turretMaxHealthMultiplierChange),
        entry(Type::TurretReloadTime, &Values::turretReloadTimeMultiplierChange),
        entry(Type::HealthPickup, &Values::healthPickupMultiplierChange),
        entry(Type::ReceivedDamageReduction, &Values::receivedDamageMultiplierChange),
        entry(Type::CharacterAbilityArmoring, &Values::armoringFromAbilityMultiplierChange),
        entry(Type::IceBlockExplosionRange, &Values::iceBlockExplosionRangeMultiplierChange),
        entry(Type::IceWeaponsEffectStrength, &Values::iceWeaponEffectStrengthMultiplierChange),
        entry(Type::GhostAbilityRange, &Values::ghostAbilityRangeMultiplierChange),
        entry(Type::GhostMeleeLifeSteal, &Values::lifeStealGhostMeleeMultiplierChange),
        entry(Type::HostHealing, &Values::ghostPassiveHealingMultiplierChange),
        entry(Type::GhostMeleeRange, &Values::ghostMeleeRangeMultiplierChange),
        entry(Type::ReduceHeatPerShot, &Values::heatPerShotMultiplierChange),
        entry(Type::GhostHealOnEnter, &Values::ghostHealPercentOfOwnHealthOnAbilityActivate),
        entry(Type::RangedWeaponProjectile, &Values::rangedWeaponProjectile, ownIcon),
        entry(Type::RangedWeaponImpact, &Values::rangedWeaponImpact, ownIcon),
        entry(Type::RangedReduceSpread, &Values::reduceSpread, "ReduceSpread"),
        entry(Type::BouncynessIncrease, &Values::bouncynessIncrease),
        entry(Type::KnockbackOnTarget, &Values::knockbackOnTargetEffect),
        entry(Type::HomingEffect, &Values::homingEffect),
        entry(Type::TeleportDistance, &Values::teleportDistanceMultiplierChange),
        entry(Type::ReduceCooldownOnKill, &Values::reduceCooldownOnKillMultiplierChange),
        entry(Type::ProjectileLifetime, &Values::projectileLifetimeChange),
        entry(Type::ReloadSpeedOnCharacter, &Values::reloadSpeedMultiplierChangeOnCharacter, "ReloadSpeed"),
        entry(Type::FireResistance, &Values::fireResistanceMultiplierChange),
        entry(Type::ColdResistance, &Values::coldResistanceMultiplierChange),
        entry(Type::ShockResistance, &Values::shockResistanceMultiplierChange),
        entry(Type::BlackHoleEffectStrength, &Values::blackHoleEffectStrengthMultiplierChange),
        entry(Type::ActivationRange, &Values::activationRangeMultiplierChange),
        entry(Type::DashDamage, &Values::dashDamageMultiplierChange),
        entry(Type::DashDuration, &Values::dashDurationMultiplierChange),
        entry(Type::DashEnergy, &Values::dashEnergyMultiplierChange),
        entry(Type::FireLizardDamage, &Values::fireLizardAbilityDamageMultiplierChange),
        entry(Type::FireLizardRange, &Values::fireLizardRangeMultiplierChange),
        entry(Type::FireLizardHeal, &Values::fireLizardHealMultiplierChange),
    };
}

} // namespace

// Returns a reference into the table, which is not altered once built, so callers such as
// `values()` can hold on to the field without a copy.
const Technology::Meta& Technology::metaFor(TechnologyType type) {
    // Built once, by the first call. It is allocated and not deleted, so the references stay valid
    // even while other static objects are destroyed at exit.
    static const auto& metas = *new auto(makeCatalogue());
    for (const auto& [key, meta] : metas) {
        if (key == type) return meta;
    }
    // A kind without an entry ends here. In `readEffect` that happens after the type is set but
    // before its value is parsed.
    fail<KeyNotFoundException>("Cannot find {0} in {1}", type, "the technology catalogue");
}

} // namespace game
