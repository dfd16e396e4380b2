#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/code_events/kestrum_event.h"
#include "toolkit/tweens/serialization/serialized_timeline.h"

namespace vrk {

/// A timeline element that acts when playback crosses its time; it also serves as a start or end callback of a
/// `FunTweenManager`.
class SerializedTweenCallback : public SerializedTweenTimelineElement {
public:
    enum class InvokeOn : std::uint8_t { Both = 0, Forward = 1, Backward = 2 };
    QEL_NESTED_ENUM_NAMES(InvokeOn, Both, Forward, Backward)

    /// Made once and kept until invalidated.
    const std::shared_ptr<TweenCallback>& callback();
    float duration() override { return 0; }
    std::vector<TweenTimelineElementPtr> elements() override { return {callback()}; }
    void invalidate() override { _callback = nullptr; }

    /// Throws "Unknown value for InvokeOn: {1}" for a value outside the enumeration.
    static bool shouldInvoke(InvokeOn on, TweenCallback::Event evt);

protected:
    /// The action must not hold the component itself: it may run after the component is gone.
    virtual std::shared_ptr<TweenCallback> createCallback() = 0;

private:
    std::shared_ptr<TweenCallback> _callback;
};

/// Invokes its engine event list when playback crosses it in the chosen directions.
class Callback_KestrumEvent final : public SerializedTweenCallback {
public:
    InvokeOn _invokeOn = InvokeOn::Both;
    /// The calls that a file binds: `_onEvent: [[Door, activate]]`.
    KestrumEvent _onEvent;
    QEL_FIELDS(_invokeOn, _onEvent)

    /// "Kestrum Event @ Both".
    std::string ToString() const override { return format("Kestrum Event @ {0}", _invokeOn); }

private:
    std::shared_ptr<TweenCallback> createCallback() override;
};

} // namespace vrk
