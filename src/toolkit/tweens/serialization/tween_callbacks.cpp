/*
 * Makes and keeps the runtime callback of a described callback element, and filters its calls by
 * playback direction. `callback` builds through the virtual `createCallback` on first use.
 */
#include "toolkit/tweens/serialization/tween_callbacks.h"

#include "toolkit/tweens/tween.h"

namespace vrk {
namespace {

[[noreturn, gnu::cold]] void failUnknownInvokeOn(SerializedTweenCallback::InvokeOn on) {
    fail("Unknown value for {0}: {1}", "InvokeOn", static_cast<int>(on));
}

} // namespace

const std::shared_ptr<TweenCallback>& SerializedTweenCallback::callback() {
    if (!_callback) _callback = createCallback();
    return _callback;
}

bool SerializedTweenCallback::shouldInvoke(InvokeOn on, TweenCallback::Event evt) {
    switch (on) {
        case InvokeOn::Both: return true;
        case InvokeOn::Forward: return evt.playingForwards;
        case InvokeOn::Backward: return !evt.playingForwards;
    }
    failUnknownInvokeOn(on);
}

std::shared_ptr<TweenCallback> Callback_KestrumEvent::createCallback() {
    // The action looks up the component and reads `_invokeOn` and `_onEvent` when it runs, so
    // edits to them take effect without `invalidate`.
    return Tween<>::callback([self = Handle<Callback_KestrumEvent>(this)](TweenCallback::Event event) {
        // A timeline may outlive the component; then there is nothing left to call.
        if (const auto* callback = self.get(); callback && shouldInvoke(callback->_invokeOn, event)) {
            callback->_onEvent.invoke();
        }
    });
}

} // namespace vrk
