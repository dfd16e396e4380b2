#pragma once

#include "platform/lockstep/physics/shape.h"
#include "sim/data/assets/damage_data.h"

namespace detrix {

struct Cancelable {
    Duration delayBeforeCanCancel;

    QEL_FIELDS(delayBeforeCanCancel)
};

using CancelableOption = Option<Cancelable>;

/// What a character drops when it teleports or enters a host.
struct TeamItemsBehaviour {
    bool dropBomb = true;
    bool dropFlag = true;
    bool dropCoins = true;

    QEL_FIELDS(dropBomb, dropFlag, dropCoins)
};

/// The ability system tells the kinds apart by class.
struct CharacterAbility : AssetObject {
    Duration _duration{1};
    Duration _cooldown{600};
    /// When set, a second press ends the ability early.
    CancelableOption isCancelable;

    Duration duration(const Technologies& techs) const;
    Duration cooldown(const Technologies& techs) const;
    /// What the character strikes with right now: its own weapon, or that of an active dash, teleport or ghost.
    /// `character` has this ability.
    virtual const MeleeWeaponDataLink& meleeWeapon(const Frame& f, const Character& character) const;

    virtual FPOption moveSpeedMultiplier() const { return None; }
    virtual bool isInvisible() const { return false; }
    virtual FP debugRange(const Technologies&) const { return 0; }

    QEL_FIELDS(_duration, _cooldown, isCancelable)
};

struct CharacterAbilityDash final : CharacterAbility {
    MeleeWeaponDataLink _meleeWeapon;
    Duration dashDuration{20};
    /// Dashing costs `reduceDurationFramesWhenDashing` of ability time this often; 0 is never.
    Duration reduceDurationEveryXFramesWhenDashing;
    Duration reduceDurationFramesWhenDashing{1};
    Duration reduceDurationFramesWhenMelee{1};
    FP dashSpeed = 80;
    /// Half the width of the band that takes damage.
    FP dashWidth = 1;
    FPRange dashDamage;

    const MeleeWeaponDataLink& meleeWeapon(const Frame& f, const Character& character) const override;

    QEL_DERIVED_FIELDS(CharacterAbility, _meleeWeapon, dashDuration, reduceDurationEveryXFramesWhenDashing,
                       reduceDurationFramesWhenDashing, reduceDurationFramesWhenMelee, dashSpeed, dashWidth, dashDamage)
};

struct CharacterAbilityTeleport final : CharacterAbility {
    FP range;
    /// The landing distance beside the target.
    FP rangeFromOtherPlayer;
    FPVector2 teleportSpotCheckExtents;
    MeleeWeaponDataLink _meleeWeapon;
    bool teleportInstantly = false;
    bool mobKillsReducesCooldown = true;
    TeamItemsBehaviour teamItemsBehaviour;
    Percentage reduceCooldownOnKill;
    PercentageOption requiresTargetHpUnder;

    /// The box that must be free at the landing spot: half extents `teleportSpotCheckExtents`, as they were when the
    /// asset loaded.
    const DynamicShape& shape() const;

    FP debugRange(const Technologies& techs) const override;
    const MeleeWeaponDataLink& meleeWeapon(const Frame& f, const Character& character) const override;
    /// Builds the box once, before any match reads the asset; later changes to the extents have no effect.
    void loaded() override;

    QEL_DERIVED_FIELDS(CharacterAbility, range, rangeFromOtherPlayer, teleportSpotCheckExtents, _meleeWeapon,
                       teleportInstantly, mobKillsReducesCooldown, teamItemsBehaviour, reduceCooldownOnKill,
                       requiresTargetHpUnder)

private:
    Option<DynamicShape> shape_;
};

struct CharacterAbilityGhost final : CharacterAbility {
    std::uint16_t healEveryXFrames = 0;
    std::int32_t healAmountNormal = 0;
    std::int32_t healAmountOverheal = 0;
    FP range;
    /// The distance at which the ghost is inside its host.
    FP rangeSetAnimationFinished;
    /// The speed of flying in, which rises over `goInsideRateSpeedup`.
    FPRange goInsideRate;
    Duration goInsideRateSpeedup{180};
    Percentage initialLifeStealMelee;
    MeleeWeaponDataLink ghostMeleeWeapon;
    Duration invincibilityAfterBodyLeave{60};
    TeamItemsBehaviour teamItemsBehaviour;

    FP debugRange(const Technologies& techs) const override;
    const MeleeWeaponDataLink& meleeWeapon(const Frame& f, const Character& character) const override;

    QEL_DERIVED_FIELDS(CharacterAbility, healEveryXFrames, healAmountNormal, healAmountOverheal, range,
                       rangeSetAnimationFinished, goInsideRate, goInsideRateSpeedup, initialLifeStealMelee,
                       ghostMeleeWeapon, invincibilityAfterBodyLeave, teamItemsBehaviour)
};

struct CharacterAbilityIceBlock final : CharacterAbility {
    FP health;
    /// Armour gained every `addArmorEveryXFrames`.
    FP armorIncreaseRate;
    /// Per second.
    FP iceCubeDefrostRate;
    /// The share of the duration over which the burst grows through `freezeEnemiesRange`.
    Percentage explosionAtEffectDuration;
    Percentage damageAbsorbedByIceBlock;
    FPRange freezeEnemiesRange;
    std::uint16_t addArmorEveryXFrames = 0;

    /// The time into the ability at which the burst stops growing.
    std::int32_t frameExplodeRangeStops(const Technologies& techs) const;

    FP debugRange(const Technologies& techs) const override;

    QEL_DERIVED_FIELDS(CharacterAbility, health, armorIncreaseRate, iceCubeDefrostRate, explosionAtEffectDuration,
                       damageAbsorbedByIceBlock, freezeEnemiesRange, addArmorEveryXFrames)
};

struct CharacterAbilityFireLizard final : CharacterAbility {
    FP range;
    FP particleTravelSpeed;
    /// For each particle absorbed.
    std::int32_t heal = 5;
    /// Of each particle thrown.
    std::int32_t damage = 15;
    bool damageTeammates = false;

    FP debugRange(const Technologies&) const override { return range; }

    QEL_DERIVED_FIELDS(CharacterAbility, range, particleTravelSpeed, heal, damage, damageTeammates)
};

struct CharacterAbilityPushAway final : CharacterAbility {
    FP range;
    bool ignoreTeammates = false;
    DamageOverTime damageOverTime;

    FP debugRange(const Technologies& techs) const override;

    QEL_DERIVED_FIELDS(CharacterAbility, range, ignoreTeammates, damageOverTime)
};

struct CharacterAbilityRocketJump final : CharacterAbility {
    /// The steering speed.
    FP speed = 1;
    /// A kick that fades over `initialVelocityDuration`.
    FPVector2 initialVelocity;
    Duration initialVelocityDuration;

    QEL_DERIVED_FIELDS(CharacterAbility, speed, initialVelocity, initialVelocityDuration)
};

struct CharacterAbilityMoveFaster final : CharacterAbility {
    FP speedMultiplier = 1.25_fp;
    FP maxWalkingForceAtLowSpeed = 200;
    FP maxStoppingForce = 100;

    FPOption moveSpeedMultiplier() const override { return some(speedMultiplier); }

    QEL_DERIVED_FIELDS(CharacterAbility, speedMultiplier, maxWalkingForceAtLowSpeed, maxStoppingForce)
};

struct CharacterAbilityFireWeapon final : CharacterAbility {
    RangedWeaponDataLink weapon;

    QEL_DERIVED_FIELDS(CharacterAbility, weapon)
};

struct CharacterAbilityShootGameBody final : CharacterAbility {
    /// Thrown in every step of the ability.
    GameBodyReferenceLink body;
    std::uint32_t maxBodies = 2;

    QEL_DERIVED_FIELDS(CharacterAbility, body, maxBodies)
};

struct CharacterAbilityInvisibility final : CharacterAbility {
    Duration fadeOutTime, fadeInTime;

    bool isInvisible() const override { return true; }

    QEL_DERIVED_FIELDS(CharacterAbility, fadeOutTime, fadeInTime)
};

struct CharacterAbilityDoNothing final : CharacterAbility {};

} // namespace detrix
