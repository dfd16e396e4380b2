#include "reactive/futures/promise.h"

#include <algorithm>

namespace vrk::futures {

struct Listeners::Entry {
    Listener listener;
    std::shared_ptr<const void> key;
};

Listeners::Listeners() : entries_(std::make_shared<std::vector<Entry>>()) {}
Listeners::~Listeners() = default;

SubscriptionPtr Listeners::add(Listener listener, std::shared_ptr<const void> key, Same same) {
    if (entries_) {
        // Equal callbacks share one key, which lives while one of them is registered: a subscription holds it weakly,
        // since a callback may hold its own subscription.
        const auto twin = std::ranges::find_if(*entries_, [&](const Entry& e) { return same(e.key.get(), key.get()); });
        if (twin != entries_->end()) key = twin->key;
        entries_->push_back({std::move(listener), key});
    }

    return Subscription::a([weakEntries = std::weak_ptr(entries_), weakKey = std::weak_ptr(key)] {
        const auto entries = weakEntries.lock();
        const auto key = weakKey.lock();
        if (!entries || !key) return;
        const auto found = std::ranges::find(*entries, key, &Entry::key);
        if (found == entries->end()) return;
        // Released after the erasure: its captures may unsubscribe too.
        const Entry removed = std::move(*found);
        entries->erase(found);
    });
}

SubscriptionPtr Listeners::add(Listener listener) {
    return add(std::move(listener), std::make_shared<const char>(),
               [](const void* key, const void* other) { return key == other; });
}

void Listeners::notify(const void* value) {
    if (!entries_) return;
    const std::vector<Entry> entries = std::move(*entries_);
    entries_.reset();
    for (const Entry& entry : entries) entry.listener(value);
}

void Listeners::abandon() { entries_.reset(); }

} // namespace vrk::futures
