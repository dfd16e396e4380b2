/*
 * Computes the row weights and reads the row ranges that the data editor uses to spread
 * technologies over a tree.
 */
#include "progression/metagame/technologies/editor_tools.h"

#include <cmath>

#include "core/fields/codecs.h"

namespace game::data {

using EditorTools = TechnologiesEditorTools;

float EditorTools::WeightMultipliers::floorWeight(std::int32_t rowIndex) const {
    // The formulas count rows from 1. With a parameter of 2, `Pow` gives row index 2 the weight
    // 3^2 = 9, `InvPow` gives index 3 the root of 4, which is 2, and `Log` gives index 7 the
    // weight 3.
    const auto t = static_cast<float>(rowIndex + 1);
    const float p = _floorParam;
    switch (_floorFormula) {
        case FloorFormula::Linear: return t;
        case FloorFormula::Pow: return std::pow(t, p);
        case FloorFormula::InvPow: return std::pow(t, 1 / p);
        case FloorFormula::Log: return std::log(t) / std::log(p);
        case FloorFormula::LogInv: return std::log(p) / std::log(t);
        case FloorFormula::Curve: return _floorParamCurve.evaluate(t);
    }
    // Reached only by a number that is no enumerator, since each case returns.
    fail<ArgumentOutOfRangeException>("{0} is no floor formula.", static_cast<int>(_floorFormula));
}

void EditorTools::Distribution::readField(const AssetNode& node, const FieldContext& context) {
    std::vector<std::uint32_t> rows;
    readInto(rows, node.at("floorIndexes"), context);
    // The size is tested first because the comparison needs both elements. Equal ends pass: [2, 2]
    // means row 2 alone.
    if (rows.size() != 2 || rows[0] > rows[1]) node.at("floorIndexes").failExpected("[from, to], from no more than to");
    _floorIndexes = URange(rows[0], rows[1]);
    readInto(_amountToDistribute, node.at("amountToDistribute"), context);
}

} // namespace game::data
