/*
 * Stores the events of a step in one vector of variants and reaches them through a table of
 * functions indexed by event id. The header's templates pass only an id and an untyped pointer;
 * the table turns these back into the concrete type to create, address or hash an event.
 */
#include "sim/state/events/events.h"

#include <variant>

#include "sim/data/assets/mob_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/fields/field_hash.h"

namespace detrix {
namespace {

using EventVariant = std::variant<
    EventItemSpawned, EventItemCollected, EventReloadWeapon, EventShootingEmptyClip, EventWeaponShot,
    EventInstantProjectileShot, EventProjectileHitObject, EventDestroyAnchorableBody, EventEnemyKilled,
    EventEnemyDamaged, EventHarvestTokensHeld, EventStandardQuest, EventFireParticleExtinguished,
    EventDestroyBakedEntity, EventDamageIndicator, EventMatchEnded, EventTeamEvent, EventItemTeleported,
    EventLaunchPadUsed, EventGainedConquestScore, EventTutorialStepStarted, EventTutorialStepEnded,
    EventTutorialPlayerArrivedAtStepStartTrigger, EventTutorialHint, EventCharacterAbility, EventSpawnCharacter,
    EventDestroyCharacter, EventCharacterDeath, EventSimpleCharacterEvent, EventCharacterDamage,
    EventCharacterMeleeAttackHit, EventCharacterWeaponWait, EventCharacterAbilityFireWeapon, EventCharacterWeaponEvent,
    EventCharacterHeal, EventCharacterGainArmor, EventAmmoPickup, EventCharacterLand, EventCharacterHitInvincible,
    EventCharacterEffect, EventMobDied, EventMobDamaged, EventMobEffect, EventLootBoxSpawned, EventLootBoxOpened>;

/// More than a step raises in play, so that raising never allocates.
constexpr size_t reservedEvents = 256;

// The operations on one event type. `makeBlank` replaces whatever the storage held, and `hash`
// expects a pointer to exactly this type.
struct EventType {
    bool synced;
    void* (*makeBlank)(EventVariant& storage);
    const void* (*address)(const EventVariant& storage);
    int32_t (*hash)(const void* event);
};

template <class Event>
int32_t hashOfPredicted([[maybe_unused]] const void* event) {
    // Decided at compile time, so `GetHashCode` is not instantiated for synced events.
    if constexpr (Event::Synced) {
        return 0;
    } else {
        return GetHashCode(*static_cast<const Event*>(event));
    }
}

template <size_t Id>
constexpr EventType describe() {
    using Event = std::variant_alternative_t<Id, EventVariant>;
    // Stops the build when a struct's id differs from its place in `EventVariant`, since
    // `operator[]` reports the variant's index as the id.
    static_assert(Event::Id == Id);
    return {Event::Synced, [](EventVariant& storage) -> void* { return &storage.emplace<Id>(); },
            [](const EventVariant& storage) -> const void* { return std::get_if<Id>(&storage); },
            hashOfPredicted<Event>};
}

template <size_t... Ids>
constexpr std::array<EventType, eventTypeCount> describeAll(std::index_sequence<Ids...>) {
    return {describe<Ids>()...};
}

constexpr auto eventTypes = describeAll(std::make_index_sequence<eventTypeCount>());

} // namespace

// Wraps the variant so that the header can declare the type without naming its alternatives.
struct FrameEvents::AnyEvent {
    EventVariant storage;
};

FrameEvents::FrameEvents() { events_.reserve(reservedEvents); }

FrameEvents::~FrameEvents() = default;

// `id` is not checked here; `AddEvent` supplies it from the event type. Growing the vector may
// move its elements, which ends earlier views.
void* FrameEvents::append(int32_t id) { return eventTypes[id].makeBlank(events_.emplace_back().storage); }

int32_t FrameEvents::size() const { return static_cast<int32_t>(events_.size()); }

EventView FrameEvents::operator[](int32_t index) const {
    const EventVariant& storage = events_[checkIndex(index, events_.size())].storage;
    const EventType& type = eventTypes[storage.index()];
    return {static_cast<int32_t>(storage.index()), type.synced, type.address(storage)};
}

int32_t FrameEvents::hashAt(int32_t index) const {
    const EventView view = (*this)[index];
    return eventTypes[view.Id].hash(view.event);
}

// `other` must be a different object, as a vector cannot insert a range of its own elements.
void FrameEvents::addAll(const FrameEvents& other) {
    events_.insert(events_.end(), other.events_.begin(), other.events_.end());
}

// Keeps the reserved capacity for the next step.
void FrameEvents::clear() { events_.clear(); }

} // namespace detrix
