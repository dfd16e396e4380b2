#pragma once

#include "core/fields/type_registry.h"
#include "platform/engine/scene/object.h"

namespace kestrum {

/// A component or asset class that files may name; see content/registration.h.
struct ObjectType {
    std::string name;
    const std::type_info* id;
    Object* (*create)();
    /// Null for a class without fields.
    const FieldType* fields;
    bool isComponent;
    /// Its fields may be copied one by one, with no code of its own to run.
    bool copiesPlainly;

    /// Reads `node` over the object's fields.
    void read(Object& object, const AssetNode& node, const FieldContext& context) const;
    void copy(const Object& from, Object& to, const FieldContext& context) const;

    struct Member {
        ptrdiff_t offset;
        const FieldType* type;
    };
    /// Where the fields lie, found at the first copy.
    mutable std::vector<Member> members;
};

namespace ObjectTypes {

/// Adding a class again under its name does nothing; a name that another class has throws.
void add(ObjectType type);
const ObjectType* find(std::string_view name);
const ObjectType* find(const std::type_info& id);

} // namespace ObjectTypes

/// The described fields of an object, for inspection; empty when its class is not registered.
std::vector<Field> fieldsOf(Object& object);

} // namespace kestrum
