#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/relay/base.h"

namespace corvex {

using PropertyValue = std::variant<bool, std::int64_t, std::string>;

/// A small table of typed values, in the order in which the keys were first set.
class Properties {
public:
    static constexpr std::size_t maxEntries = 16;
    /// For keys and for text values, in bytes.
    static constexpr std::size_t maxTextLength = 64;

    struct Entry {
        std::string key;
        PropertyValue value;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    Properties() = default;
    Properties(std::initializer_list<Entry> entries);

    /// Null when the key is missing.
    const PropertyValue* find(std::string_view key) const;
    const std::vector<Entry>& entries() const { return entries_; }

    /// Adds or replaces. Throws `ArgumentException` beyond the limits above.
    void set(std::string key, PropertyValue value);
    void merge(const Properties& changes);
    void remove(std::string_view key);

    friend bool operator==(const Properties&, const Properties&) = default;

private:
    std::vector<Entry> entries_;
};

} // namespace corvex
