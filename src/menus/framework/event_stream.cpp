/*
 * Puts the gates between the screens and the menu's event handler. An event from `push` passes the
 * block, then the frame limit, then the server wait, and only then reaches `handle`;
 * `pushPastBlock` enters after the block and `forcePush` goes straight to `handle`. The streams
 * given to screens call back into the gate, so they share its one frame record.
 */
#include "menus/framework/event_stream.h"

#include "menus/framework/screen_events.h"
#include "platform/engine/loop/time.h"
#include "reactive/log/loggers.h"

namespace menus {

std::string screenEventText(const ScreenEvent& event) {
    if (const auto* menuEvent = dynamic_cast<const MenuScreenEvent*>(&event)) return menuEvent->ToString();
    if (const auto* action = dynamic_cast<const SessionAction*>(&event)) return action->ToString();
    return "ScreenEvent";
}

// A missing frame counter falls back to the engine's and a missing log to the default one. The log
// is kept by reference, so one passed in must outlive the gate.
ScreenEventGate::ScreenEventGate(Handler handler, AtLeastOne blockEvents, RxVal<bool> waitingForServer,
                                 std::function<int()> frameCount, ILog* log)
    : handler_(std::move(handler)),
      blockEvents_(std::move(blockEvents)),
      waitingForServer_(std::move(waitingForServer)),
      frameCount_(frameCount ? std::move(frameCount) : std::function<int()>([] { return Time::frameCount(); })),
      log_(log ? *log : Log::d()) {}

bool ScreenEventGate::push(const ScreenEventPtr& event) {
    if (blockEvents_.activated().value()) {
        // A blocked event is published to the observers and does not use up the frame.
        refusedWhileBlocked_.push(event);
        return false;
    }
    return pushPastBlock(event);
}

bool ScreenEventGate::pushPastBlock(const ScreenEventPtr& event) {
    const int frame = frameCount_();
    if (lastFrame_ == Option<int>(frame)) {
        if (log_.isDebug()) {
            log_.debug(std::string("There should only be one event dispatched per frame! ") +
                       format("frame no={0}), ignoring {1}", frame, screenEventText(*event)));
        }
        return false;
    }
    // Recorded before the handler runs, so an event that the handler itself pushes in the same
    // frame is refused. In frame 7 the first event goes on and a second gets false.
    lastFrame_ = Option<int>(frame);
    if (waitingForServer_.value()) return false;
    return handle(event);
}

bool ScreenEventGate::handle(const ScreenEventPtr& event) {
    // The handler may drop the last other owner of the event.
    const ScreenEventPtr pinned = event;
    // An absent member of a multi-event is refused like an absent event.
    if (!pinned) {
        log_.error("Unhandled event: null");
        return false;
    }
    if (const auto* multi = dynamic_cast<const ScreenEvents::MultiScreenEvent*>(pinned.get())) {
        const auto events = multi->events;
        // Parts handled before a refusal stay handled: if B of A, B, C is refused, A has taken
        // effect, C is not tried and the result is false. The parts share one frame, as the frame
        // gate lies before this method.
        for (const ScreenEventPtr& each : *events) {
            if (!handle(each)) return false;
        }
        return true;
    }
    const bool handled = handler_(pinned);
    if (!handled) log_.error(format("Unhandled event: {0}", screenEventText(*pinned)));
    return handled;
}

EventStream ScreenEventGate::stream() {
    return EventStream{
        .push = [this](const ScreenEventPtr& event) { return push(event); },
        .forcePush = [this](const ScreenEventPtr& event) { forcePush(event); },
        .pushPastBlock = [this](const ScreenEventPtr& event) { return pushPastBlock(event); },
        .blockEvents = blockEvents_,
        .refusedWhileBlocked = refusedWhileBlocked_,
    };
}

} // namespace menus
