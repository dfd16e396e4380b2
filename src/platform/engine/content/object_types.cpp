/*
 * Keeps the table of classes that files may name and reads and copies their objects through field
 * descriptions. `ObjectTypes::add` fills it; readers look a class up by name, and the cloner by
 * the `type_info` of an object. Reading and copying then work on the raw address of the object, so
 * the `ObjectType` must be that of its exact class.
 */
#include "platform/engine/content/object_types.h"

#include <map>
#include <typeindex>
#include <unordered_map>

namespace kestrum {
namespace {

// `byId` points into `byName`, whose entries stay where they are as others are added.
struct Registry {
    std::map<std::string, ObjectType, std::less<>> byName;
    /// Keyed by address, which spares hashing the name: the program is one binary.
    std::unordered_map<const std::type_info*, const ObjectType*> byId;
};

// Made at first use and never deleted, so it can be used while other statics are being made or
// destroyed.
Registry& registry() {
    static auto& instance = *new Registry;
    return instance;
}

// Casting to `void` gives the start of the most derived object, from which field offsets count; an
// `Object` base may lie further in.
char* startOf(const Object& object) {
    return static_cast<char*>(const_cast<void*>(dynamic_cast<const void*>(&object)));
}

} // namespace

// A null node is read as an empty map. For a class without fields an empty node passes and an
// entry is an error.
void ObjectType::read(Object& object, const AssetNode& node, const FieldContext& context) const {
    if (fields) return FieldRef(startOf(object), *fields).read(node.isNull() ? node.withEntries({}) : node, context);
    for (const auto& entry : node.entries()) entry.value.fail(format("{0} has no fields", name));
}

void ObjectType::copy(const Object& from, Object& to, const FieldContext& context) const {
    if (!fields) return;
    char* source = startOf(from);
    char* target = startOf(to);
    if (!copiesPlainly) return fields->copy(source, target, context);
    // Offsets are the same in each object of a class, so those measured on the first source serve
    // all later copies.
    if (members.empty()) {
        for (const auto& field : FieldRef(source, *fields).parts()) {
            members.push_back({static_cast<char*>(field.value.address()) - source, &field.value.operations()});
        }
    }
    for (const auto& [offset, type] : members) type->copy(source + offset, target + offset, context);
}

// The first registration of a name stays. A class added under a second name can be found by both,
// while `byId` keeps leading to the first.
void ObjectTypes::add(ObjectType type) {
    const auto& [name, known] = *registry().byName.try_emplace(type.name, type).first;
    if (*known.id != *type.id) {
        fail<InvalidOperationException>("Both {0} and {1} are registered as '{2}'.", *known.id, *type.id, name);
    }
    registry().byId.try_emplace(type.id, &known);
}

const ObjectType* ObjectTypes::find(std::string_view name) {
    const auto found = registry().byName.find(name);
    return found == registry().byName.end() ? nullptr : &found->second;
}

// Finds the exact class only: an object of an unregistered subclass does not count as its
// registered base.
const ObjectType* ObjectTypes::find(const std::type_info& id) {
    const auto found = registry().byId.find(&id);
    return found == registry().byId.end() ? nullptr : found->second;
}

std::vector<Field> fieldsOf(Object& object) {
    const auto* type = ObjectTypes::find(typeid(object));
    return type && type->fields ? FieldRef(startOf(object), *type->fields).parts() : std::vector<Field>();
}

} // namespace kestrum
