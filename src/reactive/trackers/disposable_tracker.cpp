/*
 * Ends tracked disposables in the order they were added, on request through `Dispose` or when the
 * tracker is destroyed. Both paths advance the same cursor, `next`, in a state that a running pass
 * co-owns, so a destructor reached from inside a pass carries on where that pass stands. The other
 * two trackers are process-wide instances whose `Dispose` does nothing.
 */
#include "reactive/trackers/disposable_tracker.h"

#include "reactive/log/loggers.h"
#include "reactive/threads/on_main_thread.h"

namespace vrk {
namespace {

void logLifecycle(std::string_view text, const CallerData& creator) {
    if (!OnMainThread::isMainThreadIgnoreUnknown() || !Log::d().isDebug()) return;
    ScopedLogExts::withScope(Log::d(), "DisposableTracker").debug(format(text, creator));
}

} // namespace

struct DisposableTracker::State {
    std::vector<TrackedDisposable> list;
    /// The next entry of the running pass.
    std::size_t next = 0;
    bool disposing = false;

    void disposeNext() {
        // The pointer is copied because the disposable may track something and so reallocate
        // `list`. `next` advances before the call, so a destructor that runs inside it continues
        // with the following entry instead of disposing this one twice.
        const DisposablePtr disposable = list[next++].disposable;
        if (!disposable) fail<NullReferenceException>("Tracked nothing at {0}", list[next - 1].caller);
        disposable->Dispose();
    }

    void disposeAll() {
        const std::size_t count = list.size();
        while (next < list.size()) {
            disposeNext();
            if (list.size() != count) {
                fail<InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
            }
        }
    }
};

DisposableTracker::DisposableTracker(CallerData creator) : creator_(creator), state_(std::make_shared<State>()) {
    logLifecycle("Creating tracker at {0}", creator_);
}

DisposableTracker::~DisposableTracker() {
    // Also finishes a pass that is under way: no handler of the owner may outlive it.
    state_->disposing = true;
    while (state_->next < state_->list.size()) {
        try {
            state_->disposeNext();
        } catch (...) {
            Log::d().error(std::current_exception());
        }
    }
}

void DisposableTracker::track(DisposablePtr disposable, CallerData caller) {
    state_->list.push_back({std::move(disposable), caller});
}

std::span<const TrackedDisposable> DisposableTracker::trackedDisposables() const { return state_->list; }

void DisposableTracker::Dispose() {
    if (state_->disposing) return;
    // A disposable may destroy this tracker, so once the pass has started only this local is used,
    // not a member.
    const auto state = state_;
    logLifecycle("Disposing tracker at {0}", creator_);

    const auto endPass = [&] {
        state->disposing = false;
        state->next = 0;
    };
    state->disposing = true;
    try {
        state->disposeAll();
    } catch (...) {
        endPass();
        throw;
    }
    // The entries are released at the closing brace, after `endPass`, so a destructor that tracks
    // something here adds it to the new, empty list.
    const auto disposed = std::exchange(state->list, {});
    endPass();
}

IDisposableTracker& NoOpDisposableTracker::instance() {
    // Never destroyed, so it stays usable while other statics are torn down.
    static auto& tracker = *new NoOpDisposableTracker;
    return tracker;
}

IDisposableTracker& NeverDisposeDisposableTracker::instance() {
    static auto& tracker = *new NeverDisposeDisposableTracker;
    return tracker;
}

void NeverDisposeDisposableTracker::track(DisposablePtr disposable, CallerData caller) {
    list_.push_back({std::move(disposable), caller});
}

} // namespace vrk
