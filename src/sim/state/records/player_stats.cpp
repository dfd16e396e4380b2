/*
 * Adds up a character's weapon experience and gives fractional totals as whole, unsigned numbers.
 */
#include "sim/state/records/player_stats.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technologies.h"

namespace detrix {
namespace {

// The clamp has to come before the cast, since a negative number would wrap: -2 would become
// 4294967294 instead of 0.
uint32_t roundedAndNotNegative(FP value) { return static_cast<uint32_t>(FPMath::roundToInt(FPMath::max(value, 0))); }

} // namespace

uint32_t WeaponXP::xpU() const { return roundedAndNotNegative(xp); }

uint32_t PlayerStats::teamPointsUInt() const { return roundedAndNotNegative(score); }

void PlayerStats::addWeaponXP(const RangedWeaponData& weapon, FP damage, const Technologies& techs) {
    if (!weapon.gainsXP) return;
    for (WeaponXP& entry : weaponXPs) {
        // Stops at this weapon's entry or at the first empty one, which it then claims.
        if (!entry.weapon.isEmpty() && entry.weapon.id != weapon.id) continue;
        entry.weapon = &weapon;
        entry.xp += FPMath::max(0, damage * weapon.xpMultiplier * techs.weaponXpGainMultiplier);
        return;
    }
    gameLog().warn("Out of weapon XPs!");
}

} // namespace detrix
