/*
 * Holds two camera helpers. One collects render callbacks from the renderers below its node into
 * flags, which `update` shifts and compares to find changes of visibility. The other publishes
 * each firing instance through one subject shared by the whole process.
 */
#include "toolkit/movers/camera_helpers.h"

#include "core/pools/list_pool.h"
#include "platform/engine/render/components/renderer.h"
#include "reactive/log/log.h"
#include "toolkit/components/forwarders.h"

namespace vrk {
namespace {

Subject<Handle<MoveCameraOffsetOverTime>>& eventSubject() {
    static auto& subject = *new Subject<Handle<MoveCameraOffsetOverTime>>;
    return subject;
}

} // namespace

void EventInOutOfCameraView::start() {
    auto& pool = ListPool<Handle<Renderer>>::Instance();
    auto renderers = pool.Borrow();
    ComponentQuery{ComponentQuery::isA<Renderer>, ComponentQuery::Scope::Children, true}.appendAll(node(), renderers);
    for (const auto& renderer : renderers) {
        // The tracker is disposed in `onDestroy`, which ends these callbacks before `this` becomes
        // invalid.
        renderer->node().ensureComponent<OnWillRenderObjectForwarder>()->onEvent().subscribe(
            tracker, [this](const Handle<Camera>& by) { onWillRenderObject(by); });
    }
    // Read before the list is moved back to the pool.
    const bool none = renderers.empty();
    pool.Release(std::move(renderers));
    if (none) {
        Log::d().error(format("Can't find any renderers on {0} for {1}!", ToString(), "EventInOutOfCameraView"));
        destroy(this);
    }
}

void EventInOutOfCameraView::onWillRenderObject(Handle<Camera> by) {
    if (by == camera) seenThisFrame = true;
}

void EventInOutOfCameraView::update() {
    if (!camera) camera = Camera::main();
    // Compares two completed frames. If the first render comes after update 1, update 2 only
    // shifts it into `seenLastFrame`, and update 3 finds false then true and fires `inCameraView`.
    if (seenInSecondToLastFrame && !seenLastFrame) {
        CodeEventExts::invoke(outOfCameraView);
    } else if (!seenInSecondToLastFrame && seenLastFrame) {
        CodeEventExts::invoke(inCameraView);
    }
    // Oldest first; in another order a flag would be overwritten before it is passed on.
    seenInSecondToLastFrame = seenLastFrame;
    seenLastFrame = seenThisFrame;
    seenThisFrame = false;
}

Observable<Handle<MoveCameraOffsetOverTime>> MoveCameraOffsetOverTime::onEvent_() { return eventSubject(); }

void MoveCameraOffsetOverTime::onEvent() { eventSubject().push(this); }

} // namespace vrk
