#pragma once

#include "sim/state/fields/field_traits.h"

namespace detrix {

/// The hash of a frame record or event: from its seed on, times 31 plus the hash of each field in turn.
template <class Value>
int32_t GetHashCode(const Value& value);

namespace fieldHash {

template <class Record>
inline constexpr int32_t seed = Record::hashSeed;
template <>
inline constexpr int32_t seed<PathWeightModifiers> = 367;

/// The elements of an array count as fields of their own.
template <class Field>
void mix(int32_t& hash, const Field& field) {
    if constexpr (ArrayField<Field>) {
        for (const auto& element : field) mix(hash, element);
    } else {
        hash = hash * 31 + GetHashCode(field);
    }
}

} // namespace fieldHash

template <class Value>
int32_t GetHashCode(const Value& value) {
    if constexpr (std::same_as<Value, bool>) {
        return flagByte(value) != 0;
    } else if constexpr (std::is_integral_v<Value> || std::is_enum_v<Value>) {
        return static_cast<int32_t>(value);
    } else if constexpr (std::is_pointer_v<Value>) {
        // An asset: its id is the same on every peer, its address is not.
        return value ? value->id : 0;
    } else if constexpr (requires { value.GetHashCode(); }) {
        return value.GetHashCode();
    } else if constexpr (isFlatOption<Value>) {
        return value.visitStorage([](uint8_t isSome, const auto& held) { return (isSome != 0) ^ GetHashCode(held); });
    } else {
        int32_t hash = fieldHash::seed<Value>;
        FieldsOf<Value>::visit(value, [&](const auto&... fields) { (fieldHash::mix(hash, fields), ...); });
        return hash;
    }
}

} // namespace detrix
