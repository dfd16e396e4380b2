#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#define QEL_DETAIL_ENUM_NAMES(kind, Enum, ...)                                        \
    kind ::qel::lib::EnumEntries enumEntriesOf(Enum) {                                \
        using enum Enum;                                                              \
        static constexpr Enum values_[] = {__VA_ARGS__};                              \
        static constexpr ::qel::lib::detail::EnumTable table_(values_, #__VA_ARGS__); \
        return {table_.entries, sizeof(values_) / sizeof(Enum)};                      \
    }

/// After an enumeration, in its namespace: names its members for `toText`, `parseEnum` and asset files.
#define QEL_ENUM_NAMES(Enum, ...) QEL_DETAIL_ENUM_NAMES([[maybe_unused]] inline, Enum, __VA_ARGS__)
/// The same for an enumeration declared inside a class, written inside that class.
#define QEL_NESTED_ENUM_NAMES(Enum, ...) QEL_DETAIL_ENUM_NAMES([[maybe_unused]] friend, Enum, __VA_ARGS__)

namespace qel::lib {

struct EnumEntry {
    std::string_view name;
    std::int64_t value = 0;
};

/// The members of one enumeration, in their listed order.
class EnumEntries {
public:
    constexpr EnumEntries(const EnumEntry* first, std::size_t size) : first_(first), size_(size) {}

    const EnumEntry* begin() const { return first_; }
    const EnumEntry* end() const { return first_ + size_; }
    std::size_t size() const { return size_; }

    /// The member of that name or value, or null.
    const EnumEntry* find(std::string_view name) const;
    const EnumEntry* find(std::int64_t value) const;
    /// The member's name, or the number when no member has that value.
    std::string text(std::int64_t value) const;

private:
    const EnumEntry* first_;
    std::size_t size_;
};

template <class E>
concept NamedEnum = requires(E value) {
    enumEntriesOf(value);
};

template <NamedEnum E>
EnumEntries enumEntries() {
    return enumEntriesOf(E{});
}

/// Takes the first name off a macro's stringised argument list. The trailing underscore of a keyword or of a
/// private member is not part of the name.
constexpr std::string_view takeListedName(std::string_view& names) {
    std::size_t start = 0;
    while (start < names.size() && names[start] == ' ') ++start;
    std::size_t end = start;
    while (end < names.size() && names[end] != ',') ++end;
    std::string_view name = names.substr(start, end - start);
    names.remove_prefix(end < names.size() ? end + 1 : end);
    if (name.size() > 1 && name.back() == '_') name.remove_suffix(1);
    return name;
}

namespace detail {

template <std::size_t Size>
struct EnumTable {
    template <class E>
    constexpr EnumTable(const E (&values)[Size], std::string_view names) {
        for (std::size_t i = 0; i < Size; ++i)
            entries[i] = {takeListedName(names), static_cast<std::int64_t>(values[i])};
    }

    EnumEntry entries[Size];
};

} // namespace detail
} // namespace qel::lib
