#pragma once

#include "platform/lockstep/stream/bit_stream.h"
#include "sim/state/fields/field_traits.h"

// The stream form of frame records: first the plain fields, then the nested records, each in the order of the list.
// Costly to compile for large records; include it from few files.
namespace detrix {
namespace fieldStream {

/// Writes a `const` value and reads any other.
template <class Value>
void transfer(BitStream& stream, Value& value);

inline void transferFlag(BitStream& stream, const uint8_t& flag) { stream.write(flag != 0); }

/// A set flag leaves a byte that is not zero as it is: an earlier view of the same `Overlay` has read it in full.
inline void transferFlag(BitStream& stream, uint8_t& flag) {
    if (!stream.read<bool>()) {
        flag = 0;
    } else if (flag == 0) {
        flag = 1;
    }
}

template <class Wire, class Value>
void transferAs(BitStream& stream, Value& value) {
    if constexpr (std::is_const_v<Value>) {
        stream.write(static_cast<Wire>(value));
    } else {
        value = static_cast<Value>(stream.read<Wire>());
    }
}

template <class Flag, class Value>
void transferOption(BitStream& stream, Flag& isSome, Value& value) {
    transferFlag(stream, isSome);
    if (isSome == 0) return;
    if constexpr (std::same_as<const Value, const Team>) {
        transferAs<uint8_t>(stream, value);
    } else {
        transfer(stream, value);
    }
}

template <bool Plain, class Field>
void transferInPass(BitStream& stream, Field& field) {
    using Type = std::remove_const_t<Field>;
    if constexpr (!PaddingField<Type> && (PlainField<Type> || PlainArrayField<Type>) == Plain) transfer(stream, field);
}

/// Every view is in the stream, each over the bytes of those before it.
template <class... Views>
void readViews(BitStream& stream, Overlay<Views...>& overlay) {
    (overlay.template edit<Views>([&](Views& view) { transferInPass<true>(stream, view); }), ...);
    (overlay.template edit<Views>([&](Views& view) { transferInPass<false>(stream, view); }), ...);
}

template <class Value>
void transfer(BitStream& stream, Value& value) {
    using Type = std::remove_const_t<Value>;
    if constexpr (std::same_as<Type, bool>) {
        transferFlag(stream, flagByte(value));
    } else if constexpr (std::is_enum_v<Type>) {
        transferAs<int32_t>(stream, value);
    } else if constexpr (std::is_integral_v<Type>) {
        transferAs<Type>(stream, value);
    } else if constexpr (std::same_as<Type, FP>) {
        transfer(stream, value.raw);
    } else if constexpr (std::same_as<Type, FPVector2>) {
        transfer(stream, value.x);
        transfer(stream, value.y);
    } else if constexpr (std::same_as<Value, Button>) {
        value.Serialize(stream);
    } else if constexpr (std::same_as<Value, const Button>) {
        Button(value).Serialize(stream);
    } else if constexpr (ArrayField<Type>) {
        for (auto& element : value) transfer(stream, element);
    } else if constexpr (isFlatOption<Type>) {
        value.visitStorage([&](auto& isSome, auto& held) { transferOption(stream, isSome, held); });
    } else if constexpr (OverlayField<Type> && !std::is_const_v<Value>) {
        readViews(stream, value);
    } else {
        FieldsOf<Type>::visit(value, [&](auto&... fields) {
            (transferInPass<true>(stream, fields), ...);
            (transferInPass<false>(stream, fields), ...);
        });
    }
}

} // namespace fieldStream

template <class Record>
void writeRecord(BitStream& stream, const Record& record) {
    fieldStream::transfer(stream, record);
}

template <class Record>
Record readRecord(BitStream& stream) {
    Record record{};
    fieldStream::transfer(stream, record);
    return record;
}

/// Writes `record` to a writing stream, or replaces it from a reading one.
template <class Record>
void Serialize(Record& record, BitStream& stream) {
    if (stream.writing()) return writeRecord(stream, record);
    record = readRecord<Record>(stream);
}

} // namespace detrix
