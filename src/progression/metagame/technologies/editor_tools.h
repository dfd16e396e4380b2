#pragma once

#include "core/collections/dictionary.h"
#include "core/data/range.h"
#include "core/math/curve.h"
#include "progression/metagame/technologies/technology_type.h"

/// How the data editor would spread an amount of one kind of technology over the rows of a skill tree. Kept with the
/// tree; nothing in the game reads it.
namespace game::data {

/// `Technologies::EditorTools`.
struct TechnologiesEditorTools {
    struct WeightMultipliers {
        enum class FloorFormula : std::uint8_t { Linear = 0, Pow = 1, InvPow = 2, Log = 3, LogInv = 4, Curve = 5 };
        QEL_NESTED_ENUM_NAMES(FloorFormula, Linear, Pow, InvPow, Log, LogInv, Curve)

        FloorFormula _floorFormula = FloorFormula::Linear;
        float _floorParam = 1;
        AnimationCurve _floorParamCurve;
        float _multiplier = 1;
        QEL_FIELDS(_floorFormula, _floorParam, _floorParamCurve, _multiplier)

        /// The weight of the row at `rowIndex`, from 0, without the multiplier. Throws `ArgumentOutOfRangeException`
        /// for a formula out of range.
        float floorWeight(std::int32_t rowIndex) const;
        float multiplier() const { return _multiplier; }
    };

    struct Distribution {
        /// Rows, both ends included.
        URange _floorIndexes{0, 0};
        float _amountToDistribute = 0;

        URange floorIndexes() const { return _floorIndexes; }
        float amountToDistribute() const { return _amountToDistribute; }

        /// `{floorIndexes: [from, to], amountToDistribute: x}`.
        void readField(const AssetNode& node, const FieldContext& context);
    };

    struct Distributions {
        WeightMultipliers _weightMultipliers;
        std::vector<Distribution> _distributions;
        QEL_FIELDS(_weightMultipliers, _distributions)

        const WeightMultipliers& weightMultipliers() const { return _weightMultipliers; }
        const std::vector<Distribution>& distributions() const { return _distributions; }
    };

    using TypeDistribution = Dictionary<TechnologyType, Distributions>;
};

} // namespace game::data
