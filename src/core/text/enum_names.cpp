#include "core/text/enum_names.h"

#include <algorithm>

namespace qel::lib {

const EnumEntry* EnumEntries::find(std::string_view name) const {
    const EnumEntry* entry = std::ranges::find(*this, name, &EnumEntry::name);
    return entry == end() ? nullptr : entry;
}

const EnumEntry* EnumEntries::find(std::int64_t value) const {
    const EnumEntry* entry = std::ranges::find(*this, value, &EnumEntry::value);
    return entry == end() ? nullptr : entry;
}

std::string EnumEntries::text(std::int64_t value) const {
    const EnumEntry* entry = find(value);
    return entry ? std::string(entry->name) : std::to_string(value);
}

} // namespace qel::lib
