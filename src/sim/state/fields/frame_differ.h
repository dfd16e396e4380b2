#pragma once

#include "sim/state/fields/field_traits.h"

/// Frame records as indented text, one field to a line, so that a text diff shows where two peers part.
namespace detrix::FrameDiffer {

/// `valueText` is null for the heading of a record.
void appendLine(std::string& text, int depth, std::string_view name, const std::string* valueText = nullptr);
/// Takes the first name off a field list.
std::string_view takeFieldName(std::string_view& names);

template <class Value>
void Calculate(std::string& text, std::string_view name, const Value& value, int depth) {
    if constexpr (std::same_as<Value, bool>) {
        const std::string valueText = toText(flagByte(value) != 0);
        appendLine(text, depth, name, &valueText);
    } else if constexpr (PlainField<Value>) {
        const std::string valueText = toText(value);
        appendLine(text, depth, name, &valueText);
    } else if constexpr (PlainArrayField<Value>) {
        appendLine(text, depth, name);
        Calculate(text, "FixedElementField", *value.begin(), depth + 1);
    } else if constexpr (ArrayField<Value>) {
        int32_t index = 0;
        for (const auto& element : value) Calculate(text, std::string(name) + toText(index++), element, depth);
    } else if constexpr (isFlatOption<Value>) {
        appendLine(text, depth, name);
        value.visitStorage([&](uint8_t isSome, const auto& held) {
            Calculate(text, "isSome", isSome != 0, depth + 1);
            Calculate(text, "value", held, depth + 1);
        });
    } else if constexpr (!PaddingField<Value>) {
        appendLine(text, depth, name);
        std::string_view names = FieldsOf<Value>::names;
        FieldsOf<Value>::visit(
            value, [&](const auto&... fields) { (Calculate(text, takeFieldName(names), fields, depth + 1), ...); });
    }
}

template <class Value>
std::string Dump(std::string_view name, const Value& value) {
    std::string text;
    // Room for either block of a frame at once: the entities take some 600,000 characters.
    text.reserve(1'048'576);
    Calculate(text, name, value, 0);
    return text;
}

} // namespace detrix::FrameDiffer
