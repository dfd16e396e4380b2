/*
 * Stores a union of three to five cases as one slot for each case plus a tag that says which slot
 * counts. Construction fills one slot and sets the tag; the other slots keep their defaults.
 * Equality, hashing, text and folding all go through `visit`, which turns the run-time tag into a
 * compile-time index, and `pick` uses such an index to select a slot or a callback.
 */
#pragma once

#include "core/values/case_fit.h"
#include "core/values/option.h"

namespace qel::lib::detail {

// Fills an unused fourth or fifth case. The index makes the two types distinct, since two members
// of one empty type could not share an address.
template <int Index>
struct NoCase {};

template <class A_, class B_, class C_, class D_ = NoCase<3>, class E_ = NoCase<4>>
struct CaseSlots {
    using A = A_;
    using B = B_;
    using C = C_;
    using D = D_;
    using E = E_;

    A a = A();
    B b = B();
    C c = C();
    [[no_unique_address]] D d = D();
    [[no_unique_address]] E e = E();

    // `Self` is deduced, so const slots give a const reference.
    template <int Index, class Self>
    static constexpr auto& at(Self& slots) {
        return pick<Index>(slots.a, slots.b, slots.c, slots.d, slots.e);
    }

    // Drops one argument for each step: `pick<2>(a, b, c)` calls `pick<1>(b, c)`, then
    // `pick<0>(c)`, which returns `c`.
    template <int Index, class First, class... Rest>
    static constexpr auto& pick(First& first, Rest&... rest) {
        if constexpr (Index == 0) {
            return first;
        } else {
            return pick<Index - 1>(rest...);
        }
    }
};

} // namespace qel::lib::detail

namespace qel::lib::inline functional {

template <class... Cases>
class OneOf;

template <>
class OneOf<> {
public:
    // The enumerators of each `Choice` follow the order of the tags, as `whichOne` and `of` cast
    // between the two. The enum lies outside the main template so that all unions of three cases
    // share it; `map` relies on that when it passes its own `Choice` to the result type.
    enum class Choice : std::uint8_t { A, B, C };
};

struct OneOf4 {
    enum class Choice : std::uint8_t { A, B, C, D };
};

struct OneOf5 {
    enum class Choice : std::uint8_t { A, B, C, D, E };
};

/// One of three, four or five values. The cases not held keep their default values, and a default `OneOf` is case A.
template <class... Cases>
class [[nodiscard]] OneOf {
    static constexpr int count = sizeof...(Cases);
    static_assert(count >= 3 && count <= 5);
    using Slots = detail::CaseSlots<Cases...>;
    template <int Index>
    using Case = std::integral_constant<int, Index>;

public:
    using A = typename Slots::A;
    using B = typename Slots::B;
    using C = typename Slots::C;
    using D = typename Slots::D;
    using E = typename Slots::E;
    using Choice =
        typename std::conditional_t<count == 3, OneOf<>, std::conditional_t<count == 4, OneOf4, OneOf5>>::Choice;

    // Builds every slot, so each case type needs a default constructor.
    constexpr OneOf() = default;

    /// From a value that fits exactly one case.
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, OneOf> && detail::FitsOneCase<T, Cases...>) constexpr OneOf(T&& value)
        : OneOf(Case<indexOf<T>()>(), std::forward<T>(value)) {}

    /// Names the case, for unions in which two cases have one type.
    template <Choice which, class T>
    static constexpr OneOf of(T&& value) {
        return OneOf(Case<static_cast<int>(which)>(), std::forward<T>(value));
    }

    constexpr Choice whichOne() const { return static_cast<Choice>(tag_); }
    constexpr bool isA() const { return tag_ == 0; }
    constexpr bool isB() const { return tag_ == 1; }
    constexpr bool isC() const { return tag_ == 2; }
    constexpr bool isD() const requires(count > 3) { return tag_ == 3; }
    constexpr bool isE() const requires(count > 4) { return tag_ == 4; }

    /// The case's value, or its default when another case is held.
    constexpr const A& unsafeGetA() const requires(count == 3) { return slots_.a; }
    constexpr const B& unsafeGetB() const requires(count == 3) { return slots_.b; }
    constexpr const C& unsafeGetC() const requires(count == 3) { return slots_.c; }

    constexpr Option<A> aValue() const { return value<0>(); }
    constexpr Option<B> bValue() const { return value<1>(); }
    constexpr Option<C> cValue() const { return value<2>(); }
    constexpr Option<D> dValue() const requires(count > 3) { return value<3>(); }
    constexpr Option<E> eValue() const requires(count > 4) { return value<4>(); }

    /// Writes the case's value, or its default, and tells whether that case is held.
    constexpr bool aValueOut(A& out) const { return aValue().valueOut(out); }
    constexpr bool bValueOut(B& out) const { return bValue().valueOut(out); }
    constexpr bool cValueOut(C& out) const { return cValue().valueOut(out); }

    /// Hands a copy of the value to the function of its case; one function for each case, in order.
    template <class... Fs>
    requires(sizeof...(Fs) == count) constexpr auto fold(Fs&&... onCase) const {
        // The results meet in their common type: functions that return int, int and double make
        // the fold a double.
        return foldTo<std::common_type_t<HeldResult<Fs, Cases>...>>(onCase...);
    }

    template <class... Fs>
    requires(sizeof...(Fs) == count) constexpr void voidFold(Fs&&... onCase) const { foldTo<void>(onCase...); }

    /// The same case, with its value mapped.
    template <class MA, class MB, class MC>
    requires(count == 3) constexpr auto map(MA&& ma, MB&& mb, MC&& mc) const {
        using Result = OneOf<HeldResult<MA, A>, HeldResult<MB, B>, HeldResult<MC, C>>;
        // Naming the case with `of` keeps this working when two mappers return the same type,
        // where a converting constructor could not choose.
        return foldTo<Result>([&](A a) { return Result::template of<Choice::A>(ma(std::move(a))); },
                              [&](B b) { return Result::template of<Choice::B>(mb(std::move(b))); },
                              [&](C c) { return Result::template of<Choice::C>(mc(std::move(c))); });
    }

    bool Equals(const OneOf& other) const {
        // Equal tags come first, because the index of this object's case is then used on the
        // other's slots. The slots not held are never compared.
        return tag_ == other.tag_ && visit<bool>([&]<class T>(auto index, const T& held) {
                   return EqCmp<T>::Default().Equals(held, Slots::template at<index>(other.slots_));
               });
    }
    bool operator==(const OneOf& other) const { return Equals(other); }

    std::int32_t GetHashCode() const {
        // The tag is left out, so two cases of one type that hold the same value hash alike though
        // they are unequal. Equal unions still get equal hashes.
        return visit<std::int32_t>([]<class T>(auto, const T& held) { return EqCmp<T>::Default().GetHashCode(held); });
    }

    std::string ToString() const {
        return visit<std::string>(
            []<class T>(auto, const T& held) { return format("OneOf[{0}]({1})", typeid(T), held); });
    }

private:
    // The slot is default-constructed and then assigned, so a case type must be assignable too.
    template <int Index, class T>
    constexpr OneOf(Case<Index>, T&& value) : tag_(Index) {
        Slots::template at<Index>(slots_) = std::forward<T>(value);
    }

    template <class T>
    static constexpr int indexOf() {
        // Each case that does not fit adds one and the first that fits stops the fold: a value
        // that fits only the third case gives 2.
        int index = 0;
        (void)((detail::FitsCase<T, Cases> || (++index, false)) || ...);
        return index;
    }

    template <int Index>
    constexpr auto value() const {
        const auto& slot = Slots::template at<Index>(slots_);
        using Result = Option<std::decay_t<decltype(slot)>>;
        // The option holds a copy of the slot, and is empty when another case is held.
        return tag_ == Index ? Result(slot) : Result();
    }

    /// Calls `visitor` with the held case's index and value.
    template <class Result, int Index = 0, class Visitor>
    constexpr Result visit(const Visitor& visitor) const {
        // Ends the recursion before it could hand a `NoCase` slot to the visitor. It is reached
        // only if the tag matches no case.
        if constexpr (Index == count) {
            throwUnreachable();
        } else {
            // Tries the cases in order: with tag 2, the tests for 0 and 1 fail and the third slot
            // is visited.
            if (tag_ == Index) return visitor(Case<Index>(), Slots::template at<Index>(slots_));
            return visit<Result, Index + 1>(visitor);
        }
    }

    template <class Result, class... Fs>
    constexpr Result foldTo(Fs&&... onCase) const {
        return visit<Result>([&]<class T>(auto index, const T& held) {
            // The index of the held case also selects the function, so with tag 1 only the second
            // one runs. For a void result the cast discards what the function returns.
            return static_cast<Result>(Slots::template pick<index>(onCase...)(T(held)));
        });
    }

    Slots slots_;
    std::uint8_t tag_ = 0;
};

} // namespace qel::lib::inline functional
