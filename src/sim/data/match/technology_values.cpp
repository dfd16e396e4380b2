/*
 * Expands the one list of technology values into addition, comparison and a table of descriptors.
 * Addition picks a `sum` overload by each field's type, and the descriptors give access to the
 * same fields by name.
 */
#include "sim/data/match/technology_values.h"

#include <algorithm>
#include <vector>

#include "core/values/clamp.h"

namespace detrix {
namespace {

Percentage sum(Percentage a, Percentage b) { return a + b; }
// The operands are promoted to int, so 65535 + 1 reaches the clamp as 65536 instead of wrapping to
// 0.
std::uint16_t sum(std::uint16_t a, std::uint16_t b) { return exts::Int32Exts::toUShortClamped(a + b); }
ThreeAType sum(ThreeAType a, ThreeAType b) { return TechnologyValues::sumThreeA(a, b); }
bool sum(bool a, bool b) { return a || b; }

std::vector<const IValue*> describeValues() {
#define DETRIX_DESCRIBE_VALUE(Type, field, key) new TechnologyValue<Type>(key, #field, &TechnologyValues::field),
    std::vector<const IValue*> values{DETRIX_TECHNOLOGY_VALUES(DETRIX_DESCRIBE_VALUE)};
#undef DETRIX_DESCRIBE_VALUE
    std::stable_sort(values.begin(), values.end(), [](const IValue* a, const IValue* b) { return a->name < b->name; });
    return values;
}

} // namespace

constinit const TechnologyValues TechnologyValues::empty{};

TechnologyValues TechnologyValues::operator+(const TechnologyValues& right) const {
#define DETRIX_ADD_VALUE(Type, field, key) sum(field, right.field),
    // The sums fill the fields by position, which works because the same list declares them.
    return {DETRIX_TECHNOLOGY_VALUES(DETRIX_ADD_VALUE)};
#undef DETRIX_ADD_VALUE
}

bool TechnologyValues::operator==(const TechnologyValues&) const = default;

std::span<const IValue* const> technologyMetaValues() {
    // Built on the first call and never destroyed, so the span stays good until the program ends.
    static const auto& values = *new std::vector(describeValues());
    return values;
}

} // namespace detrix
