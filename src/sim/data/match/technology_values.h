#pragma once

#include <span>

#include "core/data/forward.h"
#include "sim/data/match/technology_table.h"
#include "sim/values/percentage.h"
#include "sim/values/three_a.h"

namespace detrix {

namespace ThreeAType_ {
const ConfigParser<ThreeAType>& parser();
const ISerializedRW<ThreeAType>& rw();
} // namespace ThreeAType_

/// What a set of researched technologies changes. A percentage of 0.1 is 10 % more, or less where less is better.
struct TechnologyValues {
#define DETRIX_DECLARE_VALUE(Type, field, key) Type field{};
    DETRIX_TECHNOLOGY_VALUES(DETRIX_DECLARE_VALUE)
#undef DETRIX_DECLARE_VALUE

    static const TechnologyValues empty;

    /// Counts stop at 65535, flags are joined, and a switch follows `sumThreeA`.
    TechnologyValues operator+(const TechnologyValues& right) const;
    /// The right one wins unless it is `A`.
    static ThreeAType sumThreeA(ThreeAType a, ThreeAType b) { return b == ThreeAType::A ? a : b; }

    bool operator==(const TechnologyValues&) const;
};

/// Describes one of the values, for code that reads and writes them by name.
struct IValue {
    /// The key in JSON records.
    std::string_view name;
    /// The field's name.
    std::string_view description;

    virtual ~IValue() = default;
    virtual std::string toJson(const TechnologyValues& values) const = 0;

protected:
    IValue(std::string_view name, std::string_view description) : name(name), description(description) {}
};

template <class T>
struct TechnologyValue final : IValue {
    using Field = T TechnologyValues::*;

    Field field;

    TechnologyValue(std::string_view name, std::string_view description, Field field)
        : IValue(name, description), field(field) {}

    T extract(const TechnologyValues& values) const { return values.*field; }
    TechnologyValues update(TechnologyValues values, T value) const {
        values.*field = value;
        return values;
    }

    std::string toJson(const TechnologyValues& values) const override {
        if constexpr (std::is_same_v<T, bool>) {
            return extract(values) ? "true" : "false";
        } else if constexpr (std::is_same_v<T, Percentage>) {
            return toText(extract(values).percentage);
        } else {
            return toText(extract(values));
        }
    }
};

/// All 65, sorted by `name`, which is their order in JSON and binary records.
std::span<const IValue* const> technologyMetaValues();

namespace ValueExts {

/// Calls the function for the value's kind with its `TechnologyValue`.
auto match(const IValue& value, auto&& onPercentage, auto&& onUShort, auto&& onBool, auto&& onThreeA) {
    if (auto* flag = dynamic_cast<const TechnologyValue<bool>*>(&value)) return onBool(*flag);
    if (auto* percentage = dynamic_cast<const TechnologyValue<Percentage>*>(&value)) return onPercentage(*percentage);
    if (auto* count = dynamic_cast<const TechnologyValue<std::uint16_t>*>(&value)) return onUShort(*count);
    if (auto* variant = dynamic_cast<const TechnologyValue<ThreeAType>*>(&value)) return onThreeA(*variant);
    fail("Unknown type: {0}", typeid(value));
}

} // namespace ValueExts

} // namespace detrix
