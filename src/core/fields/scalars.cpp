/*
 * Turns the text of asset nodes into bools, numbers and enum bits, and reports at the node
 * whatever does not fit. The integer and real readers share `parse`, which only tells whether the
 * text was a number; they add the range or NaN check and the message.
 */
#include "core/fields/scalars.h"

#include <charconv>
#include <cmath>

#include "core/text/format.h"

namespace qel::lib::asset_scalars {
namespace {

// The whole text has to be used up, so `12px`, an empty text and a number too large for `Number`
// all give false.
template <class Number>
bool parse(const AssetNode& node, Number& value) {
    if (!node.isScalar()) return false;
    std::string_view text = node.scalar();
    // `std::from_chars` takes no leading plus. `+-5` keeps its plus and is therefore refused
    // instead of being read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    const char* end = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_integral_v<Number>) {
        // `0x1F` skips two characters and reads `1F` as 31. A minus after the prefix would be
        // accepted in base 16, so `0x-5` is read as decimal, stops at the `x` and fails.
        const bool hexadecimal = text.starts_with("0x") && !text.starts_with("0x-");
        result = std::from_chars(text.data() + (hexadecimal ? 2 : 0), end, value, hexadecimal ? 16 : 10);
    } else {
        result = std::from_chars(text.data(), end, value);
    }
    return result.ec == std::errc() && result.ptr == end;
}

template <class Integer>
Integer readInteger(const AssetNode& node, Integer min, Integer max) {
    Integer value = 0;
    if (parse(node, value) && min <= value && value <= max) return value;
    node.failExpected(format("a whole number from {0} to {1}", min, max));
}

template <class Real>
Real readReal(const AssetNode& node) {
    Real value = 0;
    // `std::from_chars` also accepts `nan`, which is turned away here.
    if (parse(node, value) && !std::isnan(value)) return value;
    node.failExpected("a number");
}

std::int64_t readEnumName(const AssetNode& node, EnumEntries entries) {
    if (const auto* entry = node.isScalar() ? entries.find(node.scalar()) : nullptr) return entry->value;
    std::string names;
    for (const auto& entry : entries) names.append(names.empty() ? "" : ", ").append(entry.name);
    node.failExpected("one of " + names);
}

} // namespace

bool readBool(const AssetNode& node) {
    if (node.isScalar() && node.scalar() == "true") return true;
    if (node.isScalar() && node.scalar() == "false") return false;
    node.failExpected("true or false");
}

std::int64_t readSigned(const AssetNode& node, std::int64_t min, std::int64_t max) {
    return readInteger(node, min, max);
}

std::uint64_t readUnsigned(const AssetNode& node, std::uint64_t max) {
    return readInteger(node, std::uint64_t{0}, max);
}

float readFloat(const AssetNode& node) { return readReal<float>(node); }

double readDouble(const AssetNode& node) { return readReal<double>(node); }

std::int64_t readEnum(const AssetNode& node, EnumEntries entries) {
    if (!node.isList()) return readEnumName(node, entries);
    // An empty list gives 0.
    std::int64_t bits = 0;
    for (const auto& item : node.items()) bits |= readEnumName(item, entries);
    return bits;
}

} // namespace qel::lib::asset_scalars
