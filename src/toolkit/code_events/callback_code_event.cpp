#include "toolkit/code_events/callback_code_event.h"

#include "toolkit/tweens/tween.h"

namespace vrk {

std::shared_ptr<TweenCallback> Callback_CodeEvent::createCallback() {
    return Tween<>::callback([self = Handle<Callback_CodeEvent>(this)](TweenCallback::Event event) {
        // The timeline may outlive the component.
        if (const auto* callback = self.get(); callback && shouldInvoke(callback->_invokeOn, event))
            CodeEventExts::invoke(callback->_onEvent);
    });
}

} // namespace vrk
