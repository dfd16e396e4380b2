#pragma once

#include "reactive/streams/observable.h"

namespace vrk {

namespace streams {

template <class A>
class SubjectStream : public Stream<A> {
public:
    virtual void push(A event) { this->submit(std::move(event)); }
};

} // namespace streams

/// A stream that its holder may also push into: a subject of any kind.
template <class A>
class ISubject : public Observable<A> {
public:
    void push(A event) const { stream().push(std::move(event)); }

protected:
    explicit ISubject(streams::SubjectStream<A>* stream) : Observable<A>(stream) {}

    streams::SubjectStream<A>& stream() const { return static_cast<streams::SubjectStream<A>&>(*this->core_); }
};

/// Hands each pushed event to the subscribers of the moment. Keep it private and hand it out as an `Observable`.
template <class A>
class Subject : public ISubject<A> {
public:
    Subject() : ISubject<A>(new streams::SubjectStream<A>) {}

    void push(A event) const { this->stream().submit(std::move(event)); }
    void push() const requires std::is_same_v<A, Unit> { push(Unit()); }
};

} // namespace vrk
