/*
 * Holds both sides of a status hit: how much it fills the shock, cold and fire meters, and how the
 * target responds. The attacking side boils down to three optional strengths, which can be scaled
 * before they are applied. The target's side is plain tuning of limits, rates and times; the
 * current meter levels are not kept here.
 */
#pragma once

#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/optionals.h"

namespace detrix {

// Has the same shape as the cold and fire effects, but a type of its own, so the compiler rejects
// swapped arguments when `WeaponEffects` is built from the three.
struct ShockEffect {
    FP fillMeterPerHit;

    QEL_FIELDS(fillMeterPerHit)
};

struct ColdEffect {
    FP fillMeterPerHit;

    QEL_FIELDS(fillMeterPerHit)
};

struct FireEffect {
    FP fillMeterPerHit;

    QEL_FIELDS(fillMeterPerHit)
};

using ShockEffectOption = Option<ShockEffect>;
using ColdEffectOption = Option<ColdEffect>;
using FireEffectOption = Option<FireEffect>;

/// How much one hit fills each of the target's status meters.
struct WeaponEffects {
    // None means that the hit lacks the effect, which stays distinct from a strength of 0.
    FPOption shockEffect, coldEffect, fireEffect;

    WeaponEffects() = default;
    WeaponEffects(FPOption shock, FPOption cold, FPOption fire);
    WeaponEffects(const ShockEffectOption& shock, const ColdEffectOption& cold, const FireEffectOption& fire);
    /// Each range taken at `percentage`.
    WeaponEffects(FP percentage, const FPRangeOption& shock, const FPRangeOption& cold, const FPRangeOption& fire);

    WeaponEffects multiplied(FP shock, FP cold, FP fire) const;
    WeaponEffects operator*(FP factor) const { return multiplied(factor, factor, factor); }
};

/// How a character or a mob reacts to shock, cold and fire.
struct EffectsData {
    struct ShockData {
        FP maxMeter;
        Duration shortShockInvulnerabilityDuration, invulnerabillityDuration, resetMeterAfter;
        Duration stunnedOnHit, stunnedMeterFilled;

        QEL_FIELDS(maxMeter, shortShockInvulnerabilityDuration, invulnerabillityDuration, resetMeterAfter, stunnedOnHit,
                   stunnedMeterFilled)
    };

    struct ColdData {
        FP maxMeter, meterReduceRate, iceCubeDefrostRate;
        std::int32_t iceCubeHealth = 0;
        Duration timeToBeginDefrost;
        // No defaults are given, so the data has to supply the multiplier for the empty meter too;
        // it is not taken to be 1.
        Percentage speedMultiplierEmptyMeter, speedMultiplierFullMeter, damageAbsorbedByIceCube;

        QEL_FIELDS(maxMeter, meterReduceRate, iceCubeDefrostRate, iceCubeHealth, timeToBeginDefrost,
                   speedMultiplierEmptyMeter, speedMultiplierFullMeter, damageAbsorbedByIceCube)
    };

    struct FireData {
        FP smallFireThreshold, bigFireThreshold, maxMeter, touchFireFillRate, meterReduceRate;
        FP dpsSmallFire, dpsBigFire, dpsWhileTouching;
        Rotation spawnAngleForm, spawnAngleTo;
        FPRange spawnVelocity;
        std::int32_t spawnEveryXFrame = 0;

        QEL_FIELDS(smallFireThreshold, bigFireThreshold, maxMeter, touchFireFillRate, meterReduceRate, dpsSmallFire,
                   dpsBigFire, dpsWhileTouching, spawnAngleForm, spawnAngleTo, spawnVelocity, spawnEveryXFrame)
    };

    ShockData shockData;
    ColdData coldData;
    FireData fireData;

    QEL_FIELDS(shockData, coldData, fireData)
};

// Makes the plain data linkable as an asset, so that several owners can share one set.
// `MobData::effects` hands out a reference to `data`.
struct EffectsDataAsset : AssetObject {
    EffectsData data;

    QEL_FIELDS(data)
};

} // namespace detrix
