/*
 * Defines the payload of each event type that the simulation can raise, along with its id and its
 * way of delivery. `FrameEvents` stores these structs in a variant and uses the id to index its
 * type table, and `EventHandler` uses the same id to pick the registry of handlers. Synced events
 * are held back until their frame is verified; predicted ones go out early and are recognised by
 * the hash of their listed fields. The structs are filled by position, so the order in which their
 * fields are declared is part of their contract.
 */
#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/data/match/match_results.h"
#include "sim/state/events/event_enums.h"
#include "sim/state/records/shooter_ref.h"
#include "sim/values/layers.h"
#include "sim/values/qguid.h"

// `id` must equal the struct's position in `EventVariant` in events.cpp, which is asserted there.
// The fields listed decide when two predicted events are the same: if a field were left out, a
// rerun that changes only that field would pass as a repeat and stay unheard.
#define DETRIX_EVENT(id, synced, ...)      \
    static constexpr int32_t Id = id;      \
    static constexpr bool Synced = synced; \
    DETRIX_HASHED_FIELDS(__VA_ARGS__)

/// Handed out from verified frames only: exactly once, and alike on every peer. Takes the id, the hash seed and the
/// fields.
#define DETRIX_SYNCED_EVENT(id, ...) DETRIX_EVENT(id, true, __VA_ARGS__)
/// Handed out as soon as any simulation of its tick raises it, and never withdrawn.
#define DETRIX_PREDICTED_EVENT(id, ...) DETRIX_EVENT(id, false, __VA_ARGS__)

namespace detrix {

// Synced, so `FrameEvents::hashAt` gives 0 for it and the invoker does not look at its fields.
struct EventItemSpawned {
    EntityRefItem spawned;

    DETRIX_SYNCED_EVENT(0, 37, spawned)
};

struct EventItemCollected {
    /// Empty where nobody took it.
    EntityRefCharacter maybeCharacter;
    EntityRefItem collected;
    const ItemTypeData* itemType = nullptr;

    DETRIX_SYNCED_EVENT(1, 41, maybeCharacter, collected, itemType)
};

// The shooter is the only field, so a second reload by the same shooter in one tick is taken for a
// repeat of the first.
struct EventReloadWeapon {
    ShooterRef shooter;

    DETRIX_PREDICTED_EVENT(2, 43, shooter)
};

struct EventShootingEmptyClip {
    EntityRefCharacter shooter;

    DETRIX_PREDICTED_EVENT(3, 47, shooter)
};

// Carries no count or direction: `EventInvoker::invoke` passes on one such event per shooter and
// tick, however many shots were raised.
struct EventWeaponShot {
    ShooterRef shooter;

    DETRIX_PREDICTED_EVENT(4, 53, shooter)
};

// The segments of a bouncing ray differ in `from` and `to`, and so in what is hashed. With a path
// from A to B to C, the events A-B and B-C of one tick are both handed out, and only A-B has
// `isFirstSegment` set.
struct EventInstantProjectileShot {
    ShooterRef shooter;
    Layer layer;
    FPVector2 from;
    FPVector2 to;
    AssetRefInstantRayAttackData projectile;
    /// A ray that bounces raises one event for each segment.
    bool isFirstSegment = false;
    Option<FP> hitRadius;

    DETRIX_PREDICTED_EVENT(5, 59, shooter, layer, from, to, projectile, isFirstSegment, hitRadius)
};

// The point and the direction are hashed. If a rerun of the tick moves the impact even slightly,
// handlers hear a second hit, and the first is not taken back.
struct EventProjectileHitObject {
    ShooterRef shooter;
    FPVector2 point;
    FPVector2 projectileDirection;
    Layer layer;
    AssetRefProjectileAttackData data;
    FP hitRadius;
    ProjectileHitObjectType type{};

    DETRIX_PREDICTED_EVENT(6, 61, shooter, point, projectileDirection, layer, data, hitRadius, type)
};

struct EventDestroyAnchorableBody {
    EntityRefAnchorableBody destroyedEntity;
    FP lastImpactAngle;
    FP aoeRadius;

    DETRIX_SYNCED_EVENT(7, 67, destroyedEntity, lastImpactAngle, aoeRadius)
};

struct EventEnemyKilled {
    QGuid playerId;
    EnemyKilledModifier modifier{};
    AssetRefRangedWeaponData maybeWeapon;

    DETRIX_SYNCED_EVENT(8, 71, playerId, modifier, maybeWeapon)
};

// `damage` has 16 bits, so it can report at most 65535.
struct EventEnemyDamaged {
    QGuid playerId;
    uint16_t damage = 0;
    DamageType damageType{};
    AssetRefRangedWeaponData holdingWeapon;

    DETRIX_SYNCED_EVENT(9, 73, playerId, damage, damageType, holdingWeapon)
};

struct EventHarvestTokensHeld {
    QGuid playerId;
    uint16_t tokens = 0;

    DETRIX_SYNCED_EVENT(10, 79, playerId, tokens)
};

// One type serves all the standard quests: `type` tells which quest moved on, and `playerId`
// whose.
struct EventStandardQuest {
    QGuid playerId;
    StandardQuestType type{};
    /// The progress made.
    FP onSuccess;

    DETRIX_SYNCED_EVENT(11, 83, playerId, type, onSuccess)
};

struct EventFireParticleExtinguished {
    FPVector2 position;

    DETRIX_PREDICTED_EVENT(12, 89, position)
};

struct EventDestroyBakedEntity {
    EntityRef destroyedEntity;

    DETRIX_SYNCED_EVENT(13, 97, destroyedEntity)
};

// Has the first four fields of `EventCharacterDamage` but is synced. It comes later than that
// event, and only for damage that the verified frame confirms.
struct EventDamageIndicator {
    EntityRefCharacter character;
    DamageSourceRef damagedBy;
    Damage damage;
    bool isHeadshot = false;

    DETRIX_SYNCED_EVENT(14, 101, character, damagedBy, damage, isHeadshot)
};

struct EventMatchEnded {
    /// The tick, not the game clock.
    int32_t frameNo = 0;
    // Both results are held by value. As `FrameEvents` keeps its events in a variant, each stored
    // event takes at least the room of the largest struct here, so growing one of them grows them
    // all.
    MatchResults matchResults;
    MatchResultsForKestrum matchResultsForKestrum;

    DETRIX_SYNCED_EVENT(15, 103, frameNo, matchResults, matchResultsForKestrum)
};

// `maybeCharacter` may be empty, so handlers have to check it before they look a character up.
struct EventTeamEvent {
    TeamEventType type{};
    Team team{};
    EntityRefCharacter maybeCharacter;

    DETRIX_SYNCED_EVENT(16, 107, type, team, maybeCharacter)
};

struct EventItemTeleported {
    FPVector2 from;
    FPVector2 target;
    /// A character used its ability; else an item went through a teleport.
    bool isAssassin = false;

    DETRIX_SYNCED_EVENT(17, 109, from, target, isAssassin)
};

struct EventLaunchPadUsed {
    FPVector2 position;

    DETRIX_SYNCED_EVENT(18, 113, position)
};

// Names neither a team nor a player; a handler that needs one must get it elsewhere.
struct EventGainedConquestScore {
    int32_t points = 0;

    DETRIX_SYNCED_EVENT(19, 127, points)
};

struct EventTutorialStepStarted {
    uint16_t currentStepIndex = 0;

    DETRIX_SYNCED_EVENT(20, 131, currentStepIndex)
};

struct EventTutorialStepEnded {
    uint16_t currentStepIndex = 0;

    DETRIX_SYNCED_EVENT(21, 137, currentStepIndex)
};

struct EventTutorialPlayerArrivedAtStepStartTrigger {
    uint16_t stepIndex = 0;

    DETRIX_SYNCED_EVENT(22, 139, stepIndex)
};

struct EventTutorialHint {
    uint16_t stepIndex = 0;
    bool atStart = false;
    int32_t duration = 0;
    int32_t simulationRate = 0;

    DETRIX_SYNCED_EVENT(23, 149, stepIndex, atStart, duration, simulationRate)
};

// Start and end share this type. As `started` is hashed, an ability that starts and ends within
// one tick still gives two events.
struct EventCharacterAbility {
    EntityRefCharacter entityRef;
    bool started = false;

    DETRIX_PREDICTED_EVENT(24, 151, entityRef, started)
};

struct EventSpawnCharacter {
    AssetRefCharacterData data;
    EntityRefCharacter character;

    DETRIX_SYNCED_EVENT(25, 157, data, character)
};

// Identifies the player and not the character, unlike `EventSpawnCharacter`, which carries the
// entity reference.
struct EventDestroyCharacter {
    QGuid player;

    DETRIX_SYNCED_EVENT(26, 163, player)
};

// Synced, so a death that was merely predicted is not announced. Compare `EventMobDied`, which
// goes out on prediction.
struct EventCharacterDeath {
    EntityRefCharacter character;
    KillerDataOption maybeKillerData;
    bool diedHoldingHarvestTokens = false;

    DETRIX_SYNCED_EVENT(27, 167, character, maybeKillerData, diedHoldingHarvestTokens)
};

struct EventSimpleCharacterEvent {
    EntityRefCharacter character;
    CharacterAction action{};

    DETRIX_PREDICTED_EVENT(28, 173, character, action)
};

// The amount is hashed too. If tick 100 first deals 20 damage and a rerun deals 25, handlers hear
// both events, so they must not add these up as a true total.
struct EventCharacterDamage {
    EntityRefCharacter character;
    DamageSourceRef damagedBy;
    Damage damage;
    bool isHeadshot = false;
    FPVector2 hitPoint;
    /// Damage over time.
    bool isDOT = false;

    DETRIX_PREDICTED_EVENT(29, 179, character, damagedBy, damage, isHeadshot, hitPoint, isDOT)
};

struct EventCharacterMeleeAttackHit {
    EntityRefCharacter character;
    AssetRefBodyMaterialTypeData maybeBodyMaterial;

    DETRIX_PREDICTED_EVENT(30, 181, character, maybeBodyMaterial)
};

struct EventCharacterWeaponWait {
    EntityRefCharacter character;
    WaitType type{};
    const WeaponData* weapon = nullptr;

    DETRIX_PREDICTED_EVENT(31, 191, character, type, weapon)
};

struct EventCharacterAbilityFireWeapon {
    EntityRefCharacter character;
    const RangedWeaponData* weapon = nullptr;

    DETRIX_PREDICTED_EVENT(32, 193, character, weapon)
};

struct EventCharacterWeaponEvent {
    EntityRefCharacter character;
    const WeaponData* weapon = nullptr;
    WeaponEventType type{};

    DETRIX_PREDICTED_EVENT(33, 197, character, weapon, type)
};

struct EventCharacterHeal {
    EntityRefCharacter character;
    uint16_t health = 0;
    HealType healType{};

    DETRIX_PREDICTED_EVENT(34, 199, character, health, healType)
};

struct EventCharacterGainArmor {
    EntityRefCharacter character;
    uint16_t armor = 0;

    DETRIX_PREDICTED_EVENT(35, 211, character, armor)
};

struct EventAmmoPickup {
    EntityRefCharacter character;
    uint16_t amount = 0;

    DETRIX_PREDICTED_EVENT(36, 223, character, amount)
};

struct EventCharacterLand {
    EntityRefCharacter character;
    FP force;

    DETRIX_PREDICTED_EVENT(37, 227, character, force)
};

struct EventCharacterHitInvincible {
    EntityRefCharacter character;
    bool isDOT = false;

    DETRIX_PREDICTED_EVENT(38, 229, character, isDOT)
};

struct EventCharacterEffect {
    EntityRefCharacter character;
    CharacterEffectType type{};

    DETRIX_PREDICTED_EVENT(39, 233, character, type)
};

// A predicted death: the verified run of the tick may still leave the mob alive, and no event
// follows to say so. Handlers should treat it as a cue for effects and not as a fact of the match.
struct EventMobDied {
    EntityRefMob mob;
    const MobData* mobData = nullptr;
    FPVector2 position;
    Option<FP> aoeRadius;

    DETRIX_PREDICTED_EVENT(40, 239, mob, mobData, position, aoeRadius)
};

struct EventMobDamaged {
    EntityRefMob mob;
    FPVector2 position;
    FP damage;
    EntityRefCharacter maybeKiller;
    bool soulsAbsorption = false;

    DETRIX_PREDICTED_EVENT(41, 241, mob, position, damage, maybeKiller, soulsAbsorption)
};

struct EventMobEffect {
    EntityRefMob mob;
    MobEffectType type{};

    DETRIX_PREDICTED_EVENT(42, 251, mob, type)
};

struct EventLootBoxSpawned {
    int32_t lootBoxIndex = 0;

    DETRIX_SYNCED_EVENT(43, 257, lootBoxIndex)
};

struct EventLootBoxOpened {
    int32_t lootBoxIndex = 0;

    DETRIX_SYNCED_EVENT(44, 263, lootBoxIndex)
};

// The last id plus one, now 44 + 1 = 45. It sizes the type table in events.cpp and the handler
// registries in event_handlers.cpp. When an event is appended, this must refer to the new last
// struct, or the new id falls outside both.
inline constexpr int32_t eventTypeCount = EventLootBoxOpened::Id + 1;

} // namespace detrix

#undef DETRIX_EVENT
#undef DETRIX_SYNCED_EVENT
#undef DETRIX_PREDICTED_EVENT
