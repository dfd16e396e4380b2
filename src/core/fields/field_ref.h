#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/fields/asset_node.h"
#include "core/fields/fields.h"

namespace qel::lib {

/// The services that codecs of references need (an asset database, a scene being built), found by type.
class FieldContext {
public:
    FieldContext() = default;
    template <class... Services>
    static FieldContext of(Services&... services) {
        FieldContext context;
        (context.add(services), ...);
        return context;
    }

    /// `service` must outlive the context's use. It hides an earlier one of its type.
    template <class Service>
    FieldContext& add(Service& service) {
        services_.emplace_back(&typeid(Service*), const_cast<void*>(static_cast<const void*>(&service)));
        return *this;
    }
    template <class Service>
    Service* find() const {
        void* service = find(typeid(Service*));
        return static_cast<Service*>(service ? service : find(typeid(std::remove_const_t<Service>*)));
    }
    /// Throws when the caller supplied no such service.
    template <class Service>
    Service& get() const {
        auto* service = find<Service>();
        if (!service) failMissing(typeid(Service));
        return *service;
    }

private:
    void* find(const std::type_info& type) const;
    [[noreturn]] static void failMissing(const std::type_info& type);

    std::vector<std::pair<const std::type_info*, void*>> services_;
};

enum class FieldKind { Scalar, Record, List, Map, Optional, Reference };

class FieldList;

/// The operations of one C++ type; `fieldTypeOf<T>` makes it from `FieldCodec<T>`.
struct FieldType {
    const std::type_info* id;
    FieldKind kind;
    void (*read)(void* value, const AssetNode& node, const FieldContext& context);
    void (*copy)(const void* from, void* to, const FieldContext& context);
    void (*parts)(void* value, FieldList& list);
    std::string (*text)(const void* value);
    void (*validate)(const void* value, std::vector<std::string>& problems);
};

/// Defined in core/fields/codecs.h.
template <class T>
const FieldType& fieldTypeOf();

struct Field;

/// A value of any described type, held by address.
class FieldRef {
public:
    FieldRef(void* value, const FieldType& type) : value_(value), type_(&type) {}
    /// By the static type; `dynamicFieldRef` goes by the registered one.
    template <class T>
    static FieldRef to(T& value) {
        return {&value, fieldTypeOf<T>()};
    }

    FieldKind kind() const { return type_->kind; }
    const std::type_info& type() const { return *type_->id; }
    const FieldType& operations() const { return *type_; }
    void* address() const { return value_; }
    /// The value when it is exactly a `T`, else null.
    template <class T>
    T* as() const {
        return type() == typeid(T) ? static_cast<T*>(value_) : nullptr;
    }

    /// Lays `node` over the value: fields that it leaves out keep what they hold. Throws `AssetException`.
    void read(const AssetNode& node, const FieldContext& context = {}) const;
    /// Copies the described fields of `source`, which has the same type, deeply. References go through their codecs.
    void copyFrom(FieldRef source, const FieldContext& context = {}) const;

    /// The fields of a record, the items of a list or map, or the one unnamed value of a filled optional.
    std::vector<Field> parts() const;
    /// The part of that name; throws `KeyNotFoundException`.
    FieldRef part(std::string_view name) const;
    std::string partPath(const std::string& ownPath, const Field& part) const;
    /// Visits every part at every depth, parents first, with paths such as `parts[2].damage`.
    void walk(const std::function<void(const std::string& path, const Field& field)>& visit) const;
    /// A scalar as a file would hold it; empty for what has no text.
    std::string text() const;
    /// What the value's own `onObjectValidate` finds.
    std::vector<std::string> ownProblems() const;

private:
    void* value_;
    const FieldType* type_;
};

struct Field {
    std::string name;
    FieldRef value;
    FieldMarks marks;
    /// The owner lists it in `blacklistedFields`.
    bool skipsValidation = false;
};

/// Collects the parts of a value.
class FieldList {
public:
    template <class T>
    void add(std::string name, T& value) {
        fields.push_back({std::move(name), FieldRef::to(value)});
    }

    void addItems(void* first, std::size_t count, std::size_t stride, const FieldType& type);
    void skipValidationOf(const std::vector<std::string>& names);

    /// Called by `QEL_FIELDS` with the text of its arguments.
    template <class... Members>
    void addAll(const char* declaration, Members&&... members) {
        addDeclared(declaration, {declared(members)...});
    }

    std::vector<Field> fields;

private:
    struct Declared {
        FieldRef value;
        const FieldMarks* marks;
    };

    template <class T>
    static Declared declared(T& member) {
        return {FieldRef::to(member), nullptr};
    }
    template <class T>
    static Declared declared(MarkedField<T>& member) {
        return {FieldRef::to(member.value), &member.marks};
    }
    void addDeclared(std::string_view declaration, std::initializer_list<Declared> members);
};

/// Reads a record's fields from a map, from a list in declaration order or, if it has one field, from that field's
/// value. For codecs that accept a short form beside the full one.
void readRecord(const std::vector<Field>& fields, const AssetNode& node, const FieldContext& context);
/// Reads the items of `list` into the first parts of `value`.
void readInOrder(FieldRef value, const AssetNode& list, const FieldContext& context);
/// Copies each part of `from` to the part of `to` in the same position.
void copyRecord(FieldRef from, FieldRef to, const FieldContext& context);

} // namespace qel::lib
