#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/system/debug.h"

namespace kestrum {

/// Names a listener for removal; 0 names none.
using ListenerId = uint64_t;

/// Listeners called in the order added. One added during `emit` waits for the next; one removed is not called.
/// An exception from a listener is logged and the others still run.
template <class... Args>
class Signal {
public:
    ListenerId add(std::function<void(Args...)> listener) {
        auto grown = listeners_ ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
        grown->push_back(std::make_shared<Listener>(Listener{++lastId_, std::move(listener)}));
        listeners_ = std::move(grown);
        return lastId_;
    }

    void remove(ListenerId id) {
        if (!listeners_) return;
        auto kept = std::make_shared<List>();
        for (const auto& listener : *listeners_) {
            if (listener->id == id) listener->id = 0;
            if (listener->id != 0) kept->push_back(listener);
        }
        listeners_ = std::move(kept);
    }

    void clear() {
        if (!listeners_) return;
        for (const auto& listener : *listeners_) listener->id = 0;
        listeners_ = nullptr;
    }

    bool empty() const { return !listeners_ || listeners_->empty(); }

    void emit(Args... args) const {
        const auto pinned = listeners_;
        if (!pinned) return;
        for (const auto& listener : *pinned) {
            if (listener->id != 0) Debug::guarded([&] { listener->call(args...); });
        }
    }

private:
    struct Listener {
        ListenerId id;
        std::function<void(Args...)> call;
    };
    using List = std::vector<std::shared_ptr<Listener>>;

    std::shared_ptr<const List> listeners_;
    ListenerId lastId_ = 0;
};

} // namespace kestrum
