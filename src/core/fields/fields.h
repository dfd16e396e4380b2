#pragma once

#include <charconv>
#include <string_view>
#include <type_traits>

// A type lists its stored members once, in a public section after them:
//
//     struct Rifle : Weapon {
//         int clipSize = 30;
//         std::vector<SoundLink> shots;
//         QEL_DERIVED_FIELDS(Weapon, clipSize, nonEmpty(shots))
//     };
//
// The member initialisers are the defaults. A member is stored under its own name without a trailing underscore.
// The list is a template, so it costs nothing until core/fields/codecs.h reads, copies or walks the type.

/// Declares the stored members of the enclosing type; each may be wrapped in the functions of `field_marks`.
#define QEL_FIELDS(...)                                          \
    template <class QelList>                                     \
    void describeFields(QelList& qelList) {                      \
        using namespace ::qel::lib::field_marks;                 \
        qelList.addAll(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__); \
    }

/// The same for a type that also has the fields of `Base`. A type that adds none needs no declaration.
#define QEL_DERIVED_FIELDS(Base, ...)                            \
    template <class QelList>                                     \
    void describeFields(QelList& qelList) {                      \
        using namespace ::qel::lib::field_marks;                 \
        Base::describeFields(qelList);                           \
        qelList.addAll(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__); \
    }

namespace qel::lib {

class AssetNode;
class FieldContext;

/// What a field's declaration says beyond its name and type.
struct FieldMarks {
    std::string_view storedName;
    /// Unless empty, the value must differ from that of every other field of this category.
    std::string_view uniqueCategory;
    bool required = false;
    bool nonEmpty = false;
    bool kestrumTag = false;
    bool createDerived = false;
    /// With `inRange`: the least and the most that the value may be, in the form of the files, and the test.
    std::string_view least, most;
    bool (*isWithin)(const void* value, std::string_view least, std::string_view most) = nullptr;
};

template <class T>
struct MarkedField {
    T& value;
    FieldMarks marks;
};

namespace field_marks {

template <class T>
MarkedField<T> markedField(T& value) {
    return {value, {}};
}

template <class T>
MarkedField<T> markedField(MarkedField<T>&& field) {
    return field;
}

template <class F, class Mark>
auto markedField(F&& field, Mark FieldMarks::*mark, Mark value) {
    auto result = markedField(static_cast<F&&>(field));
    result.marks.*mark = value;
    return result;
}

/// Files use `name` in place of the member's own.
template <class F>
auto storedAs(F&& field, std::string_view name) {
    return markedField(static_cast<F&&>(field), &FieldMarks::storedName, name);
}

/// Reading fails when the file leaves the field out.
template <class F>
auto required(F&& field) {
    return markedField(static_cast<F&&>(field), &FieldMarks::required, true);
}

/// Validation reports an empty text or collection.
template <class F>
auto nonEmpty(F&& field) {
    return markedField(static_cast<F&&>(field), &FieldMarks::nonEmpty, true);
}

/// The text must name one of the engine's object tags.
template <class F>
auto kestrumTag(F&& field) {
    return markedField(static_cast<F&&>(field), &FieldMarks::kestrumTag, true);
}

/// An inspector may fill the field, whose type is abstract, with a new instance of a derived type.
template <class F>
auto createDerived(F&& field) {
    return markedField(static_cast<F&&>(field), &FieldMarks::createDerived, true);
}

namespace detail {

template <class T>
T boundOf(std::string_view text) {
    if constexpr (std::is_arithmetic_v<T>) {
        T value{};
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    } else {
        return T::fromFieldText(text);
    }
}

template <class T>
bool within(const T& value, const T& least, const T& most) {
    if constexpr (requires { value.from, value.to; }) {
        return within(value.from, least.from, most.from) && within(value.to, least.to, most.to);
    } else {
        return !(value < least) && !(most < value);
    }
}

/// Both ends of a range count, and a wait's time.
template <class T>
bool isWithin(const void* value, std::string_view least, std::string_view most) {
    const T& held = *static_cast<const T*>(value);
    if constexpr (requires { held.time; }) {
        using Time = std::remove_cvref_t<decltype(held.time)>;
        return within(held.time, boundOf<Time>(least), boundOf<Time>(most));
    } else {
        return within(held, boundOf<T>(least), boundOf<T>(most));
    }
}

} // namespace detail

/// Reading fails, naming file, line and field, for a value below `least` or above `most`, which are written as a
/// file would write the value. For what the rules divide by, wait on, or use as a size, amount or force.
template <class F>
auto inRange(F&& field, std::string_view least, std::string_view most) {
    auto result = markedField(static_cast<F&&>(field));
    using T = std::remove_cvref_t<decltype(result.value)>;
    result.marks.least = least;
    result.marks.most = most;
    result.marks.isWithin = &detail::isWithin<T>;
    return result;
}

template <class F>
auto uniqueValue(F&& field, std::string_view category) {
    return markedField(static_cast<F&&>(field), &FieldMarks::uniqueCategory, category);
}

template <class F>
auto uniqueGuid(F&& field) {
    return uniqueValue(static_cast<F&&>(field), "Guid");
}

} // namespace field_marks
} // namespace qel::lib
