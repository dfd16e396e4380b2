/*
 * Keeps, for each base type, the concrete types registered under it, to be found by name or by
 * `type_info`. `add` writes under an exclusive lock and the lookups read under a shared one. The
 * pointers they return are used after the lock is released, which works because entries are never
 * removed, moved or changed.
 */
#include "core/fields/type_registry.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <typeindex>

#include "core/text/format.h"

namespace qel::lib::TypeRegistry {
namespace {

// `entries` owns the records; both maps point into it, and the keys of `byName` are views of the
// stored names. A deque keeps those addresses fixed as it grows.
struct Family {
    std::deque<RegisteredType> entries;
    std::map<std::string_view, const RegisteredType*> byName;
    std::map<std::type_index, const RegisteredType*> byType;
};

struct Table {
    std::shared_mutex mutex;
    std::map<std::type_index, Family> families;
};

Table& table() {
    static auto* instance = new Table;
    return *instance;
}

template <class Index, class Key>
const RegisteredType* lookUp(const std::type_info& base, Index Family::*index, const Key& key) {
    const std::shared_lock lock(table().mutex);
    // `find` inserts nothing for an unknown base, as `operator[]` would; under a shared lock the
    // map must not change.
    const auto family = table().families.find(base);
    if (family == table().families.end()) return nullptr;
    const auto& entries = family->second.*index;
    const auto entry = entries.find(key);
    return entry == entries.end() ? nullptr : entry->second;
}

} // namespace

void add(RegisteredType entry) {
    const std::unique_lock lock(table().mutex);
    auto& family = table().families[*entry.base];
    if (const auto known = family.byName.find(entry.name); known != family.byName.end()) {
        if (*known->second->type->id == *entry.type->id) return;
        fail<ArgumentException>("Two types of {0} are registered as '{1}'", typeName(*entry.base), entry.name);
    }
    // Stored before it is indexed, because the key must view the name in its final place and not
    // in the parameter, which ends with this call.
    const auto& stored = family.entries.emplace_back(std::move(entry));
    family.byName.emplace(stored.name, &stored);
    // `emplace` keeps an existing key: a type registered under a second name is found by both
    // names, but a lookup by type still gives the first entry.
    family.byType.emplace(*stored.type->id, &stored);
}

const RegisteredType* find(const std::type_info& base, std::string_view name) {
    return lookUp(base, &Family::byName, name);
}

const RegisteredType& get(const std::type_info& base, const std::type_info& concrete) {
    if (const auto* entry = lookUp(base, &Family::byType, std::type_index(concrete))) return *entry;
    fail<KeyNotFoundException>("{0} is not registered as a {1}", typeName(concrete), typeName(base));
}

const RegisteredType& get(const std::type_info& base, const AssetNode& name) {
    if (const auto* entry = find(base, name.scalar())) return *entry;
    name.fail(format("'{0}' is no registered type of {1}", name.scalar(), typeName(base)));
}

std::vector<const RegisteredType*> allOf(const std::type_info& base) {
    const std::shared_lock lock(table().mutex);
    std::vector<const RegisteredType*> result;
    if (const auto family = table().families.find(base); family != table().families.end()) {
        for (const auto& entry : family->second.entries) result.push_back(&entry);
    }
    return result;
}

} // namespace qel::lib::TypeRegistry
