/*
 * Ties streams to things that live until the next event: pooled views for the elements of a list,
 * or a running routine. Each event first ends what the previous one began and then builds anew.
 * The state sits in a shared pointer held by both the event handler and the cleanup, and the
 * cleanup also runs when the tracker is disposed.
 */
#pragma once

#include "reactive/streams/observable.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace vrk::KestrumBind {

// A borrowed view together with what `setup` returned for it; the two are let go together.
template <class A>
struct BindEnumerableEntry {
    A instance;
    DisposablePtr subscription;

    QEL_RECORD(BindEnumerableEntry, instance, subscription)
};

template <class View>
using Entries = std::vector<BindEnumerableEntry<Handle<View>>>;
// `type_identity_t` keeps this parameter out of template deduction, so a lambda or `{}` converts
// to the function while `View` is deduced from other arguments.
template <class View>
using AfterUpdate = std::type_identity_t<std::function<void(const Entries<View>&)>>;

/// Shows one pooled view for each element of the latest list. `setup(view, element)` gives what is disposed when the
/// view goes back.
template <class View, class List, class Setup>
void bindEnumerable(const SceneNodePoolPtr<Handle<View>>& pool, const Observable<List>& rx, IDisposableTracker& tracker,
                    Setup setup, bool orderMatters = true, AfterUpdate<View> afterUpdate = {}) {
    const auto current = std::make_shared<Entries<View>>();
    const auto cleanup = [pool, current] {
        // The list is emptied before anything is released, so a repeated cleanup finds nothing and
        // no view goes back twice.
        for (const auto& [view, subscription] : std::exchange(*current, {})) {
            // A view may have been destroyed meanwhile and then stays out of the pool, but its
            // subscription still needs disposing.
            if (view) pool->release(view);
            if (subscription) subscription->Dispose();
        }
    };
    rx.subscribe(tracker, [=](const List& list) {
        // Old views go back before new ones are borrowed, so the pool can hand them out again.
        // Unchanged elements are set up again too.
        cleanup();
        for (const auto& element : list) {
            const Handle<View> view = pool->borrow();
            // Runs before the `push_back`, so the size is this element's index: 0 for the first.
            if (orderMatters) view->transform().setSiblingIndex(static_cast<int>(current->size()));
            current->push_back({view, setup(view, element)});
        }
        if (afterUpdate) afterUpdate(*current);
    });
    tracker.track(cleanup);
}

/// The views are copies of `original`, beside it; it is hidden.
template <class View, class List, class Setup>
SceneNodePoolPtr<Handle<View>> bindEnumerable(std::string sceneNodePoolName, Handle<View> original,
                                              const Observable<List>& rx, IDisposableTracker& tracker, Setup setup,
                                              AfterUpdate<View> afterUpdate = {}) {
    using Pool = SceneNodePool<Handle<View>>;
    original->node().setActive(false);
    const auto create = [original] { return ComponentExts::clone(original, {.parent = original->node().parent()}); };
    const auto pool = Pool::a(Pool::Init::noReparenting(std::move(sceneNodePoolName), create, {}, {}, false));
    bindEnumerable(pool, rx, tracker, std::move(setup), true, std::move(afterUpdate));
    return pool;
}

/// `start(event)` gives a routine, which runs until the next event or the end of the subscription.
template <class A, class Start>
SubscriptionPtr bind(const Observable<A>& observable, IDisposableTracker& tracker, Start start) {
    const auto last = std::make_shared<FrameRoutinePtr>();
    const auto stopLast = [last] {
        if (*last) (*last)->stop();
    };
    const auto restart = [=](const A& event) {
        // Stops the old routine before `start` is called, so two never overlap.
        stopLast();
        *last = start(event);
    };
    // The inner subscription goes to a tracker that does nothing, because the combined one is
    // tracked below. Ending that one also stops the routine still running.
    const SubscriptionPtr subscription =
        ISubscriptionExts::andThen(observable.subscribe(NoOpDisposableTracker::instance(), restart), stopLast);
    tracker.track(subscription);
    return subscription;
}

} // namespace vrk::KestrumBind
