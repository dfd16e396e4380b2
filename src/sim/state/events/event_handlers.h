#pragma once

#include <functional>
#include <memory>

#include "sim/state/events/events.h"

namespace lockstep {
class IDeterministicGame;
}

namespace detrix {

/// Keeps a handler registered until it is destroyed or reset. Handlers hear every game of the process, each on the
/// thread that steps it, and must not keep the event. A call that has begun on another thread is not waited for.
class [[nodiscard]] EventHandler {
public:
    using Callback = std::function<void(const void* event, IDeterministicGame& game)>;
    /// All `Plain` handlers of an event run before those `FromGame`; within each, the oldest first.
    enum class List { Plain, FromGame };

    EventHandler() = default;
    EventHandler(int32_t eventId, List list, Callback callback);
    EventHandler(EventHandler&&) noexcept = default;
    EventHandler& operator=(EventHandler&& other) noexcept;
    ~EventHandler() { reset(); }

    void reset();

    /// Hands `event` to its handlers. One that throws ends the round.
    static void Raise(EventView event, IDeterministicGame& game);

private:
    struct Registration;
    class Registry;

    std::shared_ptr<Registration> registration_;
};

/// `handler` takes a `const Event&`.
template <class Event, class Handler>
EventHandler OnRaised(Handler handler) {
    return {Event::Id, EventHandler::List::Plain,
            [handler](const void* event, IDeterministicGame&) { handler(*static_cast<const Event*>(event)); }};
}

/// `handler` takes a `const Event&` and the `IDeterministicGame&` that raised it.
template <class Event, class Handler>
EventHandler OnRaisedFromGame(Handler handler) {
    return {Event::Id, EventHandler::List::FromGame, [handler](const void* event, IDeterministicGame& game) {
                handler(*static_cast<const Event*>(event), game);
            }};
}

} // namespace detrix
