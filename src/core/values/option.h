#pragma once

#include <utility>

#include "core/equality.h"
#include "core/text/format.h"

namespace qel::lib::inline functional {

template <class A, class B>
class Either;
template <class A>
class OptionEnumerator;
template <class A = void>
class Option;

struct NoneType {};
/// Converts to the empty `Option` of any type.
inline constexpr NoneType None;

/// A value that may be absent. An empty one holds `A{}`, so zeroed memory is a valid empty option of a plain type.
///
/// Callbacks and loop bodies get a copy of the value: they may assign to the option that it came from.
template <class A>
class [[nodiscard]] Option {
public:
    using Value = A;

    constexpr Option() : value_() {}
    constexpr Option(NoneType) : value_() {}
    constexpr explicit Option(A value) : isSome_(true), value_(std::move(value)) {}

    constexpr bool isSome() const { return isSome_; }
    constexpr bool isNone() const { return !isSome_; }
    constexpr explicit operator bool() const { return isSome_; }

    /// The value, or `A{}` when empty.
    constexpr const A& unsafeGet() const { return value_; }

    /// The value; throws when empty.
    constexpr const A& get() const& {
        if (!isSome_) throwException("#get on None!");
        return value_;
    }
    constexpr A get() && { return std::move(const_cast<A&>(std::as_const(*this).get())); }

    A getOrThrow(std::string_view message) const {
        if (!isSome_) fail(message);
        return value_;
    }

    /// Writes the value, or `A{}` when empty, and tells which it was.
    constexpr bool valueOut(A& out) const {
        out = value_;
        return isSome_;
    }

    /// The value, or else `fallback`: a value, or a function that is asked only when needed.
    template <class Fallback = A>
    constexpr A getOrElse(Fallback&& fallback) const {
        if (isSome_) return value_;
        if constexpr (std::is_invocable_r_v<A, Fallback&>) {
            return fallback();
        } else {
            return std::forward<Fallback>(fallback);
        }
    }

    /// The held pointer or handle, or a null one.
    constexpr A getOrNull() const { return value_; }

    /// This if present, else `other`.
    constexpr Option operator|(const Option& other) const { return isSome_ ? *this : other; }

    /// This if present, else the option that `other` makes; it is not asked otherwise.
    template <class F>
    constexpr Option orElse(F&& other) const {
        return isSome_ ? *this : Option(other());
    }

    template <class B>
    constexpr Either<A, Held<B>> toLeft(B&& right) const {
        using Result = Either<A, Held<B>>;
        return isSome_ ? Result::Left(value_) : Result::Right(std::forward<B>(right));
    }

    template <class B>
    constexpr Either<Held<B>, A> toRight(B&& left) const {
        using Result = Either<Held<B>, A>;
        return isSome_ ? Result::Right(value_) : Result::Left(std::forward<B>(left));
    }

    /// Whether there is a value that passes `test`, or, when `test` is no function, that equals it.
    template <class Test = A>
    constexpr bool exists(Test&& test) const {
        if constexpr (std::is_invocable_v<Test&, const A&>) {
            return isSome_ && test(value_);
        } else {
            return exists(test, EqCmp<A>::Default());
        }
    }

    template <class Comparer>
    constexpr bool exists(const A& value, const Comparer& comparer) const {
        return isSome_ && comparer.Equals(value_, value);
    }

    /// This if `predicate`, a function of the value or a ready bool, holds; else empty.
    template <class Predicate>
    constexpr Option filter(Predicate&& predicate) const {
        if constexpr (std::is_invocable_v<Predicate&, const A&>) {
            return exists(predicate) ? *this : Option();
        } else {
            return predicate ? *this : Option();
        }
    }

    template <class IfNone, class IfSome>
    constexpr void voidFold(IfNone&& ifNone, IfSome&& ifSome) const {
        if (isSome_) {
            ifSome(A(value_));
        } else {
            ifNone();
        }
    }

    /// What `ifSome` makes of the value, or else `ifNone`: a value, or a function that is asked only when needed.
    template <class IfNone, class IfSome>
    constexpr HeldResult<IfSome, A> fold(IfNone&& ifNone, IfSome&& ifSome) const {
        if (isSome_) return ifSome(A(value_));
        if constexpr (std::is_invocable_v<IfNone&>) {
            return ifNone();
        } else {
            return std::forward<IfNone>(ifNone);
        }
    }

    template <class F>
    constexpr auto map(F&& mapper) const& {
        return Option(*this).map(mapper);
    }
    template <class F>
    constexpr auto map(F&& mapper) && {
        using Result = Option<HeldResult<F, A>>;
        return isSome_ ? Result(mapper(std::move(value_))) : Result();
    }

    /// Hands `extra` to the mapper after the value.
    template <class V, class F>
    constexpr auto map(const V& extra, F&& mapper) const& {
        return map([&](A value) { return mapper(std::move(value), extra); });
    }

    template <class F>
    constexpr auto flatMap(F&& mapper) const& {
        return Option(*this).flatMap(mapper);
    }
    template <class F>
    constexpr auto flatMap(F&& mapper) && {
        using Result = HeldResult<F, A>;
        return isSome_ ? Result(mapper(std::move(value_))) : Result();
    }

    /// Chains `func`, then combines the value and that of `func` with `mapper`.
    template <class F, class G>
    constexpr auto flatMap(F&& func, G&& mapper) const& {
        return flatMap([&](const A& a) { return func(a).map([&](auto b) { return mapper(a, std::move(b)); }); });
    }

    /// Combines both values when both are present.
    template <class B, class F>
    constexpr auto zip(const Option<B>& other, F&& mapper) const {
        return flatMap([&](const A&) { return other; }, mapper);
    }

    constexpr OptionEnumerator<A> GetEnumerator() const { return OptionEnumerator<A>(*this); }
    constexpr OptionEnumerator<A> begin() const { return GetEnumerator(); }
    constexpr NoneType end() const { return None; }

    bool Equals(const Option& other) const {
        return isSome_ && other.isSome_ ? EqCmp<A>::Default().Equals(value_, other.value_) : isSome_ == other.isSome_;
    }
    bool operator==(const Option& other) const { return Equals(other); }
    std::int32_t GetHashCode() const { return combineHash(isSome_, EqCmp<A>::Default().GetHashCode(value_)); }
    std::string ToString() const { return isSome_ ? format("Some({0})", value_) : "None"; }

private:
    bool isSome_ = false;
    A value_;
};

/// Walks a copy of an option: once when it is present, never when it is empty.
template <class A>
class OptionEnumerator {
public:
    constexpr explicit OptionEnumerator(Option<A> option) : option_(std::move(option)) {}

    constexpr const Option<A>& option() const { return option_; }
    /// Whether a value is still to be read. It is reading `Current` that advances.
    constexpr bool MoveNext() const { return option_.isSome() && !read_; }
    constexpr const A& Current() {
        read_ = true;
        return option_.unsafeGet();
    }

    constexpr const A& operator*() const { return option_.unsafeGet(); }
    constexpr void operator++() { read_ = true; }
    constexpr bool operator==(NoneType) const { return !MoveNext(); }

private:
    Option<A> option_;
    bool read_ = false;
};

/// A present option, whatever the value is.
template <class A>
constexpr Option<Held<A>> some(A&& value) {
    return Option<Held<A>>(std::forward<A>(value));
}

struct Some {
    template <class A>
    static constexpr Option<Held<A>> a(A&& value) {
        return some(std::forward<A>(value));
    }
};

template <>
class Option<> {
public:
    template <Nullable N>
    static constexpr Option<typename N::value_type> fromNullable(const N& nullable) {
        return nullable ? some(*nullable) : None;
    }

    /// `Option<>::toNullable<std::optional>(option)`.
    template <template <class> class N, class A>
    static constexpr N<A> toNullable(const Option<A>& option) {
        return option ? N<A>(option.unsafeGet()) : N<A>();
    }

    /// Every option is valid as it is, so there is nothing to do.
    template <class A>
    static constexpr void ensureValue(Option<A>&) {}
};

template <class T>
inline constexpr bool isOption = false;
template <class A>
inline constexpr bool isOption<Option<A>> = true;

/// The member of `E` with exactly that name.
template <NamedEnum E>
Option<E> parseEnum(std::string_view name) {
    const EnumEntry* entry = enumEntries<E>().find(name);
    return entry ? some(static_cast<E>(entry->value)) : None;
}

} // namespace qel::lib::inline functional
