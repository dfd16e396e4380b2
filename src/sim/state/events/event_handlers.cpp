#include "sim/state/events/event_handlers.h"

#include <atomic>
#include <mutex>

namespace detrix {

struct EventHandler::Registration {
    int32_t eventId = 0;
    List list{};
    Callback callback;
    /// Cleared on removal: a round that is under way must not call into an owner that is gone.
    std::atomic<bool> active = true;
};

/// The handlers of one type of event. A change replaces the list, so that a round walks its own without the lock.
class EventHandler::Registry {
public:
    using Registrations = std::vector<std::shared_ptr<Registration>>;

    static Registry& of(int32_t eventId) {
        static auto* const registries = new Registry[eventTypeCount];
        return registries[checkIndex(eventId, eventTypeCount)];
    }

    std::shared_ptr<const Registrations> current() const {
        const std::lock_guard lock(mutex_);
        return registrations_;
    }

    /// Without the lock: most events of a match that nothing shows have no handler.
    bool isEmpty() const { return count_.load(std::memory_order_acquire) == 0; }

    void change(const std::function<void(Registrations&)>& edit) {
        // Outlives the lock, as a handler that dies with it may remove others.
        std::shared_ptr<const Registrations> previous;
        const std::lock_guard lock(mutex_);
        auto changed = std::make_shared<Registrations>(*registrations_);
        edit(*changed);
        count_.store(changed->size(), std::memory_order_release);
        previous = std::exchange(registrations_, std::move(changed));
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Registrations> registrations_ = std::make_shared<Registrations>();
    std::atomic<size_t> count_ = 0;
};

EventHandler::EventHandler(int32_t eventId, List list, Callback callback)
    : registration_(std::make_shared<Registration>(eventId, list, std::move(callback))) {
    Registry::of(eventId).change([&](Registry::Registrations& all) { all.push_back(registration_); });
}

EventHandler& EventHandler::operator=(EventHandler&& other) noexcept {
    if (this == &other) return *this;
    reset();
    registration_ = std::move(other.registration_);
    return *this;
}

void EventHandler::reset() {
    const std::shared_ptr<Registration> removed = std::move(registration_);
    if (!removed) return;
    removed->active = false;
    Registry::of(removed->eventId).change([&](Registry::Registrations& all) { std::erase(all, removed); });
}

void EventHandler::Raise(EventView event, IDeterministicGame& game) {
    const Registry& registry = Registry::of(event.Id);
    if (registry.isEmpty()) return;
    const auto registrations = registry.current();
    for (const List list : {List::Plain, List::FromGame}) {
        for (const std::shared_ptr<Registration>& registration : *registrations) {
            if (registration->list == list && registration->active) registration->callback(event.event, game);
        }
    }
}

} // namespace detrix
