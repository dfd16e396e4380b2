#pragma once

#include "core/fields/codecs.h"
#include "platform/engine/content/object_types.h"
#include "platform/engine/scene/node.h"

// Include this only from the .cpp file that registers a folder's classes: it compiles their readers.

namespace kestrum {

/// Lets files name the component or asset class `T`, and lets its fields be cloned.
template <std::derived_from<Object> T>
void registerObjectType(std::string name = shortTypeName(typeid(T))) {
    constexpr bool isComponent = std::derived_from<T, SceneComponent>;
    constexpr bool hasOwnCopy = requires(T & object) { object.afterRead(); }
    || requires { &T::copyField; };
    const auto make = []() -> Object* {
        if constexpr (isComponent) {
            return SceneNode::makeComponent<T>();
        } else {
            return new T;
        }
    };
    const FieldType* fields = nullptr;
    if constexpr (DescribedRecord<T>) fields = &fieldTypeOf<T>();
    ObjectTypes::add({std::move(name), &typeid(T), make, fields, isComponent, !hasOwnCopy});
}

/// Registers each class under its own name: `registerObjectTypes<Door, Rope, WeaponData>();`.
template <class... Types>
void registerObjectTypes() {
    (registerObjectType<Types>(), ...);
}

} // namespace kestrum
