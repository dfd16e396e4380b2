/*
 * Decides which events of a simulated frame reach the handlers, given that the same tick may be
 * simulated several times. Synced events wait for the verified frame, while predicted ones pass at
 * once and are remembered by tick, id and hash until their tick is verified.
 */
#include "sim/state/events/event_invoker.h"

#include <algorithm>

#include "platform/lockstep/session/log.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/frame.h"

namespace detrix {

/// More than the events of a full rollback window in play.
constexpr size_t reservedTriggered = 1024;

EventInvoker::EventInvoker(IDeterministicGame& game) : game_(game) { triggered_.reserve(reservedTriggered); }

void EventInvoker::invoke(const Frame& f) {
    const FrameEvents& events = f.Events();
    const int32_t count = events.size();
    for (int32_t index = 0; index < count; ++index) {
        const EventView event = events[index];
        if (event.Synced ? f.IsVerified() : isNew({f.Number(), event.Id, events.hashAt(index)})) raise(f, index);
    }
    // Runs after the loop, as the verified run must still recognise the predicted events that
    // earlier runs raised.
    if (f.IsVerified()) std::erase_if(triggered_, [&](const Triggered& event) { return event.tick == f.Number(); });
}

void EventInvoker::raiseAllNewestFirst(const Frame& f) {
    for (int32_t index = f.Events().size() - 1; index >= 0; --index) raise(f, index);
}

bool EventInvoker::isNew(const Triggered& event) {
    // Two equal events within one tick also count as one.
    if (std::find(triggered_.begin(), triggered_.end(), event) != triggered_.end()) return false;
    triggered_.push_back(event);
    return true;
}

// Catching here, per event, lets the later events of the frame still go out.
void EventInvoker::raise(const Frame& f, int32_t index) {
    try {
        EventHandler::Raise(f.Events()[index], game_);
    } catch (const std::exception& error) {
        gameLog().exception("## Event Callback Threw Exception ##", error);
    }
}

} // namespace detrix
