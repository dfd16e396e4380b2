#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "records/base.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/events/events.h"

namespace qel::replays {

/// Hears one game, on the thread that steps it.
class IThreadSafeGameEvents {
public:
    virtual ~IThreadSafeGameEvents() = default;

    virtual void onMatchEnded(const EventMatchEnded& event) = 0;
    virtual void onHarvestTokensHeld(const EventHarvestTokensHeld& event) = 0;
    virtual void onEnemyDamaged(const EventEnemyDamaged& event) = 0;
    virtual void onEnemyKilled(const EventEnemyKilled& event) = 0;
    virtual void onStandardQuest(const EventStandardQuest& event) = 0;
};

/// Passes each event to `delegateTo`, in order, and then to its own callback if that is set.
class ThreadSafeGameEvents final : public IThreadSafeGameEvents {
public:
    std::vector<std::shared_ptr<IThreadSafeGameEvents>> delegateTo;
    std::function<void(const EventMatchEnded&)> OnMatchEnded;
    std::function<void(const EventHarvestTokensHeld&)> OnHarvestTokensHeld;
    std::function<void(const EventEnemyDamaged&)> OnEnemyDamaged;
    std::function<void(const EventEnemyKilled&)> OnEnemyKilled;
    std::function<void(const EventStandardQuest&)> OnStandardQuest;

    void onMatchEnded(const EventMatchEnded& event) override;
    void onHarvestTokensHeld(const EventHarvestTokensHeld& event) override;
    void onEnemyDamaged(const EventEnemyDamaged& event) override;
    void onEnemyKilled(const EventEnemyKilled& event) override;
    void onStandardQuest(const EventStandardQuest& event) override;

private:
    template <class Event>
    void pass(const Event& event, void (IThreadSafeGameEvents::*operation)(const Event&),
              const std::function<void(const Event&)>& callback);
};

/// Routes the events of all games in the process to the handler set of the game that raised each. Any thread may
/// register while others step their games.
class ThreadSafeGameEventsDispatcher {
public:
    ThreadSafeGameEventsDispatcher();

    /// Replaces an earlier set of that game.
    void register_(const IDeterministicGame& game, std::shared_ptr<IThreadSafeGameEvents> events);
    void unregister(const IDeterministicGame& game);
    /// Stops routing, as destruction does.
    void Dispose() { handlers_.clear(); }

private:
    /// Shared with the handlers, which may still be running on another thread when the dispatcher goes.
    struct Routes {
        std::shared_mutex mutex;
        std::map<const IDeterministicGame*, std::shared_ptr<IThreadSafeGameEvents>> dictionary;

        std::shared_ptr<IThreadSafeGameEvents> find(const IDeterministicGame& game);
    };

    template <class Event>
    void route(void (IThreadSafeGameEvents::*operation)(const Event&));

    std::shared_ptr<Routes> routes_ = std::make_shared<Routes>();
    std::vector<EventHandler> handlers_;
};

} // namespace qel::replays
