/*
 * Keeps the shock, cold and fire effects on an entity as plain records with a meter each. Cold is
 * the one with rules of its own: `calculateDamage` drains the ice cube, and `frozenInIceCube`
 * turns false as soon as nothing is left of it. Fire also remembers its source, so that the
 * burning can be traced to a character and a weapon.
 */
#pragma once

#include "sim/data/assets/status_effects.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/percentage.h"

namespace detrix {

struct ShockEffectData {
    FP meter;
    int32_t lastHitFrame = 0;
    int32_t shockedUntilFrame = 0;
    bool invulnerableToShortShock = false;
    bool invulnerableToLongShock = false;
    bool longShock = false;
    // Filler that the hashed list leaves out. A new field must be added to that list as well.
    Padding<5> padding;

    DETRIX_HASHED_FIELDS(313, meter, lastHitFrame, shockedUntilFrame, invulnerableToShortShock, invulnerableToLongShock,
                         longShock)
};

struct ColdEffectData {
    FP meter;
    // Doubles as the frozen flag: any value above zero means frozen, so there is no separate flag
    // to keep in step.
    FP iceCubeHealth;
    int32_t lastHitFrame = 0;
    Padding<4> padding;

    DETRIX_HASHED_FIELDS(317, meter, iceCubeHealth, lastHitFrame)

    bool frozenInIceCube() const { return iceCubeHealth > 0; }
    FP speedMultiplier(const EffectsData::ColdData& coldData) const;
    /// Lets the ice cube take its share of `damage`, and gives what is left.
    FP calculateDamage(FP damage, const EffectsData::ColdData& coldData, Option<Percentage> iceBlockAbsorption = None);
};

/// Who set something on fire.
struct FireSource {
    EntityRefCharacter character;
    AssetRefRangedWeaponData weapon;

    DETRIX_HASHED_FIELDS(191, character, weapon)

    static FireSource notSet() { return {}; }
    // Looks at the character alone, so a valid source may still have no weapon set.
    bool isValid() const { return character != EntityRefCharacter::None; }

    bool operator==(const FireSource&) const = default;
    std::string ToString() const;
};

struct FireEffectData {
    FP meter;
    FireSource fireSource;
    bool isOnFire = false;
    bool touchesFireThisFrame = false;
    Padding<2> padding;

    DETRIX_HASHED_FIELDS(193, meter, isOnFire, touchesFireThisFrame, fireSource)
};

} // namespace detrix
