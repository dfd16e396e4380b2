/*
 * Decodes an enumeration from a scalar, choosing between number and name by its first character,
 * and checks a number against the enumeration's entries before casting it.
 */
#pragma once

#include "core/fields/codecs.h"

namespace vrk {

/// Reads an enumeration stored either by its number, as older scenes do, or by its name.
template <class E>
struct NumberedEnumCodec {
    static void read(E& value, const AssetNode& node, const FieldContext&) {
        const auto entries = enumEntries<E>();
        const auto& text = node.isScalar() ? node.scalar() : std::string();
        // A minus sign or a digit selects the number, so "-1" and "3" are looked up by value.
        // Other text, and a node that is no scalar, goes to `readEnum`.
        if (!text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) {
            const auto number = asset_scalars::readSigned(node, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max());
            if (!entries.find(number)) node.failExpected("one of the numbers of " + typeName<E>());
            value = static_cast<E>(number);
        } else {
            value = static_cast<E>(asset_scalars::readEnum(node, entries));
        }
    }
    static std::string text(const E& value) { return toText(value); }
};

} // namespace vrk
