/*
 * Converts an amount and its capacity from a vector or text, and back to text.
 */
#include "core/data/value_with_storage.h"

#include "core/exts/number_parsing.h"

namespace qel::lib {

ValueWithStorage::ValueWithStorage(Vector2 vector)
    : value(saturatingCast<std::uint32_t>(vector.x)), storage(saturatingCast<std::uint32_t>(vector.y)) {}

ValueWithStorage ValueWithStorage::parse(std::string_view text) {
    const auto slash = text.find('/');
    // Without a slash the storage text is empty, and the parse is meant to fail below.
    const std::string_view rest = slash == text.npos ? "" : text.substr(slash + 1);
    const auto value = parseInteger<std::uint32_t>(text.substr(0, slash));
    // Stops at a second slash, so "3 / 10 / 7" gives 3 and 10.
    const auto storage = parseInteger<std::uint32_t>(rest.substr(0, rest.find('/')));
    if (!value || !storage) fail<FormatException>("'{0}' is not a value and a storage", text);
    return {value.get(), storage.get()};
}

std::string ValueWithStorage::AsString() const { return format("{0} / {1}", value, storage); }
std::string ValueWithStorage::ToString() const { return format("ValueWithStorage[{0}]", AsString()); }

} // namespace qel::lib
