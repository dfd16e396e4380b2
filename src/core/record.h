#pragma once

#include <initializer_list>
#include <utility>

#include "core/equality.h"
#include "core/text/format.h"

/// Inside a struct: gives it `==`, `Equals`, `GetHashCode` and `ToString` over the listed fields. It stays an
/// aggregate, and nothing is compiled for it until one of the four is used.
///
///     struct Ping { Region code; int ms = 0; QEL_RECORD(Ping, code, ms) };   // "Ping(code: eu, ms: 48)"
#define QEL_RECORD(Type, ...)                                                     \
    template <class Visitor_>                                                     \
    constexpr decltype(auto) applyFields(Visitor_&& visitor_) const {             \
        return visitor_(__VA_ARGS__);                                             \
    }                                                                             \
    template <class Self_ = Type>                                                 \
    constexpr bool Equals(const std::type_identity_t<Self_>& other_) const {      \
        return ::qel::lib::detail::recordEquals<Self_>(*this, other_);            \
    }                                                                             \
    template <class Self_ = Type>                                                 \
    constexpr bool operator==(const std::type_identity_t<Self_>& other_) const {  \
        return ::qel::lib::detail::recordEquals<Self_>(*this, other_);            \
    }                                                                             \
    template <class Self_ = Type>                                                 \
    constexpr std::int32_t GetHashCode() const {                                  \
        return ::qel::lib::detail::recordHash<Self_>(*this);                      \
    }                                                                             \
    template <class Self_ = Type>                                                 \
    std::string ToString() const {                                                \
        return ::qel::lib::detail::recordText<Self_>(*this, #Type, #__VA_ARGS__); \
    }

namespace qel::lib::detail {

template <class Record>
constexpr bool recordEquals(const Record& a, const Record& b) {
    return a.applyFields([&](const auto&... ours) {
        return b.applyFields([&](const auto&... theirs) { return (lib::equals(ours, theirs) && ...); });
    });
}

template <class Record>
constexpr std::int32_t recordHash(const Record& record) {
    return record.applyFields([](const auto&... fields) {
        std::int32_t hash = 0;
        ((hash = combineHash(hash, lib::hashOf(fields))), ...);
        return hash;
    });
}

std::string fieldsText(std::string_view type, std::string_view names, std::initializer_list<FormatArg> values);

/// A collection without a text of its own shows as "[a, b]".
template <class T>
decltype(auto) shownField(const T& field) {
    if constexpr (
        requires { field.begin() != field.end(); } && !TextLike<T> && !requires { field.ToString(); }) {
        std::string text = "[";
        const char* separator = "";
        for (const auto& item : field) text.append(std::exchange(separator, ", ")).append(lib::toText(item));
        return text + ']';
    } else {
        return field;
    }
}

template <class Record>
std::string recordText(const Record& record, std::string_view type, std::string_view names) {
    return record.applyFields(
        [&](const auto&... fields) { return fieldsText(type, names, {FormatArg(shownField(fields))...}); });
}

} // namespace qel::lib::detail
