/*
 * Carries game events to the handler set registered for the game that raised them. The
 * dispatcher's constructor subscribes one handler per event type; on an event, that handler looks
 * the set up by the game's address under a shared lock and calls it after the lock is released. A
 * set can pass the event on to further sets before its own callback.
 */
#include "records/game_events.h"

#include <mutex>

namespace qel::replays {

template <class Event>
void ThreadSafeGameEvents::pass(const Event& event, void (IThreadSafeGameEvents::*operation)(const Event&),
                                const std::function<void(const Event&)>& callback) {
    // The call is virtual, so a delegate may have delegates of its own, which finish before the
    // next one starts. An exception from one skips the rest and the callback.
    for (const auto& other : delegateTo) std::invoke(operation, other, event);
    if (callback) callback(event);
}

void ThreadSafeGameEvents::onMatchEnded(const EventMatchEnded& event) {
    pass(event, &IThreadSafeGameEvents::onMatchEnded, OnMatchEnded);
}

void ThreadSafeGameEvents::onHarvestTokensHeld(const EventHarvestTokensHeld& event) {
    pass(event, &IThreadSafeGameEvents::onHarvestTokensHeld, OnHarvestTokensHeld);
}

void ThreadSafeGameEvents::onEnemyDamaged(const EventEnemyDamaged& event) {
    pass(event, &IThreadSafeGameEvents::onEnemyDamaged, OnEnemyDamaged);
}

void ThreadSafeGameEvents::onEnemyKilled(const EventEnemyKilled& event) {
    pass(event, &IThreadSafeGameEvents::onEnemyKilled, OnEnemyKilled);
}

void ThreadSafeGameEvents::onStandardQuest(const EventStandardQuest& event) {
    pass(event, &IThreadSafeGameEvents::onStandardQuest, OnStandardQuest);
}

std::shared_ptr<IThreadSafeGameEvents> ThreadSafeGameEventsDispatcher::Routes::find(const IDeterministicGame& game) {
    const std::shared_lock lock(mutex);
    const auto found = dictionary.find(&game);
    // Returns an owning copy, so the set outlives an `unregister` made during its call. The lock
    // is gone by then, so a handler may itself register or unregister.
    return found == dictionary.end() ? nullptr : found->second;
}

template <class Event>
void ThreadSafeGameEventsDispatcher::route(void (IThreadSafeGameEvents::*operation)(const Event&)) {
    handlers_.push_back(
        OnRaisedFromGame<Event>([routes = routes_, operation](const Event& event, IDeterministicGame& game) {
            if (const auto events = routes->find(game)) std::invoke(operation, events, event);
        }));
}

ThreadSafeGameEventsDispatcher::ThreadSafeGameEventsDispatcher() {
    route(&IThreadSafeGameEvents::onStandardQuest);
    route(&IThreadSafeGameEvents::onEnemyKilled);
    route(&IThreadSafeGameEvents::onEnemyDamaged);
    route(&IThreadSafeGameEvents::onHarvestTokensHeld);
    route(&IThreadSafeGameEvents::onMatchEnded);
}

void ThreadSafeGameEventsDispatcher::register_(const IDeterministicGame& game,
                                               std::shared_ptr<IThreadSafeGameEvents> events) {
    const std::scoped_lock lock(routes_->mutex);
    routes_->dictionary[&game] = std::move(events);
}

void ThreadSafeGameEventsDispatcher::unregister(const IDeterministicGame& game) {
    const std::scoped_lock lock(routes_->mutex);
    // Waits for lookups but not for a handler already running, so an event can still arrive just
    // after this returns. The key is the address alone: unregister before the game is destroyed,
    // or a later game at that address reaches the old set.
    routes_->dictionary.erase(&game);
}

} // namespace qel::replays
