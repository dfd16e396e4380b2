#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/base.h"

namespace qel::lib {
class AssetNode;
class FieldContext;
} // namespace qel::lib

namespace kestrum {

class Object;

template <class T, class Base>
bool isInstance(Base& object) {
    if constexpr (std::is_base_of_v<T, Base>) {
        return true;
    } else {
        return dynamic_cast<T*>(&object) != nullptr;
    }
}

/// The kind of object that a lookup wants.
struct ObjectKind {
    const std::type_info* type;
    bool (*matches)(Object&);

    template <class T>
    static ObjectKind of() {
        return {&typeid(T), [](Object& object) { return isInstance<T>(object); }};
    }
};

/// The untyped part of `Handle`: a slot of the object table and the generation that lived there.
class ObjectId {
public:
    constexpr ObjectId() = default;

    /// Set, and not destroyed since.
    bool exists() const { return object() != nullptr; }
    explicit operator bool() const { return exists(); }
    /// Never set, as opposed to destroyed.
    bool isNull() const { return generation_ == 0; }
    bool isDestroyed() const { return !isNull() && !exists(); }

    /// Null unless it exists.
    Object* object() const {
        return generation_ != 0 && slots_[index_].generation == generation_ ? slots_[index_].object : nullptr;
    }
    /// Unique for each object of the process; 0 for null.
    uint64_t number() const { return uint64_t{generation_} << 32 | index_; }

    /// Identity, which outlasts destruction: a destroyed handle is not equal to a null one.
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
    friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
    int GetHashCode() const { return static_cast<int>(index_ * 397 ^ generation_); }
    /// The object's text, or "null".
    std::string ToString() const;

    /// Takes the counterpart of `from` in the clone being made, or else `from` itself.
    void copyField(const ObjectId& from, const FieldContext& context);

protected:
    void resolve(const AssetNode& node, const FieldContext& context, ObjectKind kind);
    [[noreturn]] void failAccess(const std::type_info& type) const;

private:
    friend class ObjectTable;
    struct Slot {
        Object* object;
        uint32_t generation;
    };
    static inline Slot* slots_ = nullptr;

    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// Names a node, component or asset without owning it. Using a null or destroyed one throws `NullReferenceException`.
/// `T` may be an interface that components implement, and may be incomplete where the reference is only stored.
template <class T>
class Handle : public ObjectId {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    template <std::derived_from<T> U>
    Handle(U* object) : ObjectId(object ? idOf(*object) : ObjectId()) {}
    template <class U>
    requires(std::is_polymorphic_v<U>&& std::derived_from<U, T>) Handle(U& object) : ObjectId(idOf(object)) {}
    template <class U>
    requires(!std::same_as<U, T> && std::derived_from<U, T>) Handle(const Handle<U>& other) : ObjectId(other) {}

    /// For a handle that is known to name a `T`.
    static Handle unchecked(ObjectId handle) {
        Handle ref;
        static_cast<ObjectId&>(ref) = handle;
        return ref;
    }

    /// Null unless it exists. Good until the end of the frame.
    T* get() const {
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(object());
        } else {
            return dynamic_cast<T*>(object());
        }
    }
    T* operator->() const {
        T* target = get();
        if (!target) failAccess(typeid(T));
        return target;
    }
    T& operator*() const { return *operator->(); }

    /// Null unless the object exists and is a `U`.
    template <class U>
    Handle<U> as() const {
        return dynamic_cast<U*>(object()) ? Handle<U>::unchecked(*this) : nullptr;
    }

    /// Reads a node's name, an asset's path or an asset written in place; see assets/README.md.
    void readField(const AssetNode& node, const FieldContext& context) { resolve(node, context, ObjectKind::of<T>()); }

private:
    template <class U>
    static ObjectId idOf(U& object) {
        using Base = std::conditional_t<std::is_const_v<U>, const Object, Object>;
        return dynamic_cast<Base&>(object).id();
    }
};

template <class T>
Handle(T*) -> Handle<T>;

} // namespace kestrum

template <class T>
struct std::hash<kestrum::Handle<T>> {
    size_t operator()(const kestrum::Handle<T>& ref) const { return ref.number(); }
};
