/*
 * An event goes from `dispatch` through `callSubscribers` to the handlers of live entries, and
 * events that handlers submit meanwhile are queued and delivered afterwards, one by one. While
 * `dispatching_` is set, unsubscribing only marks an entry and subscribing appends a waiting one;
 * `afterIteration` settles the table later. With a connector, the first subscriber connects the
 * stream to its source, and an emptied table disconnects it. Nothing here locks, so calls on one
 * stream must not overlap across threads.
 */
#include "reactive/streams/stream_core.h"

#include "reactive/log/log.h"

namespace vrk::streams {

/// Keeps a stream alive through a dispatch, without the atomic operations of a shared pointer.
class StreamCore::Pin {
public:
    explicit Pin(StreamCore& stream) : stream_(stream) { ++stream_.pins_; }
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;
    ~Pin() {
        if (--stream_.pins_ == 0 && stream_.orphaned_) [[unlikely]]
            delete &stream_;
    }

private:
    StreamCore& stream_;
};

std::string Subscriber::subscribedFrom() const { return format("Subscribed from {0}.", caller_); }

[[gnu::cold]] void Subscriber::reportDropped() const {
    Log::d().error("Active subscription was garbage collected! You should always properly track your subscriptions. " +
                   subscribedFrom());
}

std::shared_ptr<StreamCore> StreamCore::own(StreamCore* stream) {
    // The deleter runs when the last owner leaves. In mid-dispatch it only sets the flag, and the
    // `Pin` that brings the count back to zero deletes the stream.
    return {stream, [](StreamCore* unowned) {
                unowned->orphaned_ = true;
                if (unowned->pins_ == 0) delete unowned;
            }};
}

StreamCore::StreamCore() = default;

StreamCore::~StreamCore() {
    try {
        tryUnsubscribe();
    } catch (...) {
        // An exception that left a destructor would terminate the program.
        Log::d().error(std::current_exception());
    }
}

SubscriptionPtr StreamCore::subscribe(IDisposableTracker& tracker, Subscriber* subscriber, SubscriptionPtr* slot,
                                      Greeting greeting, const CallerData& caller) {
    // Both are held to the end: the handler may run in this call, and drop every other reference.
    const std::shared_ptr<Subscriber> entry(subscriber);
    const auto self = shared_from_this();

    // The subscription owns the stream but only observes the entry: holding it keeps the stream
    // alive, while the handler's life depends on the table.
    const auto end = [self, weakEntry = std::weak_ptr(entry)] {
        const auto stream = self;
        if (const auto found = weakEntry.lock()) stream->unsubscribe(*found);
    };
    const SubscriptionPtr subscription = constant_ ? Subscription::empty() : Subscription::a(end);
    if (slot) *slot = subscription;

    if (!constant_) {
        tracker.track(subscription, caller);
        entry->subscription_ = subscription;
        entry->caller_ = caller;
        table_.push_back(entry);
        // An entry added in mid-dispatch misses the running event and turns live in
        // `afterIteration`, in time for the queued ones.
        if (dispatching_) {
            entry->state_ = Subscriber::State::Waiting;
            ++waiting_;
            tableIsStale_ = true;
        }
        trySubscribe();
    }
    if (greeting == Greeting::Yes) greet(*entry);
    return subscription;
}

// With five entries, one of them waiting and one ended, the answer is 3.
int StreamCore::subscribers() const { return static_cast<int>(table_.size()) - waiting_ - ended_; }

void StreamCore::connectLazily(Connector* connector) { connector_.reset(connector); }

void StreamCore::stayConnected(SubscriptionPtr source) {
    source_ = std::move(source);
    connection_ = Connection::Made;
}

std::string StreamCore::text() const { return "Observable"; }

[[gnu::always_inline]] inline void StreamCore::callSubscribers(const void* event) {
    // Entries added meanwhile are waiting, so the count at the start is enough.
    for (std::size_t index = 0, count = table_.size(); index < count; ++index) {
        // This refers to the heap object, not the table's slot, so it stays valid when a handler
        // subscribes and `table_` reallocates.
        Subscriber& subscriber = *table_[index];
        if (subscriber.state_ != Subscriber::State::Live) [[unlikely]]
            continue;
        if (subscriber.subscription_.expired()) [[unlikely]] {
            tableIsStale_ = true;
            subscriber.reportDropped();
            continue;
        }
        try {
            subscriber.onEvent(event);
        } catch (...) {
            reportFailure(subscriber);
        }
    }
}

void StreamCore::dispatch(const void* event) {
    const Pin pin(*this);
    dispatching_ = true;
    try {
        callSubscribers(event);
    } catch (...) {
        // After a throw, too, the flag must be cleared and the queue emptied, or later submits
        // would only pile up behind a dispatch that is over.
        afterIteration();
        drainQueue();
        throw;
    }
    dispatching_ = false;
    if (tableIsStale_) [[unlikely]]
        afterIteration();
    if (queued_ > 0) [[unlikely]]
        drainQueue();
}

void StreamCore::deliver(const void* event) {
    dispatching_ = true;
    try {
        callSubscribers(event);
    } catch (...) {
        afterIteration();
        throw;
    }
    afterIteration();
}

[[gnu::cold]] void StreamCore::reportFailure(Subscriber& subscriber) {
    Log::d().error("Exception on event, unsubscribing! " + subscriber.subscribedFrom(), std::current_exception());
    unsubscribe(subscriber);
}

[[gnu::noinline]] void StreamCore::drainQueue() {
    while (queued_ > 0) {
        // Counted down before the call, so that a delivery that throws is not counted as still
        // queued.
        --queued_;
        deliverQueued();
    }
}

void StreamCore::unsubscribe(Subscriber& subscriber) {
    if (subscriber.state_ == Subscriber::State::Ended) return;
    if (subscriber.state_ == Subscriber::State::Waiting) --waiting_;
    subscriber.state_ = Subscriber::State::Ended;
    ++ended_;
    tableIsStale_ = true;
    if (!dispatching_) afterIteration();
}

[[gnu::noinline]] void StreamCore::afterIteration() {
    dispatching_ = false;
    if (!std::exchange(tableIsStale_, false)) return;
    for (const auto& subscriber : table_) {
        if (subscriber->state_ == Subscriber::State::Waiting) subscriber->state_ = Subscriber::State::Live;
    }
    waiting_ = 0;
    removeEnded();
}

void StreamCore::removeEnded() {
    // Released last, with the table in order again: a handler's captures may end further subscriptions.
    std::vector<std::shared_ptr<Subscriber>> removed;
    for (std::size_t index = 0; index < table_.size();) {
        const Subscriber& subscriber = *table_[index];
        if (subscriber.state_ != Subscriber::State::Ended && !subscriber.subscription_.expired()) {
            ++index;
            continue;
        }
        // The last entry fills the gap, which avoids shifting the rest but does not keep the order
        // of subscribing. If b has ended in a, b, c, d, the table becomes a, d, c; `index` stays
        // put so that d is examined next.
        table_[index].swap(table_.back());
        removed.push_back(std::move(table_.back()));
        table_.pop_back();
    }
    ended_ = 0;

    for (const auto& subscriber : removed) {
        // An entry not yet `Ended` got here because its subscription expired without an
        // unsubscribe, hence the report.
        if (std::exchange(subscriber->state_, Subscriber::State::Ended) != Subscriber::State::Ended) {
            subscriber->reportDropped();
        }
    }
    if (connector_ && table_.empty()) tryUnsubscribe();
}

void StreamCore::trySubscribe() {
    if (!connector_ || connection_ != Connection::None) return;
    // `UnderWay` stops a subscriber added during `connect` from connecting a second time, and
    // makes `tryUnsubscribe` do nothing until `source_` is set.
    connection_ = Connection::UnderWay;
    try {
        stayConnected(connector_->connect(shared_from_this()));
    } catch (...) {
        connection_ = Connection::None;
        throw;
    }
    // The source may have emitted in that call, and the only subscriber have left.
    if (table_.empty()) tryUnsubscribe();
}

void StreamCore::tryUnsubscribe() {
    if (connection_ != Connection::Made) return;
    // State and `source_` are cleared before the call, so a re-entrant call finds no connection
    // left to end.
    connection_ = Connection::None;
    if (const auto source = std::exchange(source_, nullptr)) source->unsubscribe();
}

} // namespace vrk::streams
