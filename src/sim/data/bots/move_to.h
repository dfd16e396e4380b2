#pragma once

#include <span>
#include <vector>

#include "sim/values/links.h"
#include "sim/values/optionals.h"

namespace lockstep {
class BitStream;
}

namespace detrix {

/// Weights with which a bot scores every item and character to choose where to go.
struct MoveTo {
    struct HealthFields {
        FP currentHpAbsolute, currentHpPercentage, currentHpPercentageOverhealth;
        FP currentArmorAbsolute, currentArmorPercentage;

        QEL_FIELDS(currentHpAbsolute, currentHpPercentage, currentHpPercentageOverhealth, currentArmorAbsolute,
                   currentArmorPercentage)
    };

    struct DistanceToFields {
        FP distanceToItem;

        QEL_FIELDS(distanceToItem)
    };

    struct WeaponScores {
        struct Entry {
            RangedWeaponDataLink weapon;
            FP score;

            QEL_FIELDS(weapon, score)
        };

        std::vector<Entry> entries;

        /// The score of the weapon's first entry, else 1.
        FP get(const RangedWeaponData& weapon) const;

        QEL_FIELDS(entries)
    };

    struct Health {
        FP wouldHealHp;
        DistanceToFields distanceTo;
        HealthFields healthFields;

        QEL_FIELDS(wouldHealHp, distanceTo, healthFields)
    };

    struct Armor {
        FP wouldGetArmor;
        DistanceToFields distanceTo;
        HealthFields healthFields;

        QEL_FIELDS(wouldGetArmor, distanceTo, healthFields)
    };

    struct Weapon {
        FP hasStartingWeapon, currentAmmoPercentageFromStarting, currentAmmoPercentageFromMax;
        WeaponScores currentWeaponScores, targetWeaponScores;
        DistanceToFields distanceTo;

        QEL_FIELDS(hasStartingWeapon, currentAmmoPercentageFromStarting, currentAmmoPercentageFromMax,
                   currentWeaponScores, targetWeaponScores, distanceTo)
    };

    struct Character {
        WeaponScores yourWeaponScores, targetWeaponScores;
        HealthFields yourHealthFields, targetHealthFields;
        DistanceToFields distanceTo;

        QEL_FIELDS(yourWeaponScores, targetWeaponScores, yourHealthFields, targetHealthFields, distanceTo)
    };

    struct Payload {
        HealthFields yourHealthFields;
        DistanceToFields distanceTo;

        QEL_FIELDS(yourHealthFields, distanceTo)
    };

    Health health;
    Armor armor;
    Weapon sameWeapon, differentWeapon;
    Character friendlyCharacter, hostileCharacter;
    Payload payload;

    /// The 50 weights, depth first in field order, without the weapon scores.
    std::vector<FP> flatten() const;
    /// The reverse of `flatten`. Throws, changing nothing, when there are too few numbers; ignores a surplus.
    void unflatten(std::span<const FP> weights);
    /// The weights as `flatten` orders them, then each list of weapon scores in field order: a 16-bit count, then
    /// each weapon's guid and its score.
    void Serialize(BitStream& stream);
    /// The same weights and the same weapon scores in the same order.
    bool operator==(const MoveTo& other) const;

    QEL_FIELDS(health, armor, sameWeapon, differentWeapon, friendlyCharacter, hostileCharacter, payload)
};

using MoveToOption = Option<MoveTo>;

struct UtilityAIData final : AssetObject {
    MoveTo moveTo;

    QEL_FIELDS(moveTo)
};

} // namespace detrix
