#pragma once

#include "platform/engine/scene/node.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/base.h"

namespace vrk {

/// Ends what it tracks when its node is destroyed, even a node that was never active.
class SceneNodeDisposeTracker : public SceneComponent, public IDisposableTracker {
public:
    using IDisposableTracker::track;

    void track(DisposablePtr disposable, CallerData caller = CallerData::here()) override;
    std::span<const TrackedDisposable> trackedDisposables() const override;
    /// It stays usable.
    void Dispose() override;

private:
    void onDestroy() override { Dispose(); }
    void onDiscard() override { Dispose(); }
    DisposableTracker& tracker() const;

    mutable std::string creatorPath_;
    mutable std::unique_ptr<DisposableTracker> tracker_;
};

/// Also ends it each time it is disabled.
class SceneNodeOnDisableDisposeTracker final : public SceneNodeDisposeTracker {
    void onDisable() override { Dispose(); }
};

inline namespace SceneNodeDisposeTrackerOps {

/// The node's first tracker of either kind, added when it has none: `clicks.subscribe(asDisposableTracker(node()), f)`.
IDisposableTracker& asDisposableTracker(Handle<SceneNode> node);
IDisposableTracker& asOnDisableDisposableTracker(Handle<SceneNode> node);

} // namespace SceneNodeDisposeTrackerOps
} // namespace vrk
