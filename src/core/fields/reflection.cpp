/*
 * Looks up fields, methods and constructors in `TypeInfo` records that the program itself
 * declares, and wraps them so they can be called by name. `declare` appends to one process-wide
 * list, which `getType` and `implementing` scan in order, so a type has to be declared before
 * either can see it. Functions and pointers handed out refer into the `TypeInfo` they came from,
 * so that record must stay in place with its member vectors unchanged. Arguments are matched by
 * their exact `std::any` types, without conversions.
 */
#include "core/fields/reflection.h"

#include <algorithm>
#include <deque>

#include "core/text/sequence_text.h"

namespace qel::lib {
namespace {

// A deque, because `emplace_back` leaves references to existing elements valid, and `declare`
// hands such references out. The list is allocated once and never destroyed, so they also hold
// while other statics are torn down.
std::deque<TypeInfo>& declaredTypes() {
    static auto* types = new std::deque<TypeInfo>;
    return *types;
}

std::vector<ParameterType> typesOf(const CallArguments& arguments) {
    std::vector<ParameterType> types;
    for (const auto& argument : arguments) types.emplace_back(argument.type());
    return types;
}

// Visibility group and exact parameter list both have to match. Protected, private and internal
// constructors all count as not public, and empty `arguments` pick the constructor without
// parameters.
const MethodInfo* findConstructor(const TypeInfo& type, const CallArguments& arguments, bool isPublic) {
    const auto found = std::ranges::find_if(type.constructors, [&](const MethodInfo& constructor) {
        return (constructor.visibility == Visibility::Public) == isPublic &&
               constructor.parameters == typesOf(arguments);
    });
    return found == type.constructors.end() ? nullptr : &*found;
}

// Searches the type's interfaces, those that they extend in turn, and then the same for each base.
// Types are compared by address, so a copy of the interface's `TypeInfo` would not match.
bool implements(const TypeInfo& type, const TypeInfo& interface) {
    const auto leadsThere = [&](const TypeInfo* own) { return own == &interface || implements(*own, interface); };
    return std::ranges::any_of(type.interfaces, leadsThere) || (type.base() && implements(*type.base(), interface));
}

} // namespace

const TypeInfo& Reflection::declare(TypeInfo type) { return declaredTypes().emplace_back(std::move(type)); }

void Reflection::failCast(const std::any& value, const std::type_info& wanted) {
    fail<InvalidCastException>("Cannot cast {0} to {1}", value.type(), wanted);
}

const FieldInfo& PrivateField::find(const TypeInfo& type, std::string_view name) {
    for (const auto& field : type.fields) {
        // A public field of this name counts as missing, and so does one that only a base
        // declares.
        if (field.name == name && field.visibility != Visibility::Public) return field;
    }
    fail<ArgumentException>("Type {0} does not have non public instance field '{1}'!", type, name);
}

std::function<std::any(const std::any&, const CallArguments&)> PrivateMethod::obtain(
    const TypeInfo& type, std::string_view name, const std::vector<ParameterType>& parameters, bool isStatic) {
    for (const auto& method : type.methods) {
        if (method.name != name || method.isStatic != isStatic || method.parameters != parameters) continue;
        // Holds a reference into `type.methods`, so the function must not outlive that vector or
        // be used after it has been resized.
        return [&method](const std::any& target, const CallArguments& arguments) {
            // `invoke` takes a bare list of `std::any`, so the types are compared on each call:
            // for a parameter declared as `int`, a `long` argument throws here, before the method
            // runs.
            if (typesOf(arguments) != method.parameters)
                fail<ArgumentException>("Wrong arguments for {0}", method.name);
            return method.invoke(target, arguments);
        };
    }
    fail<ArgumentException>("Type {0} does not have non public method '{1}' with types {2}", type, name,
                            exts::IEnumerableExts::mkStringEnum(parameters));
}

std::function<std::any(const CallArguments&)> PrivateMethod::obtainStatic(
    const TypeInfo& type, std::string_view name, const std::vector<ParameterType>& parameters) {
    // A static method has no object, so an empty `std::any` stands in as the target.
    return
        [call = obtain(type, name, parameters, true)](const CallArguments& arguments) { return call({}, arguments); };
}

std::any PrivateConstructor::construct(const TypeInfo& type, const CallArguments& arguments) {
    if (const auto* constructor = findConstructor(type, arguments, false)) return constructor->invoke({}, arguments);
    fail<ArgumentException>("Type {0} has no non public constructor for these arguments", type);
}

namespace Extensions::TypeExts {

bool hasEmptyConstructor(const TypeInfo& type) { return findConstructor(type, {}, true) != nullptr; }

Option<const TypeInfo*> BaseTypeSafe(const TypeInfo& type) { return type.base() ? some(type.base()) : None; }

std::vector<const FieldInfo*> getAllFields(const TypeInfo& type) {
    std::vector<const FieldInfo*> fields;
    for (const auto* level = &type; level; level = level->base()) {
        for (const auto& field : level->fields) fields.push_back(&field);
    }
    return fields;
}

// When a base has a field of the same name, the most derived one wins, because `getAllFields`
// lists the type's own fields first. Visibility plays no part.
Option<const FieldInfo*> GetFieldInHierarchy(const TypeInfo& type, std::string_view fieldName) {
    for (const auto* field : getAllFields(type)) {
        if (field->name == fieldName) return some(field);
    }
    return None;
}

bool canBeKestrumComponent(const TypeInfo& type) {
    return type.isInterface || type.isComponent || (type.base() && canBeKestrumComponent(*type.base()));
}

} // namespace Extensions::TypeExts

// Public fields are in unless marked out, protected and private ones are out unless marked in, and
// internal ones stay out whatever their attributes say.
bool FieldInfoExts::isSerializable(const FieldInfo& field) {
    using ReflectionUtils::hasAttribute;
    if (field.visibility == Visibility::Public) return !hasAttribute<NonSerializedAttribute>(field);
    return field.visibility != Visibility::Internal && hasAttribute<SerializeFieldAttribute>(field);
}

std::any Props::create() const {
    if (const auto* constructor = findConstructor(*type, {}, true)) return constructor->invoke({}, {});
    // `createE` calls back into `create` only once it has found the constructor, so the two cannot
    // recurse without end.
    fail<InvalidOperationException>(createE().unsafeGetLeft());
}

Either<std::string, std::any> Props::createE() const {
    using Result = Either<std::string, std::any>;
    if (Extensions::TypeExts::hasEmptyConstructor(*type)) return Result::Right(create());
    return Result::Left(format("{0} does not have empty args constructor!", type));
}

std::string Props::ToString() const { return format("Props<{0}>[{1}]", interface, type); }

std::vector<Props> AssemblyExts::implementing(const TypeInfo& interface, std::string_view module) {
    if (!interface.isInterface) fail<ArgumentException>("{0} is not an interface!", interface);
    std::vector<Props> found;
    for (const auto& type : declaredTypes()) {
        // An interface that extends `interface` is listed along with the classes.
        if (type.module == module && implements(type, interface)) found.push_back({&interface, &type});
    }
    return found;
}

Either<std::string, const TypeInfo*> Type2::getType(std::string_view name) {
    for (const auto& type : declaredTypes()) {
        // A type `Door` of module `Game` answers to `Door` and to `Door, Game`. If two modules
        // declare the same short name, that name alone gives the type declared first.
        if (name == type.name || name == type.name + ", " + type.module) return &type;
    }
    return format("Can't find type '{0}'", name);
}

} // namespace qel::lib
