#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/data/caller_data.h"
#include "core/lifetime/subscription.h"
#include "reactive/base.h"

namespace vrk {

struct TrackedDisposable {
    DisposablePtr disposable;
    CallerData caller;

    std::string asString() const { return caller.asString(); }
    QEL_RECORD(TrackedDisposable, disposable, caller)
};

/// Holds subscriptions and other disposables on behalf of an owner, and ends them all when the owner goes.
class IDisposableTracker : public IDisposable<> {
public:
    virtual void track(DisposablePtr disposable, CallerData caller = CallerData::here()) = 0;
    /// In the order of tracking; valid until the next change.
    virtual std::span<const TrackedDisposable> trackedDisposables() const = 0;

    int trackedCount() const { return static_cast<int>(trackedDisposables().size()); }

    /// Runs `action` once, when the tracker is disposed.
    template <std::invocable F>
    void track(F action, CallerData caller = CallerData::here()) {
        track(Subscription::a(std::move(action)), caller);
    }
};

/// Declare it as its owner's last member: it then dies first, so handlers registered with it may capture `this`.
class DisposableTracker final : public IDisposableTracker {
public:
    using IDisposableTracker::track;

    DisposableTracker(CallerData creator = CallerData::here());
    DisposableTracker(const DisposableTracker&) = delete;
    DisposableTracker& operator=(const DisposableTracker&) = delete;
    /// Disposes what is left. What that throws is logged.
    ~DisposableTracker() override;

    void track(DisposablePtr disposable, CallerData caller = CallerData::here()) override;
    std::span<const TrackedDisposable> trackedDisposables() const override;
    int count() const { return trackedCount(); }

    /// Disposes everything in the order of tracking, and can then be used again. A disposable that throws ends the
    /// pass and leaves the list as it was; one that tracks something here ends it with `InvalidOperationException`.
    void Dispose() override;

private:
    struct State;

    CallerData creator_;
    /// Shared with a running `Dispose`, as a disposable may destroy the tracker's owner.
    std::shared_ptr<State> state_;
};

/// Keeps nothing: the caller must hold what it is given, and end it.
class NoOpDisposableTracker final : public IDisposableTracker {
public:
    using IDisposableTracker::track;

    static IDisposableTracker& instance();

    void track(DisposablePtr, CallerData) override {}
    std::span<const TrackedDisposable> trackedDisposables() const override { return {}; }
    void Dispose() override {}
};

/// Keeps everything for the life of the process.
class NeverDisposeDisposableTracker final : public IDisposableTracker {
public:
    using IDisposableTracker::track;

    static IDisposableTracker& instance();

    void track(DisposablePtr disposable, CallerData caller) override;
    std::span<const TrackedDisposable> trackedDisposables() const override { return list_; }
    void Dispose() override {}

private:
    std::vector<TrackedDisposable> list_;
};

} // namespace vrk
