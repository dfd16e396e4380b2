#pragma once

#include "reactive/trackers/disposable_tracker.h"

// The machinery behind `Observable`, apart from the event's type so that it is compiled once.
namespace vrk::streams {

/// One entry of a stream's table: a handler, and what is known of its subscription.
class Subscriber {
public:
    virtual ~Subscriber() = default;
    virtual void onEvent(const void* event) = 0;

private:
    friend class StreamCore;
    enum class State : std::uint8_t { Live, Waiting, Ended };

    std::string subscribedFrom() const;
    void reportDropped() const;

    State state_ = State::Live;
    std::weak_ptr<ISubscription> subscription_;
    CallerData caller_;
};

class StreamCore;

/// Connects a derived stream to its source, anew each time it gains its first subscriber.
class Connector {
public:
    virtual ~Connector() = default;
    virtual SubscriptionPtr connect(const std::shared_ptr<StreamCore>& stream) = 0;
};

class StreamCore : public std::enable_shared_from_this<StreamCore> {
public:
    /// Whether a new subscriber is handed the current value or the stored events.
    enum class Greeting : bool { No, Yes };

    /// Takes a stream made with `new`. One that loses its last owner in mid-dispatch lives until the dispatch ends.
    static std::shared_ptr<StreamCore> own(StreamCore* stream);

    StreamCore();
    StreamCore(const StreamCore&) = delete;
    StreamCore& operator=(const StreamCore&) = delete;
    /// Ends the subscription to the source.
    virtual ~StreamCore();

    /// Takes a subscriber made with `new`. `slot`, if given, gets the subscription before any event can arrive.
    SubscriptionPtr subscribe(IDisposableTracker& tracker, Subscriber* subscriber, SubscriptionPtr* slot,
                              Greeting greeting, const CallerData& caller);
    int subscribers() const;

    /// Takes a connector made with `new`; the stream is then connected while it has subscribers.
    void connectLazily(Connector* connector);
    /// Keeps the subscription to a source for the stream's life.
    void stayConnected(SubscriptionPtr source);
    /// A constant stream greets each subscriber and keeps none.
    void makeConstant() { constant_ = true; }

    virtual std::string text() const;

protected:
    bool isDispatching() const { return dispatching_; }
    /// Delivers the event, then those that were queued meanwhile. May destroy the stream.
    void dispatch(const void* event);
    /// Delivers one event and brings the table up to date.
    void deliver(const void* event);
    void noteQueued() { ++queued_; }

    /// Takes the oldest queued event out of the queue and calls `deliver` with it.
    virtual void deliverQueued() = 0;
    virtual void greet(Subscriber&) {}

private:
    class Pin;
    enum class Connection : std::uint8_t { None, UnderWay, Made };

    void callSubscribers(const void* event);
    void reportFailure(Subscriber& subscriber);
    void drainQueue();
    void unsubscribe(Subscriber& subscriber);
    void afterIteration();
    void removeEnded();
    void trySubscribe();
    void tryUnsubscribe();

    /// Entries neither move nor leave during a dispatch, which is what keeps a running handler alive.
    std::vector<std::shared_ptr<Subscriber>> table_;
    int waiting_ = 0;
    int ended_ = 0;
    int queued_ = 0;
    int pins_ = 0;
    bool dispatching_ = false;
    bool tableIsStale_ = false;
    bool orphaned_ = false;
    bool constant_ = false;
    Connection connection_ = Connection::None;
    std::unique_ptr<Connector> connector_;
    SubscriptionPtr source_;
};

template <class A>
class Stream : public StreamCore {
public:
    /// An event submitted by one of the stream's own handlers waits for the running dispatch.
    void submit(A event) {
        if (!isDispatching()) return dispatch(&event);
        pendingSubmits_.push_back(std::move(event));
        noteQueued();
    }

private:
    void deliverQueued() final {
        const A event = std::move(pendingSubmits_[nextPending_]);
        if (++nextPending_ == pendingSubmits_.size()) {
            pendingSubmits_.clear();
            nextPending_ = 0;
        }
        deliver(&event);
    }

    std::vector<A> pendingSubmits_;
    std::size_t nextPending_ = 0;
};

/// The place under which a stream operator subscribes to its source, as error reports name it.
constexpr CallerData operatorSite(const char* name, int line) {
    return {name, "Assets/Vendor/VRKLib/core/Reactive/ObservableOps", line};
}

} // namespace vrk::streams
