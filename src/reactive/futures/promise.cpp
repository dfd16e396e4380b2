#include "reactive/futures/promise.h"

#include <algorithm>

namespace vrk::futures {

struct Listeners::Entry {
    std::uint64_t token;
    Listener listener;
};

Listeners::Listeners() : entries_(std::make_shared<std::vector<Entry>>()) {}
Listeners::~Listeners() = default;

SubscriptionPtr Listeners::add(Listener listener) {
    const std::uint64_t token = ++lastToken_;
    if (entries_) entries_->push_back({token, std::move(listener)});

    return Subscription::a([weakEntries = std::weak_ptr(entries_), token] {
        const auto entries = weakEntries.lock();
        if (!entries) return;
        const auto found = std::ranges::find(*entries, token, &Entry::token);
        if (found == entries->end()) return;
        // Released after the erasure: its captures may unsubscribe too.
        const Entry removed = std::move(*found);
        entries->erase(found);
    });
}

void Listeners::notify(const void* value) {
    if (!entries_) return;
    const std::vector<Entry> entries = std::move(*entries_);
    entries_.reset();
    for (const Entry& entry : entries) entry.listener(value);
}

void Listeners::abandon() { entries_.reset(); }

} // namespace vrk::futures
