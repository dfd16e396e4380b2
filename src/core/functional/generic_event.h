#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "core/functional/delegate.h"

namespace qel::lib {

/// A list of handlers that any thread may change while others raise it. A raise calls those it found at its start.
template <class... Args>
class GenericEvent {
public:
    using Handler = Delegate<void(Args...)>;

    GenericEvent() = default;
    GenericEvent(const GenericEvent& other) : handle_(other.handle_.load()) {}

    GenericEvent& operator=(const GenericEvent& other) {
        handle_ = other.handle_.load();
        return *this;
    }

    void subscribe(const Handler& value) {
        if (value) change([&](Handlers& handlers) { handlers.push_back(value); });
    }

    /// Takes out the latest handler equal to `value`.
    void unsubscribe(const Handler& value) {
        change([&](Handlers& handlers) {
            const auto found = std::find(handlers.rbegin(), handlers.rend(), value);
            if (found != handlers.rend()) handlers.erase(std::prev(found.base()));
        });
    }

    void Raise(Args... args) const {
        const auto handlers = handle_.load();
        if (!handlers) return;
        for (const auto& handler : *handlers) handler(args...);
    }

private:
    using Handlers = std::vector<Handler>;
    using Snapshot = std::shared_ptr<const Handlers>;

    template <class Edit>
    void change(Edit edit) {
        Snapshot current = handle_.load();
        Snapshot next;
        do {
            Handlers handlers = current ? *current : Handlers();
            edit(handlers);
            next = handlers.empty() ? nullptr : std::make_shared<const Handlers>(std::move(handlers));
        } while (!handle_.compare_exchange_weak(current, next));
    }

    std::atomic<Snapshot> handle_;
};

} // namespace qel::lib
