/*
 * Gives values their canonical text for requests and labels. `Str<>::s` picks the text by type at
 * compile time, while a `Str<A>` object supplies one for a type that has none of its own;
 * `LambdaStr` makes such an object from a function.
 */
#pragma once

#include <functional>
#include <string>

#include "core/values/guid.h"

namespace qel::lib {

/// A type with a canonical text, the one that goes into requests and labels; `ToString` is for debugging.
template <class A>
concept IStr = requires(const A& value) {
    std::string(value.asString());
};

/// The canonical text of A, supplied from outside.
template <class A = void>
class Str {
public:
    virtual ~Str() = default;
    virtual std::string asString(const A& a) const = 0;
};

template <>
class Str<> {
public:
    template <class A>
    class LambdaStr final : public Str<A> {
    public:
        explicit LambdaStr(std::function<std::string(const A&)> s) : asString_(std::move(s)) {}
        std::string asString(const A& a) const override { return asString_(a); }

    private:
        std::function<std::string(const A&)> asString_;
    };

    template <class N>
    requires std::same_as<N, std::uint8_t> || std::same_as<N, std::int32_t> || std::same_as<N, std::uint32_t> ||
        std::same_as<N, std::int64_t>
    static std::string s(N number) { return toText(number); }

    // Only a real `bool` matches; otherwise a string literal would convert to `bool` rather than
    // to `string_view`.
    static std::string s(std::same_as<bool> auto flag) { return flag ? "true" : "false"; }
    static std::string s(std::string_view text) { return std::string(text); }
    static std::string s(const Guid& guid) { return guid.ToString(); }
    static std::string s(const IStr auto& v) { return std::string(v.asString()); }

    // `A` is deduced from `str` alone, so `a` may be anything that converts to it.
    template <class A>
    static std::string s(const std::type_identity_t<A>& a, const Str<A>& str) {
        return str.asString(a);
    }
};

} // namespace qel::lib
