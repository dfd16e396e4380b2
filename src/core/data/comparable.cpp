/*
 * Supplies the non-template parts of the ordering types: inverting a result, testing an operator
 * against a signed order, and the ready-made orderings. Those for numbers and bool share the
 * instances of `natural`, while the one for strings has its own rule.
 */
#include "core/data/comparable.h"

#include "core/text/utf8.h"

namespace qel::lib {

CompareResult CompareResultExts::inverse(CompareResult result) {
    // `asCmpRes` reduces any number to -1, 0 or 1, so only the three named cases survive the round
    // trip. A value cast from 2 comes back as `GT` and is refused.
    if (asCmpRes(asInt(result)) != result) {
        throw ArgumentOutOfRangeException("Specified argument was out of the range of valid values.");
    }
    return asCmpRes(-asInt(result));
}

bool OperatorUtils::holds(Operator op, int order) {
    switch (op) {
        case Operator::Less: return order < 0;
        case Operator::LessOrEqual: return order <= 0;
        case Operator::Equals: return order == 0;
        case Operator::GreaterOrEqual: return order >= 0;
        case Operator::Greater: return order > 0;
    }
    // Reached only by a number cast to `Operator` that matches none of the cases.
    throw ArgumentOutOfRangeException("Unknown operator", "op", toText(op));
}

const Comparable<std::int32_t>& Comparable<>::integer() { return natural<std::int32_t>(); }
const Comparable<std::uint32_t>& Comparable<>::uint_() { return natural<std::uint32_t>(); }
const Comparable<std::int64_t>& Comparable<>::long_() { return natural<std::int64_t>(); }
const Comparable<std::int16_t>& Comparable<>::short_() { return natural<std::int16_t>(); }
const Comparable<std::uint16_t>& Comparable<>::ushort_() { return natural<std::uint16_t>(); }
const Comparable<std::uint64_t>& Comparable<>::ulong_() { return natural<std::uint64_t>(); }
const Comparable<float>& Comparable<>::float_() { return natural<float>(); }
const Comparable<double>& Comparable<>::double_() { return natural<double>(); }
const Comparable<bool>& Comparable<>::bool_() { return natural<bool>(); }

const Comparable<std::string>& Comparable<>::string_() {
    // UTF-16 order differs from the byte order of `natural<std::string>()`. U+10000 starts with
    // the unit D800 and sorts before U+FF5E, although its first UTF-8 byte, F0, is greater than
    // EF.
    static const auto& ordering = immortal(Comparable<std::string>::lambda(
        [](const std::string& a, const std::string& b) { return utf8::toUtf16(a).compare(utf8::toUtf16(b)); }));
    return ordering;
}

} // namespace qel::lib
