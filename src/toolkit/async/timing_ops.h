#pragma once

#include <limits>

#include "reactive/streams/observable_ops.h"
#include "reactive/streams/observable_queue.h"
#include "toolkit/async/async.h"

/// The stream operators that follow the clocks or the frame.
namespace vrk::ObservableOps {

/// An event with the seconds on its time scale's clock at which it came.
template <class A>
using Stamped = Tpl<A, float>;

/// Emits each event after `delay`. Its timers outlive a disconnection.
template <class A>
Observable<A> delayed(const Observable<A>& source, Duration delay, const TimeContextPtr& timeContext = nullptr) {
    auto step = [delay, context = TimeContextExts::orDefault(timeContext)](const A& event, const Emit<A>& emit) {
        context->after(delay, [event, emit] { emit(event); });
    };
    return source.template derive<A>(streams::operatorSite("delayed", 633), std::move(step));
}

/// Emits an event once `timeout` has passed without a newer one. Its timer outlives a disconnection.
template <class A>
Observable<A> lastWithinTimeout(const Observable<A>& source, Duration timeout,
                                const TimeContextPtr& timeContext = nullptr) {
    auto step = [timeout, context = TimeContextExts::orDefault(timeContext),
                 lastTimer = std::make_shared<FrameRoutinePtr>()](const A& event, const Emit<A>& emit) {
        if (*lastTimer) (*lastTimer)->stop();
        *lastTimer = context->after(timeout, [event, emit] { emit(event); });
    };
    return source.template derive<A>(streams::operatorSite("lastWithinTimeout", 595), std::move(step));
}

/// Drops the events that come less than `duration` after the last one that passed.
template <class A>
Observable<A> onceEvery(const Observable<A>& source, Duration duration, const TimeContextPtr& timeContext = nullptr) {
    auto step = [duration, context = TimeContextExts::orDefault(timeContext),
                 lastEmit = Duration(std::numeric_limits<std::int32_t>::min())](const A& event,
                                                                                const Emit<A>& emit) mutable {
        const Duration now = context->passedSinceStartup();
        if (lastEmit + duration > now) return;
        lastEmit = now;
        emit(event);
    };
    return source.template derive<A>(streams::operatorSite("onceEvery", 568), std::move(step));
}

/// Emits in each late update the latest event since the one before, if any.
template <class A>
Observable<A> oncePerFrame(const Observable<A>& source) {
    return Observable<A>([source](const Emit<A>& emit) {
        const auto last = std::make_shared<Option<A>>();
        const auto remember = [last](const A& event) { *last = Option<A>(event); };
        const auto flush = [last, emit] {
            if (last->isSome()) emit(std::exchange(*last, None).get());
        };
        streams::Connections connections;
        connections.add(streams::follow(source, remember, "oncePerFrame", 282));
        connections.add(streams::follow(ASync::onLateUpdate(), flush, "oncePerFrame", 283));
        return connections.joined();
    });
}

/// Emits the events of the last `duration` whenever the queued ones span at least that. The queue outlives a
/// disconnection.
template <class A, class Queue, class C = typename Queue::Collection>
Observable<C> timeBuffer(const Observable<A>& source, Duration duration, std::shared_ptr<Queue> queue,
                         TimeScale timeScale = TimeScale::Realtime) {
    auto step = [span = duration.seconds(), queue, timeScale](const A& event, const Emit<C>& emit) {
        const float newest = TimeScaleExts::now(timeScale);
        queue->addLast(Stamped<A>{event, newest});
        if (newest < queue->first()._2 + span) return;
        while (queue->first()._2 + span < newest) queue->removeFirst();
        emit(queue->collection());
    };
    return source.template derive<C>(streams::operatorSite("timeBuffer", 505), std::move(step));
}

template <class A>
Observable<EventWindow<Stamped<A>>> timeBuffer(const Observable<A>& source, Duration duration,
                                               TimeScale timeScale = TimeScale::Realtime) {
    const auto queue = std::make_shared<ObservableReadOnlyLinkedListQueue<Stamped<A>>>();
    return ObservableOps::timeBuffer(source, duration, queue, timeScale);
}

/// Emits the last `count` events, at least 1, whenever they all came within `timeframe`.
template <class A>
Observable<EventWindow<Stamped<A>>> withinTimeframe(const Observable<A>& source, int count, Duration timeframe,
                                                    TimeScale timeScale = TimeScale::Realtime) {
    using Window = EventWindow<Stamped<A>>;
    if (count < 1) throw ArgumentOutOfRangeException("At least one event is needed.", "count", toText(count));
    const auto stamp = [timeScale](const A& event) { return Stamped<A>{event, TimeScaleExts::now(timeScale)}; };
    const auto fits = [count, timeframe](const Window& window) {
        return std::ssize(*window) == count && window->back()._2 - window->front()._2 <= timeframe.seconds();
    };
    return Observable<Window>([source, count, stamp, fits](const Emit<Window>& emit) {
        return streams::follow(ObservableOps::buffer(source.map(stamp), count).filter(fits), emit, "withinTimeframe",
                               623);
    });
}

} // namespace vrk::ObservableOps
