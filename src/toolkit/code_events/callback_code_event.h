#pragma once

#include "toolkit/code_events/code_event.h"
#include "toolkit/tweens/serialization/tween_callbacks.h"

namespace vrk {

/// A timeline element that fires code events when playback crosses it in the chosen directions.
class Callback_CodeEvent final : public SerializedTweenCallback {
public:
    InvokeOn _invokeOn = InvokeOn::Forward;
    CodeEvents _onEvent;
    QEL_FIELDS(_invokeOn, _onEvent)

    /// "Code Event @ Forward".
    std::string ToString() const override { return format("Code Event @ {0}", _invokeOn); }

private:
    std::shared_ptr<TweenCallback> createCallback() override;
};

} // namespace vrk
