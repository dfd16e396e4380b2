#pragma once

#include "sim/values/optionals.h"

namespace detrix {

struct TechnologyValues;

/// Multipliers that a bot has whatever its technologies say.
struct OverridenTechValues {
    PercentageOption projectileSpeedMultiplier, damageMultiplier, meleeDamageMultiplier;
    PercentageOption effectStrengthMultiplier, moveSpeedMultiplier, receivedDamageMultiplier;

    static OverridenTechValues zero() { return {}; }

    /// Each of this one's values, or else the fallback's.
    OverridenTechValues operator|(const OverridenTechValues& fallback) const;
    /// Sets each change so that it resolves to the override.
    void overrideTechs(TechnologyValues& values) const;

    QEL_FIELDS(projectileSpeedMultiplier, damageMultiplier, meleeDamageMultiplier, effectStrengthMultiplier,
               moveSpeedMultiplier, receivedDamageMultiplier)
};

} // namespace detrix
