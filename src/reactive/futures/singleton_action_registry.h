#pragma once

#include <map>

#include "reactive/futures/future.h"

namespace vrk {

/// Keeps one action for each pending future: only the one registered last runs. Copies share their actions, and the
/// actions outlive the registry.
template <class A>
class SingletonActionRegistry {
public:
    using Action = std::function<void(const A&)>;

    /// Runs `action` now if the future has its value.
    void singletonAction(const std::shared_ptr<IHeapFuture<A>>& future, Action action) const {
        if (const Option<A> value = future->value()) return action(value.get());

        std::erase_if(*callbacks_, [](const auto& entry) { return entry.second.expired(); });
        std::weak_ptr<Action>& registered = (*callbacks_)[future];
        if (const auto current = registered.lock()) {
            *current = std::move(action);
            return;
        }
        // The future's listener owns the action, so that both go when it completes or never can.
        const auto slot = std::make_shared<Action>(std::move(action));
        registered = slot;
        future->onComplete([slot](const A& value) { (*slot)(value); });
    }

private:
    using Callbacks = std::map<std::weak_ptr<IHeapFuture<A>>, std::weak_ptr<Action>, std::owner_less<>>;

    std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
};

} // namespace vrk
