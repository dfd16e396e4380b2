#pragma once

#include <deque>

#include "reactive/streams/observable.h"

namespace vrk {

/// The window of recent events behind a buffering operator, which emits its `collection`.
template <class A, class C>
class IObservableQueue {
public:
    using Element = A;
    using Collection = C;

    virtual ~IObservableQueue() = default;
    virtual void addLast(A element) = 0;
    virtual A first() const = 0;
    virtual A last() const = 0;
    virtual void removeFirst() = 0;
    virtual int count() const = 0;
    virtual C collection() const = 0;
};

/// A live view of the default queue, oldest first. Read it during the event.
template <class A>
using EventWindow = std::shared_ptr<const std::deque<A>>;

/// The default queue. Asking an empty one for an element throws `InvalidOperationException`.
template <class A>
class ObservableReadOnlyLinkedListQueue final : public IObservableQueue<A, EventWindow<A>> {
public:
    void addLast(A element) override { buffer_->push_back(std::move(element)); }
    A first() const override { return nonEmpty().front(); }
    A last() const override { return nonEmpty().back(); }
    void removeFirst() override { nonEmpty().pop_front(); }
    int count() const override { return static_cast<int>(buffer_->size()); }
    EventWindow<A> collection() const override { return buffer_; }

private:
    std::deque<A>& nonEmpty() const {
        if (buffer_->empty()) fail<InvalidOperationException>("The queue is empty.");
        return *buffer_;
    }

    std::shared_ptr<std::deque<A>> buffer_ = std::make_shared<std::deque<A>>();
};

/// A queue whose operations are the given functions.
template <class A, class C>
class ObservableLambdaQueue final : public IObservableQueue<A, C> {
public:
    struct Operations {
        std::function<void(A)> addLast;
        std::function<void()> removeFirst;
        std::function<int()> count;
        std::function<C()> collection;
        std::function<A()> first;
        std::function<A()> last;
    };

    explicit ObservableLambdaQueue(Operations operations) : operations_(std::move(operations)) {}

    void addLast(A element) override { operations_.addLast(std::move(element)); }
    A first() const override { return operations_.first(); }
    A last() const override { return operations_.last(); }
    void removeFirst() override { operations_.removeFirst(); }
    int count() const override { return operations_.count(); }
    C collection() const override { return operations_.collection(); }

private:
    Operations operations_;
};

namespace ObservableOps {

template <class A, class C>
std::shared_ptr<IObservableQueue<A, C>> createQueue(typename ObservableLambdaQueue<A, C>::Operations operations) {
    return std::make_shared<ObservableLambdaQueue<A, C>>(std::move(operations));
}

/// At each event, the last `size` events. The window outlives a disconnection.
template <class A, class Queue = ObservableReadOnlyLinkedListQueue<A>, class C = typename Queue::Collection>
Observable<C> buffer(const Observable<A>& source, int size, std::shared_ptr<Queue> queue = std::make_shared<Queue>()) {
    auto step = [size, queue](const A& event, const Emit<C>& emit) {
        queue->addLast(event);
        if (queue->count() > size) queue->removeFirst();
        emit(queue->collection());
    };
    return source.template derive<C>(streams::operatorSite("buffer", 477), std::move(step));
}

} // namespace ObservableOps
} // namespace vrk
