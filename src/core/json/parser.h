#pragma once

#include <type_traits>
#include <utility>

#include "core/data/forward.h"
#include "core/functional/shared_function.h"
#include "core/json/lookup_error.h"

namespace qel::lib {

/// What a parser is run on.
struct ParserInput {
    ConfigPath path;
    JsonNode node;
};

namespace detail {

/// The `WRONG_TYPE` error for a node, or for a value that was read from one, that is no `A`.
template <class A, class Node>
ConfigLookupError parseErrorFor(const ConfigPath& path, const Node& node, std::string_view extraInfo = {}) {
    if constexpr (std::is_convertible_v<const Node&, JsonNode> && !std::is_arithmetic_v<Node>) {
        return wrongType(path, typeid(A), JsonNode(node), extraInfo);
    } else {
        return wrongType(path, typeid(A), typeName<Node>(), toText(node), extraInfo);
    }
}

/// Calls `f(path, value)` or `f(value)`, whichever it takes.
template <class F, class A>
auto callWithPath(const F& f, const ConfigPath& path, A&& value) {
    if constexpr (std::is_invocable_v<const F&, const ConfigPath&, A>) {
        return f(path, std::forward<A>(value));
    } else {
        return f(std::forward<A>(value));
    }
}

template <class F, class A>
using PathCallResult = Held<decltype(callWithPath(std::declval<const F&>(), ConfigPath(), std::declval<A>()))>;

} // namespace detail

/// Reads an `A` from a node, or from a `From` that was read before. Immutable, cheap to copy, safe on any thread.
/// The functions given to the combinators take `(value)` or `(path, value)`.
template <class A, class From>
class ConfigParser {
public:
    using Value = A;
    using Result = ConfigResult<A>;

    ConfigParser() = default;
    /// From a function of the path and the node.
    template <class F>
    requires(!std::is_same_v<F, ConfigParser> &&
             std::is_invocable_r_v<Result, const F&, const ConfigPath&, const From&>) ConfigParser(F parse)
        : parse_(std::move(parse)) {}

    Result operator()(const ConfigPath& path, const From& node) const { return parse_(path, node); }

    /// The value; throws `WrongEitherSideException` for an error. For use inside `Config::tpl`.
    A a(const ParserInput& input) const { return (*this)(input.path, input.node).rightOrThrow(); }

    template <class F>
    auto map(F f) const {
        using B = detail::PathCallResult<F, A>;
        return then<B>([f](const ConfigPath& path, A&& value) {
            return ConfigResult<B>::Right(detail::callWithPath(f, path, std::move(value)));
        });
    }

    /// Wraps the value in the new type `B`.
    template <class B>
    ConfigParser<B, From> mapTo() const {
        return map([](A value) { return B(std::move(value)); });
    }

    /// `f` returns a `ConfigResult`, or an `Option` whose absence is a `WRONG_TYPE` error.
    template <class F>
    auto flatMap(F f) const {
        using Step = detail::PathCallResult<F, A>;
        if constexpr (isOption<Step>) {
            using B = typename Step::Value;
            return then<B>([f](const ConfigPath& path, const A& value) {
                auto result = detail::callWithPath(f, path, value);
                if (!result) return ConfigResult<B>::Left(detail::parseErrorFor<B>(path, value));
                return ConfigResult<B>::Right(std::move(result).get());
            });
        } else {
            return then<typename Step::RightType>(
                [f](const ConfigPath& path, A&& value) { return detail::callWithPath(f, path, std::move(value)); });
        }
    }

    /// `choose` picks the parser that reads the value further.
    template <class F>
    auto flatMapParser(F choose) const {
        return flatMap([choose](const ConfigPath& path, const A& value) {
            return detail::callWithPath(choose, path, value)(path, value);
        });
    }

    /// What `f` throws becomes the error; a failed `get` inside it keeps its own.
    template <class F>
    auto flatMapTry(F f) const {
        using B = detail::PathCallResult<F, A>;
        return then<B>([f](const ConfigPath& path, A&& value) {
            try {
                return ConfigResult<B>::Right(detail::callWithPath(f, path, std::move(value)));
            } catch (...) {
                return ConfigResult<B>::Left(detail::caughtLookupError());
            }
        });
    }

    template <class Predicate>
    ConfigParser filter(Predicate predicate) const {
        return then<A>([predicate](const ConfigPath& path, A&& value) {
            if (predicate(std::as_const(value))) return Result::Right(std::move(value));
            return Result::Left(detail::parseErrorFor<A>(path, value, "didn't pass predicate"));
        });
    }

    /// When both fail, the error is `other`'s.
    ConfigParser or_(ConfigParser other) const {
        return [first = *this, other](const ConfigPath& path, const From& node) {
            auto result = first(path, node);
            return result.isRight() ? result : other(path, node);
        };
    }

    /// Runs both parsers on the same node and joins their values with `f`.
    template <class A2, class F>
    ConfigParser<HeldResult<F, A, A2>, From> and_(ConfigParser<A2, From> other, F f) const {
        return [first = *this, other, f](const ConfigPath& path, const From& node) {
            return first(path, node).flatMapRight([&](A a1) {
                return other(path, node).mapRight([&](A2 a2) { return f(std::move(a1), std::move(a2)); });
            });
        };
    }

    /// Reads a list of exactly two elements.
    template <class A2, class F>
    auto tpl(ConfigParser<A2> second, F mapper) const;
    /// Reads a list of exactly three elements.
    template <class A2, class A3, class F>
    auto tpl(ConfigParser<A2> second, ConfigParser<A3> third, F mapper) const;

private:
    template <class B, class Step>
    ConfigParser<B, From> then(Step step) const {
        return [first = *this, step](const ConfigPath& path, const From& node) -> ConfigResult<B> {
            auto result = first(path, node);
            if (result.isLeft()) return ConfigResult<B>::Left(result.unsafeGetLeft());
            return step(path, takeRight(result));
        };
    }

    SharedFunction<Result(const ConfigPath&, const From&)> parse_;
};

namespace detail {

template <class... Elements>
struct JsonTuple {};

/// The error for a node that is not a list of `size` elements.
Option<ConfigLookupError> tupleShapeError(const ConfigPath& path, const std::type_info& expected, const JsonNode& node,
                                          std::size_t size);

template <class C, class Finish>
ConfigResult<C> parseElements(const ConfigPath&, const JsonList&, int, const Finish& finish) {
    return ConfigResult<C>::Right(finish());
}

template <class C, class Finish, class A, class... Rest>
ConfigResult<C> parseElements(const ConfigPath& path, const JsonList& list, int index, const Finish& finish,
                              const ConfigParser<A>& parser, const Rest&... rest) {
    auto element = parser(path.indexed(index), list[index]);
    if (element.isLeft()) return ConfigResult<C>::Left(element.unsafeGetLeft());
    const auto withElement = [&](auto&&... later) { return finish(takeRight(element), std::move(later)...); };
    return parseElements<C>(path, list, index + 1, withElement, rest...);
}

template <class F, class... As>
ConfigParser<HeldResult<F, As...>> tupleParser(F mapper, ConfigParser<As>... parsers) {
    using C = HeldResult<F, As...>;
    return [mapper, parsers...](const ConfigPath& path, const JsonNode& node) {
        const auto error = tupleShapeError(path, typeid(JsonTuple<As...>), node, sizeof...(As));
        return error ? ConfigResult<C>::Left(error.get())
                     : parseElements<C>(path, *node.asList(), 0, mapper, parsers...);
    };
}

} // namespace detail

template <class A, class From>
template <class A2, class F>
auto ConfigParser<A, From>::tpl(ConfigParser<A2> second, F mapper) const {
    return detail::tupleParser(std::move(mapper), *this, second);
}

template <class A, class From>
template <class A2, class A3, class F>
auto ConfigParser<A, From>::tpl(ConfigParser<A2> second, ConfigParser<A3> third, F mapper) const {
    return detail::tupleParser(std::move(mapper), *this, second, third);
}

} // namespace qel::lib
