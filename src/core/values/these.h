/*
 * Holds an A, a B or both, with a state that tells which sides count. Both members always exist,
 * and the factories fill an absent side with its default value. Mapping and folding branch on the
 * state and call only the functions that apply. The builders at the end let a caller give one
 * side's value first and name the other side's type later.
 */
#pragma once

#include "core/values/option.h"
#include "core/values/tpl.h"

namespace qel::lib::inline functional {

/// An A, a B, or one of each. A default one is a This.
template <class A = void, class B = void>
class [[nodiscard]] These {
public:
    using UntypedEquality = void;
    enum class State { A_ = 0, B_ = 1, BOTH = 2 };

    These() = default;
    // Two arguments always mean a Both; the one-sided states come from `This` and `That`, through
    // the private constructor.
    These(A a, B b) : These(std::move(a), std::move(b), State::BOTH) {}
    static These This(A a) { return {std::move(a), B{}, State::A_}; }
    static These That(B b) { return {A{}, std::move(b), State::B_}; }

    bool isThis() const { return state_ == State::A_; }
    bool isThat() const { return state_ == State::B_; }
    bool isBoth() const { return state_ == State::BOTH; }

    Option<A> thisValue() const { return isThat() ? None : Option<A>(a_); }
    Option<B> thatValue() const { return isThis() ? None : Option<B>(b_); }
    Option<Tpl<A, B>> bothValue() const { return isBoth() ? some(Tpl<A, B>{a_, b_}) : None; }
    Option<B> toOpt() const { return thatValue(); }

    template <class MapA, class MapB>
    auto map(MapA&& aMapper, MapB&& bMapper) const {
        using Result = These<HeldResult<MapA, const A&>, HeldResult<MapB, const B&>>;
        // Only mappers of present sides run. For a Both the braces fix the order: `aMapper` first,
        // then `bMapper`.
        if (isThis()) return Result::This(aMapper(a_));
        if (isThat()) return Result::That(bMapper(b_));
        return Result{aMapper(a_), bMapper(b_)};
    }

    template <class Fn>
    auto mapThis(Fn&& f) const {
        // The identity function carries the B over, so the state stays the same.
        return map(f, [](const B& b) { return b; });
    }

    template <class Fn>
    auto mapThat(Fn&& f) const {
        return map([](const A& a) { return a; }, f);
    }

    /// A Both loses its B.
    template <class Fn>
    auto flatMapThis(Fn&& f) const {
        // `f` returns a whole `These`, whose second type must accept this B. On a That, `f` is not
        // called.
        return isThat() ? HeldResult<Fn, const A&>::That(b_) : f(a_);
    }

    /// A Both loses its A.
    template <class Fn>
    auto flatMapThat(Fn&& f) const {
        return isThis() ? HeldResult<Fn, const B&>::This(a_) : f(b_);
    }

    /// Replaces the side where it is present; never adds it.
    template <class X>
    auto withThis(X x) const {
        return mapThis([&](const A&) { return x; });
    }

    template <class X>
    auto withThat(X x) const {
        return mapThat([&](const B&) { return x; });
    }

    template <class OnA, class OnB, class OnBoth>
    auto fold(OnA&& onA, OnB&& onB, OnBoth&& onBoth) const {
        // The callbacks get references into this copy, so they may assign to the original while
        // still reading their arguments.
        const These held = *this;
        return isThis() ? onA(held.a_) : isThat() ? onB(held.b_) : onBoth(held.a_, held.b_);
    }

    template <class OnA, class OnB, class OnBoth>
    void voidFold(OnA&& onA, OnB&& onB, OnBoth&& onBoth) const {
        fold([&](const A& a) { onA(a); }, [&](const B& b) { onB(b); }, [&](const A& a, const B& b) { onBoth(a, b); });
    }

    /// The B of a That; a Both goes to `onThis` like a This.
    template <class OnThis>
    B getOrElse(OnThis&& onThis) const {
        if (isThat()) return b_;
        return onThis(a_);
    }

    bool Equals(const These& other) const {
        // Absent sides are compared as well. They hold defaults, so between two Thises the A
        // decides, provided that a default B equals itself.
        return state_ == other.state_ && equals(a_, other.a_) && equals(b_, other.b_);
    }
    bool operator==(const These& other) const { return Equals(other); }

    std::string ToString() const {
        // Both values are always passed, and the chosen pattern picks by position: a That prints
        // only argument 1.
        return format(isThis() ? "This({0})" : isThat() ? "That({1})" : "Both({0}, {1})", a_, b_);
    }

private:
    These(A a, B b, State state) : a_(std::move(a)), b_(std::move(b)), state_(state) {}

    A a_{};
    B b_{};
    State state_ = State::A_;
};

template <>
class These<> {
public:
    /// Empty when both options are.
    template <class A, class B>
    static Option<These<A, B>> a(const Option<A>& aOpt, const Option<B>& bOpt) {
        // Both present must be tested first, or the next line would drop the B. At the end only
        // `bOpt` can hold a value, and mapping it stays empty when it does not.
        if (aOpt && bOpt) return some(These<A, B>(aOpt.get(), bOpt.get()));
        if (aOpt) return some(These<A, B>::This(aOpt.get()));
        return bOpt.map(&These<A, B>::That);
    }

    template <class A, class B, class Mapper>
    static auto a(const Option<A>& aOpt, const Option<B>& bOpt, Mapper&& mapper) {
        return a(aOpt, bOpt).map(mapper);
    }

    /// The first value present, and the second if there are two.
    template <class A>
    static Tpl<A, Option<A>> asTuple(const These<A, A>& t) {
        // With a That ruled out, `thisValue` is present and `get` cannot throw. Both(1, 2) gives 1
        // with Some(2), and That(5) gives 5 with None.
        if (t.isThat()) return {t.thatValue().get(), None};
        return {t.thisValue().get(), t.thatValue()};
    }
};

// Keeps the A until `t` names the missing type: `ThisTheseBuilder<int>{5}.t<bool>()` is a
// `These<int, bool>` in the This state.
template <class A>
struct ThisTheseBuilder {
    A thisValue;

    template <class B>
    These<A, B> t() const {
        return These<A, B>::This(thisValue);
    }
};

// The mirror image: here the B is known and `t` names the A.
template <class B>
struct ThatEitherBuilder {
    B thatValue;

    template <class A>
    These<A, B> t() const {
        return These<A, B>::That(thatValue);
    }
};

namespace TheseBuilderExts {

template <class A>
ThisTheseBuilder<Held<A>> thiz(A&& value) {
    return {std::forward<A>(value)};
}

template <class B>
ThatEitherBuilder<Held<B>> that(B&& value) {
    return {std::forward<B>(value)};
}

// Both types follow from the arguments, so no builder step is needed.
template <class A, class B>
These<Held<A>, Held<B>> both(A&& a, B&& b) {
    return {std::forward<A>(a), std::forward<B>(b)};
}

} // namespace TheseBuilderExts

} // namespace qel::lib::inline functional
