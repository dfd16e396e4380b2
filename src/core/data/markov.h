#pragma once

#include <memory>
#include <vector>

#include "core/exts/list_exts.h"
#include "core/functional/lazy.h"

namespace qel::lib {

template <class A>
struct MarkovState;

template <class A>
struct MarkovTransition {
    std::shared_ptr<MarkovState<A>> nextState;
    int weight = 0;

    static MarkovTransition a(std::shared_ptr<MarkovState<A>> nextState, int weight) {
        return {std::move(nextState), weight};
    }
};

/// A state of a Markov chain. A chain with a cycle keeps itself alive.
template <class A>
struct MarkovState {
    using Transitions = std::vector<MarkovTransition<A>>;

    A data;
    /// Lazy, so that it may lead to states that are made later.
    LazyValPtr<Transitions> transitions;

    static std::shared_ptr<MarkovState> a(A data, LazyValPtr<Transitions> transitions) {
        return std::make_shared<MarkovState>(MarkovState{std::move(data), std::move(transitions)});
    }

    /// One step by weight, drawn from the clock. Throws when there is no transition.
    std::shared_ptr<MarkovState> next() const {
        auto rng = Rng::now();
        const auto weight = [](const MarkovTransition<A>& transition) { return transition.weight; };
        return Extensions::IListExts::randomElementByWeight(transitions->strict(), weight, rng).get().nextState;
    }
};

} // namespace qel::lib
