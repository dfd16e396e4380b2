#pragma once

#include <vector>

#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/optionals.h"

namespace detrix {

/// What a body is made of. It has no fields: damage types tell materials apart by identity.
struct BodyMaterialTypeData : AssetObject {};

struct DamageTypeData : AssetObject {
    struct Override {
        FP multiplier;
        BodyMaterialTypeDataLink bodyMaterialType;

        QEL_FIELDS(multiplier, bodyMaterialType)
    };

    std::vector<Override> overrides;
    /// Replaces the ice cube's own absorption for hits of this type.
    PercentageOption customIceBlockAbsorption;
    /// Of one source's hits on one target in one step, only the largest counts.
    bool onlyAllowDamageFromOneImpactPerFrame = false;

    /// The multiplier of the first override for the material, else 1.
    FP multiplierFor(const BodyMaterialTypeData* maybeBodyMaterial) const;

    QEL_FIELDS(overrides, customIceBlockAbsorption, onlyAllowDamageFromOneImpactPerFrame)
};

struct DamageOverTime {
    FP damagePerSecond;
    DamageTypeDataLink damageType;

    /// The damage of one step, whatever the time scale.
    FP damage(const Frame& f, const BodyMaterialTypeData* maybeBodyMaterial) const;
    /// Adds one step's damage to the pool, unless `health` is invulnerable.
    void apply(const Frame& f, Health& health, const BodyMaterialTypeData* maybeBodyMaterial) const;

    DamageOverTime operator*(FP multiplier) const { return {damagePerSecond * multiplier, damageType}; }

    QEL_FIELDS(damagePerSecond, damageType)
};

/// The explosion of a destroyed body or a dying mob.
struct AOEData {
    ImpactDataAOELink impact;
    FPRange force;
    IntRange damage;
    DamageTypeDataLink damageType;

    QEL_FIELDS(impact, force, damage, damageType)
};

using AOEDataOption = Option<AOEData>;

} // namespace detrix
