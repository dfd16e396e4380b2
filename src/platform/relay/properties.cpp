/*
 * Keeps the table in a plain vector and finds a key by scanning it, so entries stay in the order
 * in which their keys were first set. The list constructor and `merge` go through `set`, which
 * alone checks the limits. Keys stay unique because `set` looks for the key before it adds one.
 */
#include "platform/relay/properties.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text/format.h"

namespace corvex {

Properties::Properties(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) set(entry.key, entry.value);
}

const PropertyValue* Properties::find(std::string_view key) const {
    const auto entry = std::ranges::find(entries_, key, &Entry::key);
    return entry == entries_.end() ? nullptr : &entry->value;
}

void Properties::set(std::string key, PropertyValue value) {
    const auto* text = std::get_if<std::string>(&value);
    if (key.size() > maxTextLength || (text && text->size() > maxTextLength))
        fail<ArgumentException>("A property's key and text may take {0} bytes each.", maxTextLength);

    // Looking first lets a full table still replace: with 16 entries a known key passes, and a
    // 17th key throws.
    if (const auto entry = std::ranges::find(entries_, key, &Entry::key); entry != entries_.end()) {
        entry->value = std::move(value);
        return;
    }
    if (entries_.size() == maxEntries) fail<ArgumentException>("There may be {0} properties at most.", maxEntries);
    entries_.push_back({std::move(key), std::move(value)});
}

void Properties::merge(const Properties& changes) {
    for (const auto& entry : changes.entries_) set(entry.key, entry.value);
}

void Properties::remove(std::string_view key) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; });
}

} // namespace corvex
