/*
 * Ties disposables to the life of a node by passing each call on to an inner tracker that is built
 * on first use.
 */
#include "toolkit/components/dispose_tracker.h"

#include "reactive/log/log.h"
#include "toolkit/nodes/node_exts.h"

namespace vrk {

void SceneNodeDisposeTracker::track(DisposablePtr disposable, CallerData caller) {
    tracker().track(std::move(disposable), caller);
}

std::span<const TrackedDisposable> SceneNodeDisposeTracker::trackedDisposables() const {
    return tracker().trackedDisposables();
}

void SceneNodeDisposeTracker::Dispose() {
    // With nothing tracked yet there is no inner tracker, and none is built just to be emptied.
    if (tracker_) tracker_->Dispose();
}

DisposableTracker& SceneNodeDisposeTracker::tracker() const {
    if (!tracker_) {
        // Kept in a member, so the characters handed to the tracker outlive this call. The full
        // path is built only when debugging.
        creatorPath_ = Log::d().isDebug() ? TransformExts::debugPath(transform()) : name();
        tracker_ = std::make_unique<DisposableTracker>(CallerData{"SceneNodeDisposeTracker", creatorPath_.c_str(), -1});
    }
    return *tracker_;
}

IDisposableTracker& SceneNodeDisposeTrackerOps::asDisposableTracker(Handle<SceneNode> node) {
    return *node->ensureComponent<SceneNodeDisposeTracker>();
}

IDisposableTracker& SceneNodeDisposeTrackerOps::asOnDisableDisposableTracker(Handle<SceneNode> node) {
    return *node->ensureComponent<SceneNodeOnDisableDisposeTracker>();
}

} // namespace vrk
