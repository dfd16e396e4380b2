#pragma once

#include <functional>
#include <memory>

#include "menus/base.h"
#include "online/progress/screen_event.h"
#include "progression/metagame/at_least_one.h"
#include "reactive/log/log.h"
#include "reactive/streams/subject.h"

namespace menus {

using ScreenEventPtr = std::shared_ptr<const ScreenEvent>;

/// The one way screens and popups report what the user did.
struct EventStream {
    /// True when the event was accepted and handled.
    std::function<bool(const ScreenEventPtr&)> push;
    /// Hands the event to the handler at once, past every gate, for events that must not be lost.
    std::function<void(const ScreenEventPtr&)> forcePush;
    /// As `push`, but past `blockEvents`: for the close of a popup, which lies over whatever holds the menu back (a
    /// guided step, a wheel's prize) as the back key's close does. Empty in a stream that has no block of its own to
    /// pass, where `push` serves.
    std::function<bool(const ScreenEventPtr&)> pushPastBlock;
    /// While activated, `push` refuses every event.
    AtLeastOne blockEvents;
    /// The events that `push` refused while blocked, so that what blocks the menu can answer the press.
    Observable<ScreenEventPtr> refusedWhileBlocked;
};

/// Text of an event for log lines: a menu event's own form, a session action's, or the type's name.
std::string screenEventText(const ScreenEvent& event);

/// The gates in front of the menu's event handler: none while blocked, none while the server is awaited (that still
/// uses up the frame) and at most one a frame. A `MultiScreenEvent` is handled event by event and stops at the first
/// refusal.
class ScreenEventGate {
public:
    /// Known cases answer true (also those handled by ignoring them); unknown ones false.
    using Handler = std::function<bool(const ScreenEventPtr&)>;

    /// `frameCount` reads the engine's frame counter; tests pass their own.
    ScreenEventGate(Handler handler, AtLeastOne blockEvents, RxVal<bool> waitingForServer,
                    std::function<int()> frameCount = nullptr, ILog* log = nullptr);

    bool push(const ScreenEventPtr& event);
    /// The same past the block: the frame's one event and the server's wait still hold.
    bool pushPastBlock(const ScreenEventPtr& event);
    /// Past the gates; whether the event was handled.
    bool forcePush(const ScreenEventPtr& event) { return handle(event); }
    /// A stream over this gate; the gate must outlive it.
    EventStream stream();

private:
    bool handle(const ScreenEventPtr& event);

    Handler handler_;
    AtLeastOne blockEvents_;
    RxVal<bool> waitingForServer_;
    std::function<int()> frameCount_;
    ILog& log_;
    Option<int> lastFrame_;
    Subject<ScreenEventPtr> refusedWhileBlocked_;
};

} // namespace menus
