/*
 * Picks at compile time how each type is read from a node, copied, walked and shown as text, and
 * puts those ways behind one run-time table per type. FieldCodec makes the choice by
 * specialisation, with described records as the fallback. fieldTypeOf wraps the chosen codec in an
 * ErasedCodec, which fills in the operations that it leaves out. Codecs of containers call
 * readInto, readAsset, copyFields or fieldTypeOf for what they hold, so nested types are served by
 * their own codecs. The same FieldContext is passed down through reading and copying.
 */
#pragma once

#include <array>
#include <concepts>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "core/fields/field_ref.h"
#include "core/fields/scalars.h"
#include "core/fields/type_registry.h"
#include "core/text/to_text.h"
#include "core/values/option.h"

// Include this where types are read, copied, walked or registered, which is mostly .cpp files.

namespace qel::lib {

/// Reads `node` into `value`, over what it already holds.
template <class T>
void readInto(T& value, const AssetNode& node, const FieldContext& context = {}) {
    FieldRef::to(value).read(node, context);
}

// T needs a default constructor, and whatever the reading leaves untouched keeps the value that
// T{} gave it.
template <class T>
T readAsset(const AssetNode& node, const FieldContext& context = {}) {
    T value{};
    readInto(value, node, context);
    return value;
}

/// Copies what is described, deeply; references go through their codecs and so can be remapped by `context`.
template <class T>
void copyFields(const T& from, T& to, const FieldContext& context = {}) {
    fieldTypeOf<T>().copy(&from, &to, context);
}

template <class T>
concept DescribedRecord = requires(T& record, FieldList& list) {
    record.describeFields(list);
};

/// Read by `readRecord`. A member `afterRead()` runs when the fields are in; what it throws is reported at the record.
/// For validation it may have `onObjectValidate()`, giving texts or `ErrorMsg`s, and `blacklistedFields()`, giving
/// names.
template <class T>
struct RecordCodec {
    // A type without a specialisation lands here, so one that cannot be read stops with this
    // message and not with an error from deep inside the templates.
    static_assert(DescribedRecord<T>, "this type needs QEL_FIELDS or a FieldCodec");
    static constexpr FieldKind kind = FieldKind::Record;

    static void read(T& record, const AssetNode& node, const FieldContext& context) {
        readRecord(FieldRef::to(record).parts(), node, context);
        // The test sees only what this struct may call: a private afterRead() counts as absent and
        // is skipped without a word.
        if constexpr (requires { record.afterRead(); }) record.afterRead();
    }
    static void copy(const T& from, T& to, const FieldContext& context) {
        copyRecord(FieldRef::to(const_cast<T&>(from)), FieldRef::to(to), context);
        // A copy runs this over fields that have been through it once already, so it must bear
        // repeating: one that doubled a described field would turn 5 into 10 on reading and into
        // 20 in the copy.
        if constexpr (requires { to.afterRead(); }) to.afterRead();
    }
    static void parts(T& record, FieldList& list) {
        record.describeFields(list);
        if constexpr (requires { record.blacklistedFields(); }) list.skipValidationOf(record.blacklistedFields());
    }
};

/// How values of `T` stand in files. To give a type a form of its own, give it members (then its header needs only
/// core/fields/fields.h):
///
///     static T fromFieldText(std::string_view text);  // a scalar; throws any `Exception` to refuse it
///     void readField(const AssetNode&, const FieldContext&);  // or any node
///     void copyField(const T& from, const FieldContext&);     // optional: a reference that clones remap
///
/// or specialise this with `read(T&, const AssetNode&, const FieldContext&)` and, optionally, `kind`,
/// `copy(const T&, T&, const FieldContext&)`, `parts(T&, FieldList&)` and `text(const T&)`.
template <class T>
struct FieldCodec : RecordCodec<T> {};

template <class T>
concept ReadsFieldText = requires(std::string_view text) {
    { T::fromFieldText(text) } -> std::same_as<T>;
};

template <class T>
concept ReadsOwnField = requires(T& value, const AssetNode& node, const FieldContext& context) {
    value.readField(node, context);
};

/// With `QEL_FIELDS` as well, a scalar goes to `fromFieldText` and a map or list to the fields.
template <ReadsFieldText T>
struct FieldCodec<T> {
    static void read(T& value, const AssetNode& node, const FieldContext& context) {
        if constexpr (DescribedRecord<T>) {
            // A null is no scalar either: a described type passes it to readRecord, and any other
            // type fails in scalar().
            if (!node.isScalar()) return readRecord(FieldRef::to(value).parts(), node, context);
        }
        value = T::fromFieldText(node.scalar());
    }
    static void parts(T& value, FieldList& list) {
        if constexpr (DescribedRecord<T>) value.describeFields(list);
    }
    static std::string text(const T& value) { return toText(value); }
};

// A type with both readField and fromFieldText fits two specialisations, neither of them more
// special, and does not compile.
template <ReadsOwnField T>
struct FieldCodec<T> {
    static constexpr bool isReference = requires(T & value, const FieldContext& context) {
        value.copyField(value, context);
    };
    // A reference that also has described fields counts as a reference, here and in copy, so that
    // its own copyField decides what the clone refers to.
    static constexpr FieldKind kind = isReference          ? FieldKind::Reference
                                      : DescribedRecord<T> ? FieldKind::Record
                                                           : FieldKind::Scalar;

    static void read(T& value, const AssetNode& node, const FieldContext& context) { value.readField(node, context); }
    static void copy(const T& from, T& to, const FieldContext& context) {
        if constexpr (isReference) {
            to.copyField(from, context);
        } else if constexpr (DescribedRecord<T>) {
            RecordCodec<T>::copy(from, to, context);
        } else {
            to = from;
        }
    }
    static void parts(T& value, FieldList& list) {
        if constexpr (DescribedRecord<T>) RecordCodec<T>::parts(value, list);
    }
};

template <class T>
requires std::is_arithmetic_v<T>
struct FieldCodec<T> {
    static void read(T& value, const AssetNode& node, const FieldContext&) {
        using Limits = std::numeric_limits<T>;
        // bool is asked about first because it also counts as an unsigned integer.
        if constexpr (std::is_same_v<T, bool>) {
            value = asset_scalars::readBool(node);
        } else if constexpr (std::is_same_v<T, float>) {
            value = asset_scalars::readFloat(node);
        } else if constexpr (std::is_floating_point_v<T>) {
            value = asset_scalars::readDouble(node);
        } else if constexpr (std::is_signed_v<T>) {
            // The limits of T go along, -128 and 127 for std::int8_t, and the cast relies on
            // getting back a number between them.
            value = static_cast<T>(asset_scalars::readSigned(node, Limits::min(), Limits::max()));
        } else {
            value = static_cast<T>(asset_scalars::readUnsigned(node, Limits::max()));
        }
    }
    static std::string text(const T& value) {
        if constexpr (std::is_same_v<T, bool>) return value ? "true" : "false";
        return toText(value);
    }
};

template <class T>
requires std::is_enum_v<T>
struct FieldCodec<T> {
    static void read(T& value, const AssetNode& node, const FieldContext&) {
        value = static_cast<T>(asset_scalars::readEnum(node, enumEntries<T>()));
    }
    static std::string text(const T& value) { return toText(value); }
};

template <>
struct FieldCodec<std::string> {
    static void read(std::string& value, const AssetNode& node, const FieldContext&) {
        // A key with nothing after it is a null and gives an empty text, where scalar() would
        // fail.
        value = node.isNull() ? std::string() : node.scalar();
    }
    static std::string text(const std::string& value) { return value; }
};

/// Keeps the node unread, for a section that something else interprets.
template <>
struct FieldCodec<AssetNode> {
    static void read(AssetNode& value, const AssetNode& node, const FieldContext&) { value = node; }
};

/// A list in a file replaces the whole default.
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;

    static void read(std::vector<T>& list, const AssetNode& node, const FieldContext& context) {
        // The new items start from their defaults, not from the old list. The size is fixed before
        // the reading, which fills the items in place; a null gives an empty list, and a scalar or
        // map fails in items().
        list = std::vector<T>(node.items().size());
        readInOrder(FieldRef::to(list), node, context);
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, const FieldContext& context) {
        // Sized first so that both lists have parts to pair up. Only default construction is asked
        // of T here, so lists of std::unique_ptr can be copied too.
        to = std::vector<T>(from.size());
        copyRecord(FieldRef::to(const_cast<std::vector<T>&>(from)), FieldRef::to(to), context);
    }
    static void parts(std::vector<T>& list, FieldList& parts) {
        parts.addItems(list.data(), list.size(), sizeof(T), fieldTypeOf<T>());
    }
};

// Its items are packed bits without addresses, so there is nothing that addItems could point at.
// With no parts, kind or copy, the list counts as one scalar and is copied by assignment.
template <>
struct FieldCodec<std::vector<bool>> {
    static void read(std::vector<bool>& list, const AssetNode& node, const FieldContext&) {
        list.clear();
        for (const auto& item : node.items()) list.push_back(asset_scalars::readBool(item));
    }
};

/// Items beyond those that the file gives keep their defaults.
template <class Array, class T, std::size_t size>
struct FixedArrayCodec {
    static constexpr FieldKind kind = FieldKind::List;

    static void read(Array& array, const AssetNode& node, const FieldContext& context) {
        readInOrder(FieldRef::to(array), node, context);
    }
    static void copy(const Array& from, Array& to, const FieldContext& context) {
        // Goes item by item, since a built-in array cannot be assigned.
        for (std::size_t i = 0; i < size; ++i) copyFields(from[i], to[i], context);
    }
    static void parts(Array& array, FieldList& parts) {
        parts.addItems(std::data(array), size, sizeof(T), fieldTypeOf<T>());
    }
};

template <class T, std::size_t size>
struct FieldCodec<std::array<T, size>> : FixedArrayCodec<std::array<T, size>, T, size> {};

template <class T, std::size_t size>
struct FieldCodec<T[size]> : FixedArrayCodec<T[size], T, size> {};

/// Any map with `operator[]` whose keys are scalars; its entries bind as `[key, value]`.
template <class Map, class Key, class Value>
struct MapCodec {
    static constexpr FieldKind kind = FieldKind::Map;

    static void read(Map& map, const AssetNode& node, const FieldContext& context) {
        map.clear();
        for (const auto& entry : node.entries()) {
            // The index operator makes a default value that is then filled in place. Two keys that
            // read as equal share one entry, and the second is read over what the first left.
            readInto(map[readAsset<Key>(entry.key, context)], entry.value, context);
        }
    }
    static void copy(const Map& from, Map& to, const FieldContext& context) {
        to.clear();
        for (const auto& [key, value] : from) {
            Key keyCopy{};
            // Keys go through their codec too, so a key that is a reference can be remapped; two
            // keys that become equal this way end as a single entry.
            copyFields(key, keyCopy, context);
            copyFields(value, to[keyCopy], context);
        }
    }
    static void parts(Map& map, FieldList& parts) {
        // The key's text becomes the name of the part. The cast on the key is there only to obtain
        // it: changing a key in place would break the map's lookup.
        for (auto& [key, value] : map) parts.add(FieldRef::to(const_cast<Key&>(key)).text(), const_cast<Value&>(value));
    }
};

template <class Map>
requires requires(Map& map, typename Map::key_type key) {
    { map[key] } -> std::same_as<typename Map::mapped_type&>;
}
struct FieldCodec<Map> : MapCodec<Map, typename Map::key_type, typename Map::mapped_type> {};

template <class Map>
requires requires(Map& map, typename Map::KeyType key) {
    { map[key] } -> std::same_as<typename Map::ValueType&>;
}
struct FieldCodec<Map> : MapCodec<Map, typename Map::KeyType, typename Map::ValueType> {};

/// An immutable list, array or dictionary stands as its builder does.
template <class Frozen>
requires requires(const Frozen& frozen) {
    { frozen.items() } -> std::same_as<const typename Frozen::Builder&>;
}
struct FieldCodec<Frozen> {
    using Builder = typename Frozen::Builder;
    static constexpr FieldKind kind = FieldCodec<Builder>::kind;

    static void read(Frozen& frozen, const AssetNode& node, const FieldContext& context) {
        // Reads into a fresh builder and then replaces the whole value, so a fault on the way
        // leaves the old one as it was.
        frozen = Frozen(readAsset<Builder>(node, context));
    }
    static void copy(const Frozen& from, Frozen& to, const FieldContext& context) {
        Builder items;
        copyFields(from.items(), items, context);
        to = Frozen(std::move(items));
    }
    static void parts(Frozen& frozen, FieldList& parts) {
        FieldCodec<Builder>::parts(const_cast<Builder&>(frozen.items()), parts);
    }
};

/// `null` is none.
template <class T>
struct FieldCodec<Option<T>> {
    static constexpr FieldKind kind = FieldKind::Optional;

    static void read(Option<T>& option, const AssetNode& node, const FieldContext& context) {
        // The content is read from scratch: what the option held before does not show through
        // where the file is silent.
        option = node.isNull() ? Option<T>() : Option<T>(readAsset<T>(node, context));
    }
    static void copy(const Option<T>& from, Option<T>& to, const FieldContext& context) {
        to = from.isSome() ? Option<T>(T{}) : Option<T>();
        if (from.isSome()) copyFields(from.get(), const_cast<T&>(to.get()), context);
    }
    static void parts(Option<T>& option, FieldList& parts) {
        if (option.isSome()) parts.add("", const_cast<T&>(option.get()));
    }
};

/// An owned value, or `null`. When `T` is polymorphic the file names a registered type in `type:`.
template <class Pointer, class T = std::remove_const_t<typename Pointer::element_type>>
struct PointerCodec {
    static constexpr FieldKind kind = FieldKind::Optional;

    static void read(Pointer& pointer, const AssetNode& node, const FieldContext& context) {
        if (node.isNull()) return pointer.reset();
        if constexpr (std::is_polymorphic_v<T>) {
            pointer = readRegistered<T>(node, context);
        } else {
            pointer = std::make_unique<T>(readAsset<T>(node, context));
        }
    }
    // Each pointer gets an object of its own: two std::shared_ptr to one value point at two
    // separate values in the copy.
    static void copy(const Pointer& from, Pointer& to, const FieldContext& context) {
        if (!from) return to.reset();
        if constexpr (std::is_polymorphic_v<T>) {
            to = cloneRegistered<T>(*from, context);
        } else {
            // Filled before it is handed over, because a pointer to const would allow no writing
            // afterwards.
            auto value = std::make_unique<T>();
            copyFields<T>(*from, *value, context);
            to = std::move(value);
        }
    }
    static void parts(Pointer& pointer, FieldList& parts) {
        if (!pointer) return;
        if constexpr (std::is_polymorphic_v<T>) {
            // Calling add here would describe the object as a plain T and miss the fields of the
            // type it really has.
            parts.fields.push_back({"", dynamicFieldRef<T>(*pointer)});
        } else {
            parts.add("", const_cast<T&>(*pointer));
        }
    }
};

template <class T>
struct FieldCodec<std::unique_ptr<T>> : PointerCodec<std::unique_ptr<T>> {};

template <class T>
struct FieldCodec<std::shared_ptr<T>> : PointerCodec<std::shared_ptr<T>> {};

namespace detail {

// Callers must pass a pointer to a real T, as the casts check nothing. What a codec leaves out
// gets a default: the kind is a scalar, copying assigns, and there are no parts and no text.
template <class T>
struct ErasedCodec {
    using Codec = FieldCodec<T>;

    static constexpr FieldKind kind() {
        if constexpr (requires { Codec::kind; }) return Codec::kind;
        return FieldKind::Scalar;
    }
    static void read(void* value, const AssetNode& node, const FieldContext& context) {
        Codec::read(*static_cast<T*>(value), node, context);
    }
    static void copy(const void* from, void* to, const FieldContext& context) {
        // Asks only whether the name exists, so a copy with the wrong parameters is a compile
        // error and not a silent assignment.
        if constexpr (requires { &Codec::copy; }) {
            Codec::copy(*static_cast<const T*>(from), *static_cast<T*>(to), context);
        } else {
            *static_cast<T*>(to) = *static_cast<const T*>(from);
        }
    }
    static void parts(void* value, FieldList& list) {
        if constexpr (requires { &Codec::parts; }) Codec::parts(*static_cast<T*>(value), list);
    }
    static std::string text(const void* value) {
        if constexpr (requires { &Codec::text; }) return Codec::text(*static_cast<const T*>(value));
        return {};
    }
    static void validate(const void* value, std::vector<std::string>& problems) {
        // Tested on a const record: an onObjectValidate() that is not const is passed over.
        if constexpr (requires(const T& record) { record.onObjectValidate(); }) {
            for (const auto& error : static_cast<const T*>(value)->onObjectValidate()) {
                if constexpr (requires { error.s; }) {
                    problems.push_back(error.s);
                } else {
                    problems.push_back(error);
                }
            }
        }
    }
};

} // namespace detail

template <class T>
const FieldType& fieldTypeOf() {
    using Erased = detail::ErasedCodec<T>;
    // The entries are matched by position, so their order must follow FieldType. They are
    // constants known at compile time, so the tables depend on no start-up order, and a type that
    // holds a list of itself sets no loop going.
    static constexpr FieldType type{&typeid(T),    Erased::kind(), Erased::read,    Erased::copy,
                                    Erased::parts, Erased::text,   Erased::validate};
    return type;
}

} // namespace qel::lib
