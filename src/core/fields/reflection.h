#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/data/ref.h"
#include "core/values/either.h"

// Members by name, for types that declare them here. Stored fields are better reached through `FieldRef`.
// An object travels as a `std::any` that holds a pointer to it. A missing member throws when the function is built.
namespace qel::lib {

using CallArguments = std::vector<std::any>;

struct ParameterType {
    ParameterType(const std::type_info& id) : type(&id) {}

    bool operator==(const ParameterType& other) const { return *type == *other.type; }
    std::string ToString() const { return typeName(*type); }

    const std::type_info* type;
};

enum class Visibility { Public, Protected, Private, Internal };

/// Attributes that decide `FieldInfoExts::isSerializable`.
struct NonSerializedAttribute {};
struct SerializeFieldAttribute {};

/// Names the class of the phone's runtime that a wrapper stands for.
struct JavaBindingAttribute {
    std::string JavaClass;
};

struct MemberInfo {
    std::string name;
    Visibility visibility = Visibility::Public;
    std::vector<std::any> attributes;
    /// The declaration that this one derives from or overrides.
    const MemberInfo* inherited = nullptr;
};

struct FieldInfo : MemberInfo {
    std::function<std::any(const std::any& object)> get;
    std::function<void(const std::any& object, const std::any& value)> set;
};

/// A constructor takes no target and returns the new object by value.
struct MethodInfo : MemberInfo {
    bool isStatic = false;
    std::vector<ParameterType> parameters;
    std::function<std::any(const std::any& target, const CallArguments& arguments)> invoke;
};

struct TypeInfo : MemberInfo {
    std::string module;
    bool isInterface = false;
    bool isComponent = false;
    std::vector<const TypeInfo*> interfaces;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<MethodInfo> constructors;

    const TypeInfo* base() const { return static_cast<const TypeInfo*>(inherited); }
    const std::string& ToString() const { return name; }
};

namespace Reflection {

/// Keeps `type` for the life of the process. For start-up: the registry takes no lock.
const TypeInfo& declare(TypeInfo type);

[[noreturn]] void failCast(const std::any& value, const std::type_info& wanted);

/// Throws `InvalidCastException`.
template <class T>
T cast(const std::any& value) {
    if (const T* held = std::any_cast<T>(&value)) return *held;
    failCast(value, typeid(T));
}

template <class Owner, class T>
FieldInfo field(MemberInfo declaration, T Owner::*member) {
    return {
        std::move(declaration), [member](const std::any& object) { return std::any(cast<Owner*>(object)->*member); },
        [member](const std::any& object, const std::any& value) { cast<Owner*>(object)->*member = cast<T>(value); }};
}

} // namespace Reflection

namespace PrivateField {

/// Among the non-public fields that `type` itself declares.
const FieldInfo& find(const TypeInfo& type, std::string_view name);

template <class FieldType>
std::function<Ref<FieldType>(std::any)> accessor(const TypeInfo& type, std::string_view name) {
    return [field = &find(type, name)](std::any object) {
        return Ref<FieldType>([=] { return Reflection::cast<FieldType>(field->get(object)); },
                              [=](FieldType value) { field->set(object, value); });
    };
}

template <class FieldType>
std::function<FieldType(std::any)> getter(const TypeInfo& type, std::string_view name) {
    return [access = accessor<FieldType>(type, name)](std::any object) { return access(object).value(); };
}

} // namespace PrivateField

namespace PrivateMethod {

/// Finds public methods too.
std::function<std::any(const std::any& target, const CallArguments&)> obtain(
    const TypeInfo& type, std::string_view name, const std::vector<ParameterType>& parameters = {},
    bool isStatic = false);
std::function<std::any(const CallArguments&)> obtainStatic(const TypeInfo& type, std::string_view name,
                                                           const std::vector<ParameterType>& parameters);

template <class A1, class R>
std::function<R(A1)> obtainStaticFunc(const TypeInfo& type, std::string_view name) {
    return [call = obtainStatic(type, name, {typeid(A1)})](A1 a1) { return Reflection::cast<R>(call({a1})); };
}

} // namespace PrivateMethod

namespace PrivateConstructor {

/// Calls the non-public constructor that takes these arguments.
std::any construct(const TypeInfo& type, const CallArguments& arguments);

template <class A>
std::function<A(const CallArguments&)> creator(const TypeInfo& type) {
    return [&type](const CallArguments& arguments) { return Reflection::cast<A>(construct(type, arguments)); };
}

} // namespace PrivateConstructor

namespace ReflectionUtils {

template <class T>
std::vector<T> getAttributes(const MemberInfo& member, bool inherit = false) {
    std::vector<T> found;
    for (const auto* level = &member; level; level = inherit ? level->inherited : nullptr) {
        for (const auto& attribute : level->attributes) {
            if (const T* match = std::any_cast<T>(&attribute)) found.push_back(*match);
        }
    }
    return found;
}

template <class T>
bool hasAttribute(const MemberInfo& member) {
    return !getAttributes<T>(member).empty();
}

} // namespace ReflectionUtils

namespace Extensions::TypeExts {

bool hasEmptyConstructor(const TypeInfo& type);

/// Inherited ones count; several throw.
template <class A>
Option<A> getCustomAttribute(const TypeInfo& type) {
    const auto found = ReflectionUtils::getAttributes<A>(type, true);
    if (found.size() > 1) fail<InvalidOperationException>("{0} has several attributes {1}", type, typeid(A));
    return found.empty() ? None : some(found.front());
}

Option<const TypeInfo*> BaseTypeSafe(const TypeInfo& type);
/// The type's own, then those of each base.
std::vector<const FieldInfo*> getAllFields(const TypeInfo& type);
Option<const FieldInfo*> GetFieldInHierarchy(const TypeInfo& type, std::string_view fieldName);
bool canBeKestrumComponent(const TypeInfo& type);

} // namespace Extensions::TypeExts

namespace FieldInfoExts {
bool isSerializable(const FieldInfo& field);
} // namespace FieldInfoExts

/// A type that was found to implement an interface.
struct Props {
    const TypeInfo* interface = nullptr;
    const TypeInfo* type = nullptr;

    /// By the public constructor without parameters; throws when there is none.
    std::any create() const;
    Either<std::string, std::any> createE() const;
    std::string ToString() const;
};

namespace AssemblyExts {
/// In order of declaration.
std::vector<Props> implementing(const TypeInfo& interface, std::string_view module);
} // namespace AssemblyExts

namespace Type2 {
/// `name` or `name, module`.
Either<std::string, const TypeInfo*> getType(std::string_view name);
} // namespace Type2

} // namespace qel::lib
