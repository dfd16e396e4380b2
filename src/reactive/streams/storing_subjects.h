/*
 * Pushed events are kept in a vector and replayed to a new subscriber by `greet`. The two subjects
 * share this store but differ in when `push` fills it and in whether a greeting empties it.
 * Changes to the store raise a version number, by which a running replay notices them.
 */
#pragma once

#include "reactive/streams/subject.h"

namespace vrk {
namespace streams {

template <class A>
class StoringStream : public SubjectStream<A> {
public:
    void clear() {
        events_.clear();
        ++version_;
    }

protected:
    void store(A event) {
        events_.push_back(std::move(event));
        ++version_;
    }

    void greet(Subscriber& subscriber) override {
        const auto version = version_;
        for (std::size_t index = 0; index < events_.size(); ++index) {
            // Copied because the handler may push, and growth of the vector would invalidate a
            // reference into it.
            const A event = events_[index];
            subscriber.onEvent(&event);
            if (version != version_) {
                fail<InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
            }
        }
    }

private:
    std::vector<A> events_;
    std::uint64_t version_ = 0;
};

} // namespace streams

/// Keeps every event and hands them all, oldest first, to each new subscriber.
template <class A>
class ReplaySubject : public ISubject<A> {
public:
    ReplaySubject() : ISubject<A>(new Stream) {}

    void clear() const { static_cast<Stream&>(this->stream()).clear(); }

private:
    struct Stream final : streams::StoringStream<A> {
        void push(A event) override {
            // Handlers run by `submit` may drop the last other owner, and `store` still needs the
            // stream afterwards.
            const auto self = this->shared_from_this();
            this->submit(event);
            this->store(std::move(event));
        }
    };
};

/// Keeps the events pushed while nobody listens, and hands them to the next subscriber only.
template <class A>
class CacheSubject : public ISubject<A> {
public:
    CacheSubject() : ISubject<A>(new Stream) {}

private:
    struct Stream final : streams::StoringStream<A> {
        void push(A event) override {
            if (this->subscribers() == 0) return this->store(std::move(event));
            this->submit(std::move(event));
        }

        void greet(streams::Subscriber& subscriber) override {
            streams::StoringStream<A>::greet(subscriber);
            // Not reached if a handler throws, so the events then stay stored. After 1 and 2 are
            // pushed unheard, the first greeted subscriber gets both, the second neither.
            this->clear();
        }
    };
};

} // namespace vrk
