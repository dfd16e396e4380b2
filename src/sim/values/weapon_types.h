#pragma once

#include "sim/base.h"

namespace detrix {

enum class WeaponType : std::uint8_t { Melee, Ranged };
QEL_ENUM_NAMES(WeaponType, Melee, Ranged)

/// What a weapon is waiting for.
enum class WaitType : std::uint8_t { WeaponSwitch, BeforeAttacks, BetweenAttacks, AttackFrame, AfterAttacks };
QEL_ENUM_NAMES(WaitType, WeaponSwitch, BeforeAttacks, BetweenAttacks, AttackFrame, AfterAttacks)

/// Which of a weapon's two recoils applies.
enum class KnockbackState : std::uint8_t { Standing, InAir };
QEL_ENUM_NAMES(KnockbackState, Standing, InAir)

/// How a character dealt damage.
enum class DamageSourceRefCharacterType : std::uint8_t { Ranged, Melee, Other };
QEL_ENUM_NAMES(DamageSourceRefCharacterType, Ranged, Melee, Other)

} // namespace detrix
