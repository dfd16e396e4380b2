/*
 * Collects the events that a simulation step raises and lets them be read back in order. The named
 * methods build a typed struct and pass it to `AddEvent`, which has `append` create a blank event
 * of that id and then copies the struct over it. Readers such as `EventInvoker` walk the indices,
 * get an untyped `EventView` for each, and recover the type by comparing ids. The storage type
 * stays hidden in events.cpp, so that this header needs only the event structs.
 */
#pragma once

#include <memory>
#include <vector>

#include "sim/state/events/event_types.h"

namespace detrix {

/// Refers to an event of any type, until its frame raises another or is reset.
struct EventView {
    int32_t Id = 0;
    bool Synced = false;
    // Points into the storage of `FrameEvents` and owns nothing. Copy the event itself if it has
    // to outlive the view.
    const void* event = nullptr;

    /// Null for an event of another type.
    template <class Event>
    const Event* as() const {
        // The id comparison is what makes the cast valid, since `event` carries no type of its
        // own.
        return Id == Event::Id ? static_cast<const Event*>(event) : nullptr;
    }
};

/// What the rules tell the client about one step, oldest first. Events are no part of the state.
class FrameEvents {
public:
    FrameEvents();
    // Defined in events.cpp, as destroying the vector needs the complete `AnyEvent`.
    ~FrameEvents();

    // `event` must not refer to an event already stored here: `append` may reallocate the vector
    // before the copy is made, which would leave the reference dangling. Copy such an event to a
    // local variable first.
    template <class Event>
    void AddEvent(const Event& event) {
        *static_cast<Event*>(append(Event::Id)) = event;
    }

    // This and the named methods below fill their structs by position. A change to the order of a
    // struct's fields must be repeated here, and the compiler does not notice when two neighbours
    // of the same type are swapped.
    void ItemSpawned(EntityRefItem spawned) { AddEvent(EventItemSpawned{spawned}); }
    // Pass an empty reference as `maybeCharacter` when the item went to nobody.
    void ItemCollected(EntityRefCharacter maybeCharacter, EntityRefItem collected, const ItemTypeData* itemType) {
        AddEvent(EventItemCollected{maybeCharacter, collected, itemType});
    }
    void ReloadWeapon(const ShooterRef& shooter) { AddEvent(EventReloadWeapon{shooter}); }
    void ShootingEmptyClip(EntityRefCharacter shooter) { AddEvent(EventShootingEmptyClip{shooter}); }
    void WeaponShot(const ShooterRef& shooter) { AddEvent(EventWeaponShot{shooter}); }
    // `from` and `to` share a type, so swapping them compiles and turns the ray round. Call it
    // once per segment of a bouncing ray, with `isFirstSegment` true for the first alone.
    void InstantProjectileShot(const ShooterRef& shooter, Layer layer, FPVector2 from, FPVector2 to,
                               AssetRefInstantRayAttackData projectile, bool isFirstSegment, Option<FP> hitRadius) {
        AddEvent(EventInstantProjectileShot{shooter, layer, from, to, projectile, isFirstSegment, hitRadius});
    }
    void ProjectileHitObject(const ShooterRef& shooter, FPVector2 point, FPVector2 projectileDirection, Layer layer,
                             AssetRefProjectileAttackData data, FP hitRadius, ProjectileHitObjectType type) {
        AddEvent(EventProjectileHitObject{shooter, point, projectileDirection, layer, data, hitRadius, type});
    }
    // The angle comes before the radius; both are `FP`, so a swap goes unnoticed.
    void DestroyAnchorableBody(EntityRefAnchorableBody destroyedEntity, FP lastImpactAngle, FP aoeRadius) {
        AddEvent(EventDestroyAnchorableBody{destroyedEntity, lastImpactAngle, aoeRadius});
    }
    void EnemyKilled(QGuid playerId, EnemyKilledModifier modifier, AssetRefRangedWeaponData maybeWeapon) {
        AddEvent(EventEnemyKilled{playerId, modifier, maybeWeapon});
    }
    // A wider integer is cut to 16 bits on the way in: 65546 would arrive as 65546 - 65536 = 10.
    // Callers have to limit the value themselves.
    void EnemyDamaged(QGuid playerId, uint16_t damage, DamageType damageType, AssetRefRangedWeaponData holdingWeapon) {
        AddEvent(EventEnemyDamaged{playerId, damage, damageType, holdingWeapon});
    }
    void HarvestTokensHeld(QGuid playerId, uint16_t tokens) { AddEvent(EventHarvestTokensHeld{playerId, tokens}); }
    // `onSuccess` is an amount of progress and not a flag.
    void StandardQuest(QGuid playerId, StandardQuestType type, FP onSuccess) {
        AddEvent(EventStandardQuest{playerId, type, onSuccess});
    }
    void FireParticleExtinguished(FPVector2 position) { AddEvent(EventFireParticleExtinguished{position}); }
    void DestroyBakedEntity(EntityRef destroyedEntity) { AddEvent(EventDestroyBakedEntity{destroyedEntity}); }
    // The synced counterpart of `CharacterDamage`. Raising one does not raise the other.
    void DamageIndicator(EntityRefCharacter character, const DamageSourceRef& damagedBy, Damage damage,
                         bool isHeadshot) {
        AddEvent(EventDamageIndicator{character, damagedBy, damage, isHeadshot});
    }
    void MatchEnded(int32_t frameNo, const MatchResults& matchResults,
                    const MatchResultsForKestrum& matchResultsForKestrum) {
        AddEvent(EventMatchEnded{frameNo, matchResults, matchResultsForKestrum});
    }
    // `maybeCharacter` can be left empty for an event that no single character caused.
    void TeamEvent(TeamEventType type, Team team, EntityRefCharacter maybeCharacter) {
        AddEvent(EventTeamEvent{type, team, maybeCharacter});
    }
    void ItemTeleported(FPVector2 from, FPVector2 target, bool isAssassin) {
        AddEvent(EventItemTeleported{from, target, isAssassin});
    }
    void LaunchPadUsed(FPVector2 position) { AddEvent(EventLaunchPadUsed{position}); }
    void GainedConquestScore(int32_t points) { AddEvent(EventGainedConquestScore{points}); }
    void TutorialStepStarted(uint16_t currentStepIndex) { AddEvent(EventTutorialStepStarted{currentStepIndex}); }
    void TutorialStepEnded(uint16_t currentStepIndex) { AddEvent(EventTutorialStepEnded{currentStepIndex}); }
    void TutorialPlayerArrivedAtStepStartTrigger(uint16_t stepIndex) {
        AddEvent(EventTutorialPlayerArrivedAtStepStartTrigger{stepIndex});
    }
    // `duration` and `simulationRate` are both `int32_t`, so mind their order.
    void TutorialHint(uint16_t stepIndex, bool atStart, int32_t duration, int32_t simulationRate) {
        AddEvent(EventTutorialHint{stepIndex, atStart, duration, simulationRate});
    }
    // Call it with true at the start and false at the end; the flag keeps the two apart when both
    // fall in one tick.
    void CharacterAbility(EntityRefCharacter entityRef, bool started) {
        AddEvent(EventCharacterAbility{entityRef, started});
    }
    void SpawnCharacter(AssetRefCharacterData data, EntityRefCharacter character) {
        AddEvent(EventSpawnCharacter{data, character});
    }
    void DestroyCharacter(QGuid player) { AddEvent(EventDestroyCharacter{player}); }
    void CharacterDeath(EntityRefCharacter character, const KillerDataOption& maybeKillerData,
                        bool diedHoldingHarvestTokens) {
        AddEvent(EventCharacterDeath{character, maybeKillerData, diedHoldingHarvestTokens});
    }
    void SimpleCharacterEvent(EntityRefCharacter character, CharacterAction action) {
        AddEvent(EventSimpleCharacterEvent{character, action});
    }
    // Goes out on prediction, with the hit point and the damage-over-time flag that
    // `DamageIndicator` lacks.
    void CharacterDamage(EntityRefCharacter character, const DamageSourceRef& damagedBy, Damage damage, bool isHeadshot,
                         FPVector2 hitPoint, bool isDOT) {
        AddEvent(EventCharacterDamage{character, damagedBy, damage, isHeadshot, hitPoint, isDOT});
    }
    void CharacterMeleeAttackHit(EntityRefCharacter character, AssetRefBodyMaterialTypeData maybeBodyMaterial) {
        AddEvent(EventCharacterMeleeAttackHit{character, maybeBodyMaterial});
    }
    void CharacterWeaponWait(EntityRefCharacter character, WaitType type, const WeaponData* weapon) {
        AddEvent(EventCharacterWeaponWait{character, type, weapon});
    }
    void CharacterAbilityFireWeapon(EntityRefCharacter character, const RangedWeaponData* weapon) {
        AddEvent(EventCharacterAbilityFireWeapon{character, weapon});
    }
    void CharacterWeaponEvent(EntityRefCharacter character, const WeaponData* weapon, WeaponEventType type) {
        AddEvent(EventCharacterWeaponEvent{character, weapon, type});
    }
    // `health` has 16 bits, so the same limit holds as for `EnemyDamaged`.
    void CharacterHeal(EntityRefCharacter character, uint16_t health, HealType healType) {
        AddEvent(EventCharacterHeal{character, health, healType});
    }
    void CharacterGainArmor(EntityRefCharacter character, uint16_t armor) {
        AddEvent(EventCharacterGainArmor{character, armor});
    }
    void AmmoPickup(EntityRefCharacter character, uint16_t amount) { AddEvent(EventAmmoPickup{character, amount}); }
    void CharacterLand(EntityRefCharacter character, FP force) { AddEvent(EventCharacterLand{character, force}); }
    void CharacterHitInvincible(EntityRefCharacter character, bool isDOT) {
        AddEvent(EventCharacterHitInvincible{character, isDOT});
    }
    void CharacterEffect(EntityRefCharacter character, CharacterEffectType type) {
        AddEvent(EventCharacterEffect{character, type});
    }
    // The position and the data travel with the event, so a handler can use them without looking
    // the mob up.
    void MobDied(EntityRefMob mob, const MobData* mobData, FPVector2 position, Option<FP> aoeRadius) {
        AddEvent(EventMobDied{mob, mobData, position, aoeRadius});
    }
    void MobDamaged(EntityRefMob mob, FPVector2 position, FP damage, EntityRefCharacter maybeKiller,
                    bool soulsAbsorption) {
        AddEvent(EventMobDamaged{mob, position, damage, maybeKiller, soulsAbsorption});
    }
    // Raising the same effect twice for one mob in a tick stores two events, but
    // `EventInvoker::invoke` hands out only the first.
    void MobEffect(EntityRefMob mob, MobEffectType type) { AddEvent(EventMobEffect{mob, type}); }
    void LootBoxSpawned(int32_t lootBoxIndex) { AddEvent(EventLootBoxSpawned{lootBoxIndex}); }
    void LootBoxOpened(int32_t lootBoxIndex) { AddEvent(EventLootBoxOpened{lootBoxIndex}); }

    int32_t size() const;
    // The index goes through `checkIndex` against the current size. The view is built anew on each
    // call and copies no payload.
    EventView operator[](int32_t index) const;
    /// The hash by which a predicted event is known again; 0 for a synced one.
    int32_t hashAt(int32_t index) const;
    // Ends every view and every pointer from `as` that was taken before.
    void clear();
    // Appends copies after the events already here and keeps their order, so `other` stays as it
    // was.
    void addAll(const FrameEvents& other);

    /// Copies of the events of one type.
    template <class Event>
    std::vector<Event> all() const {
        // Being copies, the results stay valid after further raising or `clear`, unlike views. The
        // list is empty when no event of that type was raised.
        std::vector<Event> found;
        for (int32_t index = 0; index < size(); ++index) {
            if (const Event* event = (*this)[index].as<Event>()) found.push_back(*event);
        }
        return found;
    }

private:
    // Incomplete in this header, so code that copies a whole `FrameEvents` does not compile
    // outside events.cpp. Use `addAll` to carry events over.
    struct AnyEvent;

    /// Adds a blank event of that type.
    void* append(int32_t id);

    // In the order of raising, which `EventInvoker::invoke` relies on to hand them out oldest
    // first.
    std::vector<AnyEvent> events_;
};

} // namespace detrix
