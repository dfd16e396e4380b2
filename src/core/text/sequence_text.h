#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/collections/range.h"
#include "core/text/format.h"
#include "core/values/null.h"

namespace qel::lib {

namespace detail {

/// A sequence that debug texts spell out. Texts and options print as themselves.
template <class T>
concept DebugSequence = Iterable<T> && !TextLike<T> && !requires(const T& value) {
    value.isSome();
};

template <class T>
concept PointerToDebugSequence = (std::is_pointer_v<T> || SmartPointer<T>)&&!TextLike<T> &&
                                 DebugSequence<std::decay_t<decltype(*std::declval<T>())>>;

void startDebugLine(std::string& sb, int indent);

template <class R>
void asStringRec(const R& enumerable, std::string& sb, bool newlines, bool fullClasses, int indent) {
    sb += fullClasses ? typeName<R>() : shortTypeName<R>();
    sb += '[';
    bool first = true;
    for (const auto& item : enumerable) {
        if (!first) sb += newlines ? "," : ", ";
        if (newlines) startDebugLine(sb, indent);
        first = false;
        if constexpr (DebugSequence<ElementOf<R>>) {
            asStringRec(item, sb, newlines, fullClasses, indent + 1);
        } else if constexpr (PointerToDebugSequence<ElementOf<R>>) {
            if (item) asStringRec(*item, sb, newlines, fullClasses, indent + 1);
        } else {
            sb += toText(item);
        }
    }
    if (newlines) startDebugLine(sb, indent - 1);
    sb += ']';
}

} // namespace detail

namespace exts::IEnumerableExts {

[[noreturn]] void throwNullStringBuilderException();

/// Joins the elements' texts; `appendSeparator` writes between them.
template <Iterable R, std::invocable<std::string&> AppendSeparator>
std::string mkString(const R& e, AppendSeparator&& appendSeparator, std::string_view start = {},
                     std::string_view end = {}) {
    std::string sb(start);
    bool first = true;
    for (const auto& item : e) {
        if (!first) appendSeparator(sb);
        first = false;
        sb += toText(item);
    }
    sb += end;
    return sb;
}

/// A separator that holds NUL is refused.
template <Iterable R>
std::string mkString(const R& e, std::string_view separator, std::string_view start = {}, std::string_view end = {}) {
    if (separator.find('\0') != std::string_view::npos) throwNullStringBuilderException();
    return mkString(
        e, [separator](std::string& sb) { sb += separator; }, start, end);
}

template <Iterable R>
std::string mkString(const R& e, char separator, std::string_view start = {}, std::string_view end = {}) {
    return mkString(e, std::string_view(&separator, 1), start, end);
}

template <Iterable R>
std::string mkStringEnum(const R& e, std::string_view separator = ", ", std::string_view start = "[",
                         std::string_view end = "]") {
    return mkString(e, separator, start, end);
}

template <Iterable R>
std::string mkStringEnumNewLines(const R& e, std::string_view separator = ",\n  ", std::string_view start = "[\n  ",
                                 std::string_view end = "\n]") {
    return mkString(e, separator, start, end);
}

/// Two lower-case digits for each byte.
std::string asHexString(std::span<const std::uint8_t> data);

/// The type's name and the elements in brackets, nested sequences spelled out. Takes a sequence or a pointer to one.
template <class R>
std::string asDebugString(const R& enumerable, bool newlines = true, bool fullClasses = false) {
    if constexpr (detail::PointerToDebugSequence<R>) {
        return enumerable ? asDebugString(*enumerable, newlines, fullClasses) : "null";
    } else {
        std::string sb;
        detail::asStringRec(enumerable, sb, newlines, fullClasses, 1);
        return sb;
    }
}

} // namespace exts::IEnumerableExts

namespace exts::AnyExts {

/// A text in quotes, a sequence with one element on each line, "null", or else the value's own text.
template <class A>
std::string asDebugString(const A& a) {
    if constexpr (TextLike<A>) {
        return format("'{0}'", a);
    } else if constexpr (detail::DebugSequence<A> || detail::PointerToDebugSequence<A>) {
        return IEnumerableExts::asDebugString(a);
    } else {
        return isNullValue(a) ? "null" : toText(a);
    }
}

} // namespace exts::AnyExts

} // namespace qel::lib
