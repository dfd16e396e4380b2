#pragma once

#include "core/functional/f.h"

namespace qel::lib {

/// A computation with effects, as a value: nothing runs until it is performed, and then all of it, every time.
template <class A = void>
class [[nodiscard]] IO {
public:
    IO() = default;
    explicit IO(Delegate<A()> fn) : fn_(std::move(fn)) {}

    A unsafePerformIO() const { return fn_(); }

    template <class Mapper>
    auto map(Mapper mapper) const {
        return IO<HeldResult<Mapper, A>>(F::andThen(fn_, std::move(mapper)));
    }

    template <class Mapper>
    auto flatMap(Mapper mapper) const {
        return map([mapper](const A& a) { return mapper(a).unsafePerformIO(); });
    }

    /// `g` combines this result and that of the mapper's `IO`.
    template <class Mapper, class G>
    auto flatMap(Mapper mapper, G g) const {
        return map([mapper, g](const A& a) { return g(a, mapper(a).unsafePerformIO()); });
    }

    template <class B>
    IO<B> andThen(IO<B> io2) const {
        return flatMap([io2](const A&) { return io2; });
    }

    IO operator+(IO io2) const { return andThen(std::move(io2)); }

private:
    Delegate<A()> fn_;
};

template <>
class IO<> {
public:
    /// A function without a result gives an `IO` of `Unit`.
    template <class Fn>
    static auto a(Fn fn) {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
            return IO<Unit>(F::actToFn(std::move(fn)));
        } else {
            return IO<HeldResult<Fn>>(std::move(fn));
        }
    }

    static const IO<Unit>& empty() {
        static const auto* const nothing = new IO<Unit>([] { return Unit(); });
        return *nothing;
    }
};

namespace IOLinqExts {

template <class A, class Fn>
auto Select(const IO<A>& t, Fn f) {
    return t.map(std::move(f));
}

template <class A, class... Fns>
auto SelectMany(const IO<A>& t, Fns... fns) {
    return t.flatMap(std::move(fns)...);
}

} // namespace IOLinqExts

} // namespace qel::lib
