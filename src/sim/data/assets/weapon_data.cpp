/*
 * Answers questions of recoil, pacing, ammunition and aim by combining a weapon's stored data with
 * the technologies passed in. The methods change nothing in the weapon, so one asset can serve
 * many holders; randomness comes from the caller's generator.
 */
#include "sim/data/assets/weapon_data.h"

#include "core/values/clamp.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/match/technologies.h"
#include "sim/values/fp_exts.h"

namespace detrix {

// The technology swaps in a different force and does not add to the normal one.
FP WeaponData::knockback(KnockbackState state, const Technologies& techs) const {
    switch (state) {
        case KnockbackState::Standing:
            return techs.knockbackOnSelfEffect ? techKnockbackForceStanding : knockbackForceStanding;
        case KnockbackState::InAir: return techs.knockbackOnSelfEffect ? techKnockbackForceInAir : knockbackForceInAir;
    }
    // An unknown state is logged and gets the plain standing force, whereas `periodFor` fails on
    // an unknown type.
    gameLog().error(format("Unknown knockback state: {0}", state));
    return knockbackForceStanding;
}

Duration WeaponData::periodFor(WaitType type, FP multiplier) const {
    switch (type) {
        case WaitType::WeaponSwitch: return switchCooldown.time;
        case WaitType::BeforeAttacks: return _warmUp.time * multiplier;
        case WaitType::BetweenAttacks: return _betweenAttacks.time * multiplier;
        case WaitType::AfterAttacks: return _afterUsage.time * multiplier;
        default: failUnknownValue("type", type);
    }
}

// Added up as a wider integer and then clamped: 65530 + 10 gives 65535, where a plain cast would
// wrap to 4.
std::uint16_t RangedWeaponData::startingClipSize(const Technologies& techs) const {
    return exts::Int32Exts::toUShortClamped(_startingClipSize + techs.extraAmmoOnPickUp);
}

// The pick-up bonus counts here as well; otherwise a weapon that starts full could begin above its
// capacity.
std::uint16_t RangedWeaponData::clipSize(const Technologies& techs) const {
    return exts::Int32Exts::toUShortClamped(_clipSize + techs.extraAmmoOnPickUp + techs.extraMaxAmmo);
}

const RangedAttackData* RangedWeaponData::projectile_(const Technologies& techs) const {
    return projectile_(techs.rangedWeaponProjectile);
}

const RangedAttackData* RangedWeaponData::projectile_(ThreeAType variant) const {
    return projectile[variant].instance();
}

// The technology factor scales both parts: (0.1 + 0.02 * 5) * 0.5 = 0.1 radians.
FP RangedWeaponData::calculateSpreadRadians(std::int32_t count, const Technologies& techs) const {
    return (spread.radians + additionalSpreadPerProjectile.radians * count) * techs.rangedSpread;
}

Normalized<FPVector2> RangedWeaponData::randomDirection(RNGSession& rng, FP weaponAngle, std::int32_t count,
                                                        const Technologies& techs) const {
    // The reach applies to each side of the aim, so the full cone is twice as wide.
    const FP reach = calculateSpreadRadians(count, techs);
    return FPExts::rotationVector(weaponAngle + rng.next(-reach, reach));
}

// Rotates first and mirrors last, because the offset is stored facing right; the other order would
// turn a mirrored barrel the wrong way. At rotation 0, (2, 1) becomes (-2, 1) when facing left.
FPVector2 RangedWeaponData::barrelOffset_(bool facingRight, FP weaponRotation) const {
    return FPVector2Exts::flipX(rotate(barrelOffset, weaponRotation), !facingRight);
}

} // namespace detrix
