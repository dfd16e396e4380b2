/*
 * Builds fixed-size tuples as plain aggregates, one specialization for each length, generated by
 * macros. The generated members are thin: equality, order, hash and text go to the detail helpers,
 * which reach the fields through apply, so the field names stay out of the shared code. The
 * extension functions build new tuples and leave their arguments as they were. Elements they read
 * from a tuple are copied, while a value handed to add or unshift is forwarded.
 */
#pragma once

#include <compare>
#include <string>
#include <utility>

#include "core/comparers/defaults.h"
#include "core/text/to_text.h"

namespace qel::lib {

/// A tuple of 1 to 22 values, `_1` to `_22`. It compares, hashes and orders through the elements' default comparers.
template <class... P>
struct Tpl;

// Lets `Tpl{a, b}` name its own type, with Held choosing how each argument is stored. The primary
// template is just declared, so there are no constructors to deduce from.
template <class... P>
Tpl(P...) -> Tpl<Held<P>...>;

namespace detail {

// The helpers can stand before the specializations because apply is a dependent name, looked up
// when a concrete tuple is used.
template <class... P>
bool tplEquals(const Tpl<P...>& a, const Tpl<P...>& b) {
    // Nested apply calls open both tuples as packs, so the fold can walk l and r in step. It stops
    // at the first unequal pair.
    return a.apply([&](const P&... l) {
        return b.apply([&](const P&... r) { return (EqComparer<P>::Default()->Equals(l, r) && ...); });
    });
}

template <class... P>
int tplCompare(const Tpl<P...>& a, const Tpl<P...>& b) {
    int result = 0;
    a.apply([&](const P&... l) {
        // The fold ends at the first nonzero comparison and leaves it in result. For (1,5,9)
        // against (1,7,0) the second pair decides and the third is not compared; if all pairs tie,
        // result stays 0.
        return b.apply([&](const P&... r) { return (((result = Comparer<P>::Default()->Compare(l, r)) != 0) || ...); });
    });
    return result;
}

template <class... P>
int tplHash(const Tpl<P...>& t) {
    int hash = HashCodeSeed;
    // Uses the same comparers as tplEquals; change both together, or equal tuples may hash
    // differently. The comma fold runs left to right, so position takes part in the hash.
    t.apply([&](const P&... p) { ((hash = hashStep(hash, EqComparer<P>::Default()->GetHashCode(p))), ...); });
    return hash;
}

template <class... P>
std::string tplText(const Tpl<P...>& t) {
    std::string text = "(";
    // Each element adds a trailing comma, and the last one is then overwritten: "(1,2," becomes
    // "(1,2)". This relies on there being at least one element.
    t.apply([&](const P&... p) { ((text += toText(p), text += ','), ...); });
    text.back() = ')';
    return text;
}

} // namespace detail

// clang-format off
#define QEL_UP_TO_1(X, SEP) X(1)
// Each step repeats the one before and adds its own number, so QEL_UP_TO_3 with the type and comma
// macros gives P1 , P2 , P3.
#define QEL_UP_TO_2(X, SEP) QEL_UP_TO_1(X, SEP) SEP() X(2)
#define QEL_UP_TO_3(X, SEP) QEL_UP_TO_2(X, SEP) SEP() X(3)
#define QEL_UP_TO_4(X, SEP) QEL_UP_TO_3(X, SEP) SEP() X(4)
#define QEL_UP_TO_5(X, SEP) QEL_UP_TO_4(X, SEP) SEP() X(5)
#define QEL_UP_TO_6(X, SEP) QEL_UP_TO_5(X, SEP) SEP() X(6)
#define QEL_UP_TO_7(X, SEP) QEL_UP_TO_6(X, SEP) SEP() X(7)
#define QEL_UP_TO_8(X, SEP) QEL_UP_TO_7(X, SEP) SEP() X(8)
#define QEL_UP_TO_9(X, SEP) QEL_UP_TO_8(X, SEP) SEP() X(9)
#define QEL_UP_TO_10(X, SEP) QEL_UP_TO_9(X, SEP) SEP() X(10)
#define QEL_UP_TO_11(X, SEP) QEL_UP_TO_10(X, SEP) SEP() X(11)
#define QEL_UP_TO_12(X, SEP) QEL_UP_TO_11(X, SEP) SEP() X(12)
#define QEL_UP_TO_13(X, SEP) QEL_UP_TO_12(X, SEP) SEP() X(13)
#define QEL_UP_TO_14(X, SEP) QEL_UP_TO_13(X, SEP) SEP() X(14)
#define QEL_UP_TO_15(X, SEP) QEL_UP_TO_14(X, SEP) SEP() X(15)
#define QEL_UP_TO_16(X, SEP) QEL_UP_TO_15(X, SEP) SEP() X(16)
#define QEL_UP_TO_17(X, SEP) QEL_UP_TO_16(X, SEP) SEP() X(17)
#define QEL_UP_TO_18(X, SEP) QEL_UP_TO_17(X, SEP) SEP() X(18)
#define QEL_UP_TO_19(X, SEP) QEL_UP_TO_18(X, SEP) SEP() X(19)
#define QEL_UP_TO_20(X, SEP) QEL_UP_TO_19(X, SEP) SEP() X(20)
#define QEL_UP_TO_21(X, SEP) QEL_UP_TO_20(X, SEP) SEP() X(21)
#define QEL_UP_TO_22(X, SEP) QEL_UP_TO_21(X, SEP) SEP() X(22)
// A macro, because a bare comma passed as SEP would be read as an argument separator.
#define QEL_TPL_COMMA() ,
#define QEL_TPL_NOTHING()
#define QEL_TPL_PARAMETER(n) class P##n
#define QEL_TPL_TYPE(n) P##n
// The braces value-initialize the field, so a default tuple of numbers holds zeros.
#define QEL_TPL_FIELD(n) P##n _##n{};
#define QEL_TPL_NAME(n) _##n

// The argument is pasted into macro names, so it must be a literal number with a QEL_UP_TO_ macro.
#define QEL_TPL(n)                                                                                              \
    template <QEL_UP_TO_##n(QEL_TPL_PARAMETER, QEL_TPL_COMMA)>                                                  \
    struct Tpl<QEL_UP_TO_##n(QEL_TPL_TYPE, QEL_TPL_COMMA)> {                                                    \
        QEL_UP_TO_##n(QEL_TPL_FIELD, QEL_TPL_NOTHING)                                                           \
        template <class Fn>                                                                                     \
        decltype(auto) apply(Fn&& fn) const { return fn(QEL_UP_TO_##n(QEL_TPL_NAME, QEL_TPL_COMMA)); }          \
        bool Equals(const Tpl& other) const { return detail::tplEquals(*this, other); }                         \
        int GetHashCode() const { return detail::tplHash(*this); }                                              \
        int CompareTo(const Tpl& other) const { return detail::tplCompare(*this, other); }                      \
        std::string ToString() const { return detail::tplText(*this); }                                         \
        bool operator==(const Tpl& other) const { return Equals(other); }                                       \
        std::weak_ordering operator<=>(const Tpl& other) const { return CompareTo(other) <=> 0; }               \
    };

// Lengths not listed here have no definition, so using them fails to compile.
QEL_TPL(1) QEL_TPL(2) QEL_TPL(3) QEL_TPL(4) QEL_TPL(5) QEL_TPL(6) QEL_TPL(7) QEL_TPL(8)
QEL_TPL(9) QEL_TPL(10) QEL_TPL(11) QEL_TPL(12) QEL_TPL(13) QEL_TPL(14) QEL_TPL(15) QEL_TPL(16)
QEL_TPL(17) QEL_TPL(18) QEL_TPL(19) QEL_TPL(20) QEL_TPL(21) QEL_TPL(22)
    // clang-format on

    namespace TupleExts {
    template <class A, class B>
    Tpl<A, B> toTpl(const std::pair<A, B>& t) {
        return {t.first, t.second};
    }

    /// `f` takes the first element, or both.
    template <class A, class B, class Fn>
    auto map1(const Tpl<A, B>& t, Fn&& f) {
        // The one-argument form is tested first, so a callable that accepts both forms gets just
        // the first element.
        if constexpr (std::is_invocable_v<Fn&, const A&>) {
            return Tpl{f(t._1), t._2};
        } else {
            // With (2,5) and a function that adds, the result is (7,5).
            return Tpl{f(t._1, t._2), t._2};
        }
    }

    /// `f` takes the second element, or both.
    template <class A, class B, class Fn>
    auto map2(const Tpl<A, B>& t, Fn&& f) {
        if constexpr (std::is_invocable_v<Fn&, const B&>) {
            return Tpl{t._1, f(t._2)};
        } else {
            return Tpl{t._1, f(t._1, t._2)};
        }
    }

} // namespace TupleExts

namespace TupleGeneratedExts {

template <class... P, class V>
Tpl<P..., Held<V>> add(const Tpl<P...>& t, V&& v) {
    // Adding to a 22-element tuple does not compile, as there is no 23-element one.
    return t.apply([&](const P&... p) { return Tpl<P..., Held<V>>{p..., std::forward<V>(v)}; });
}

template <class... P, class V>
Tpl<Held<V>, P...> unshift(const Tpl<P...>& t, V&& v) {
    return t.apply([&](const P&... p) { return Tpl<Held<V>, P...>{std::forward<V>(v), p...}; });
}

} // namespace TupleGeneratedExts

namespace TupleExts {

/// Turns left-nested pairs, ((a,b),c) and deeper, into one tuple.
template <class A, class B, class C>
auto flatten(const Tpl<Tpl<A, B>, C>& t) {
    // Recurses while the innermost first element is itself a pair: (((a,b),c),d) becomes (a,b,c)
    // and then (a,b,c,d). Only the left side is opened, so ((a,b),(c,d)) gives (a,b,(c,d)).
    if constexpr (
        requires { t._1._1._2; } && !requires { t._1._1._3; }) {
        return TupleGeneratedExts::add(flatten(t._1), t._2);
    } else {
        return TupleGeneratedExts::add(t._1, t._2);
    }
}

template <class A, class B, class C>
Tpl<Tpl<A, B>, C> unflatten(const Tpl<A, B, C>& t) {
    // The braces mirror the nesting, which undoes flatten for three plain values.
    return {{t._1, t._2}, t._3};
}

template <class A, class B, class C, class D>
Tpl<Tpl<Tpl<A, B>, C>, D> unflatten(const Tpl<A, B, C, D>& t) {
    return {{{t._1, t._2}, t._3}, t._4};
}

} // namespace TupleExts

} // namespace qel::lib
