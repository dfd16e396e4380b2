#pragma once

#include "platform/engine/render/components/camera.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/code_events/code_event.h"

namespace vrk {

/// Fires when the renderers of its node's subtree come into a camera's view and when they leave it, two updates after
/// the frame of the render that showed the change. Without renderers it logs an error and removes itself.
class EventInOutOfCameraView final : public SceneComponent {
public:
    /// The main camera whenever it is not set or has gone.
    Handle<Camera> camera;
    CodeEvents outOfCameraView, inCameraView;
    QEL_FIELDS(camera, outOfCameraView, inCameraView)

    /// A renderer of the node is about to be drawn by `by`.
    void onWillRenderObject(Handle<Camera> by);

private:
    void start() override;
    void update() override;
    void onDestroy() override { tracker.Dispose(); }

    bool seenInSecondToLastFrame = false, seenLastFrame = false, seenThisFrame = false;
    DisposableTracker tracker;
};

/// Announces an offset and a duration for a camera controller, which subscribes to `onEvent_`.
class MoveCameraOffsetOverTime final : public CodeEvent {
public:
    Vector3 offset_;
    /// Seconds.
    float duration_ = 1.0f;
    QEL_FIELDS(storedAs(offset_, "_offset"), storedAs(duration_, "_duration"))

    Vector3 offset() const { return offset_; }
    float duration() const { return duration_; }

    /// Every instance that fires, for the life of the process.
    static Observable<Handle<MoveCameraOffsetOverTime>> onEvent_();
    void onEvent() override;
};

struct CameraOffsetData {
    Vector3 offset;
    float duration = 0;
    QEL_RECORD(CameraOffsetData, offset, duration)

    CameraOffsetData() = default;
    CameraOffsetData(Vector3 offset, float duration) : offset(offset), duration(duration) {}
};

} // namespace vrk
