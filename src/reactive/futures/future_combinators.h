#pragma once

#include "reactive/futures/future.h"

/// Joining several futures into one. Each takes any collection of futures; inputs that have their value already count
/// in the collection's order.
namespace vrk::Futures {

template <class Inputs>
using ValueOf = typename Held<decltype(*std::declval<const Inputs&>().begin())>::Value;

/// All the values, in the order of the inputs; at once when there are no inputs.
template <class Inputs, class A = ValueOf<Inputs>>
Future<std::vector<A>> sequence(const Inputs& inputs) {
    struct Gathered {
        std::vector<A> results;
        std::size_t missing;
    };
    std::vector<Future<A>> futures;
    for (const auto& future : inputs) futures.push_back(future);
    const auto gathered = std::make_shared<Gathered>(Gathered{std::vector<A>(futures.size()), futures.size()});

    return Future<std::vector<A>>::async([&](const Promise<std::vector<A>>& promise) {
        if (futures.empty()) promise.complete({});
        for (std::size_t index = 0; index < futures.size(); ++index) {
            futures[index].onComplete([gathered, promise, index](const A& value) {
                gathered->results[index] = value;
                if (--gathered->missing == 0) promise.tryComplete(std::move(gathered->results));
            });
        }
    });
}

/// The value that arrives first; never, when there are no inputs.
template <class Inputs, class A = ValueOf<Inputs>>
Future<A> firstOf(const Inputs& inputs) {
    return Future<A>::async([&](const Promise<A>& promise) {
        for (const auto& future : inputs) future.onComplete([promise](const A& value) { promise.tryComplete(value); });
    });
}

/// The first present option that `predicate` makes of an arriving value, or an empty one once all have arrived.
template <class Inputs, class F, class A = ValueOf<Inputs>>
auto firstOfWhere(const Inputs& inputs, F predicate) {
    using Match = callbacks::Result<F, A>;
    std::vector<Future<A>> futures;
    for (const auto& future : inputs) futures.push_back(future);
    const auto missing = std::make_shared<std::size_t>(futures.size());

    return Future<Match>::async([&](const Promise<Match>& promise) {
        if (futures.empty()) promise.complete(None);
        for (const auto& future : futures) {
            future.onComplete([predicate, missing, promise](const A& value) mutable {
                --*missing;
                const Match match = predicate(value);
                if (match.isSome() || *missing == 0) promise.tryComplete(match);
            });
        }
    });
}

/// The first Right to arrive, or none once every input has given a Left.
template <class Inputs>
auto firstOfSuccessful(const Inputs& inputs) {
    return Futures::firstOfWhere(inputs, [](const ValueOf<Inputs>& either) { return either.rightValue(); });
}

/// The first Right to arrive, or what `collector` makes of a `std::vector` of all the Lefts, in the inputs' order.
template <class Inputs, class F = std::identity>
auto firstOfSuccessfulCollect(const Inputs& inputs, F collector = {}) {
    using Outcome = ValueOf<Inputs>;
    using Failures = std::vector<typename Outcome::LeftType>;
    using Success = typename Outcome::RightType;
    using Result = Either<HeldResult<F, Failures>, Success>;

    std::vector<Future<Outcome>> futures;
    for (const auto& future : inputs) futures.push_back(future);
    return Futures::firstOfSuccessful(futures).map([futures, collector](const Option<Success>& success) mutable {
        if (success) return Result::Right(success.get());
        Failures failures;
        for (const auto& future : futures) failures.push_back(future.value().get().leftOrThrow());
        return Result::Left(collector(std::move(failures)));
    });
}

} // namespace vrk::Futures
