#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/fields/field_ref.h"

namespace qel::lib {

/// A concrete type that files may name in `type:` where its base is expected.
struct RegisteredType {
    std::string name;
    const std::type_info* base;
    const FieldType* type;
    /// A new default instance, as a pointer to `base`.
    void* (*create)();
};

/// The process-wide table of such types; safe on any thread. Entries live for ever.
namespace TypeRegistry {

/// Adding an entry again does nothing; giving one name to two types of a base throws.
void add(RegisteredType entry);
const RegisteredType* find(const std::type_info& base, std::string_view name);
/// The entry of a concrete type; throws when there is none.
const RegisteredType& get(const std::type_info& base, const std::type_info& concrete);
/// The entry that the scalar `name` picks; fails at `name` when there is none.
const RegisteredType& get(const std::type_info& base, const AssetNode& name);
/// In order of registration.
std::vector<const RegisteredType*> allOf(const std::type_info& base);

} // namespace TypeRegistry

/// Lets `type: name` make a `Derived` wherever a file holds a `Base`. Needs core/fields/codecs.h.
template <class Base, class Derived>
void registerType(std::string name) {
    static_assert(std::has_virtual_destructor_v<Base>);
    TypeRegistry::add({std::move(name), &typeid(Base), &fieldTypeOf<Derived>(),
                       []() -> void* { return static_cast<Base*>(new Derived()); }});
}

template <class Base>
std::unique_ptr<Base> createRegistered(const RegisteredType& entry) {
    return std::unique_ptr<Base>(static_cast<Base*>(entry.create()));
}

/// The whole of `object`, as the type under which it was registered with `Base`.
template <class Base>
FieldRef dynamicFieldRef(const Base& object) {
    return {const_cast<void*>(dynamic_cast<const void*>(&object)),
            *TypeRegistry::get(typeid(Base), typeid(object)).type};
}

/// Reads `{type: Name, field: ...}`, or a bare `Name`, into a new object of that registered type.
template <class Base>
std::unique_ptr<Base> readRegistered(const AssetNode& node, const FieldContext& context = {}) {
    auto object = createRegistered<Base>(TypeRegistry::get(typeid(Base), node.isScalar() ? node : node.at("type")));
    dynamicFieldRef(*object).read(node.isScalar() ? node.withEntries({}) : node.without("type"), context);
    return object;
}

/// A new object of `source`'s registered type with its described fields copied.
template <class Base>
std::unique_ptr<Base> cloneRegistered(const Base& source, const FieldContext& context = {}) {
    auto object = createRegistered<Base>(TypeRegistry::get(typeid(Base), typeid(source)));
    dynamicFieldRef(*object).copyFrom(dynamicFieldRef(source), context);
    return object;
}

} // namespace qel::lib
