/*
 * The vocabulary of the simulation's events: small enumerations that travel as fields of the event
 * structs in event_types.h and tell variants of one event type apart. Where such a field belongs
 * to a predicted event, it is part of that event's hash, so its numeric value helps decide whether
 * the event counts as a repeat. A value-initialised field holds the first enumerator. The name
 * list after an enumeration repeats its enumerators in the same order, so change the two together.
 */
#pragma once

#include "sim/base.h"

namespace detrix {

enum class CharacterAction : uint8_t { JumpUp, AirJump, JumpDown, Land, WallJump };
QEL_ENUM_NAMES(CharacterAction, JumpUp, AirJump, JumpDown, Land, WallJump)

enum class EnemyKilledModifier : uint8_t { None, HoldingBomb, HoldingFlag, HoldingHarvestTokens, NearPayload };
// `None` stands first, so an `EventEnemyKilled` built without a modifier reads as an ordinary
// kill.
QEL_ENUM_NAMES(EnemyKilledModifier, None, HoldingBomb, HoldingFlag, HoldingHarvestTokens, NearPayload)

enum class StandardQuestType : uint8_t {
    KillEnemies,
    DealDamage,
    DealDamageWithMelee,
    CollectArmor,
    FreezeEnemies,
    StunEnemies,
    SetEnemiesOnFire,
    PunchEnemy,
    DeliverBombs,
    DeliverFlags,
    HoldHarvestTokens,
    MovePayload,
    DealDamageWithBMan,
    DealDamageWithTurret,
    ReturnFlags,
    KillBombHolder,
    KillFlagHolder,
    KillRingHolder,
    KillEnemyNearPayload
};
QEL_ENUM_NAMES(StandardQuestType, KillEnemies, DealDamage, DealDamageWithMelee, CollectArmor, FreezeEnemies,
               StunEnemies, SetEnemiesOnFire, PunchEnemy, DeliverBombs, DeliverFlags, HoldHarvestTokens, MovePayload,
               DealDamageWithBMan, DealDamageWithTurret, ReturnFlags, KillBombHolder, KillFlagHolder, KillRingHolder,
               KillEnemyNearPayload)

enum class TeamEventType : uint8_t { FlagTaken, FlagReturned, BombTaken, TeamScored, WaveStarted };
QEL_ENUM_NAMES(TeamEventType, FlagTaken, FlagReturned, BombTaken, TeamScored, WaveStarted)

enum class ProjectileHitObjectType : uint8_t { NotHit, HitObject, Bounced };
// `NotHit` is 0, which is what the `type{}` field of a blank `EventProjectileHitObject` holds.
QEL_ENUM_NAMES(ProjectileHitObjectType, NotHit, HitObject, Bounced)

enum class WeaponEventType : uint8_t { Discarded, OutOfAmmo, PickedUp, AmmoCollected };
QEL_ENUM_NAMES(WeaponEventType, Discarded, OutOfAmmo, PickedUp, AmmoCollected)

enum class HealType : uint8_t { HealthPack, HealOnKill, HealOverTime, Ghost, AutoHeal, Lifesteal, Fire };
QEL_ENUM_NAMES(HealType, HealthPack, HealOnKill, HealOverTime, Ghost, AutoHeal, Lifesteal, Fire)

enum class CharacterEffectType : uint8_t {
    LongShock,
    ShortShock,
    ColdHit,
    FrozeIntoCube,
    Defrost,
    FireHit,
    FireExtinguished,
    IceBlockExploded,
    GhostHeal,
    DashHit,
    FireLizardHeal,
    FireLizardDamage
};
QEL_ENUM_NAMES(CharacterEffectType, LongShock, ShortShock, ColdHit, FrozeIntoCube, Defrost, FireHit, FireExtinguished,
               IceBlockExploded, GhostHeal, DashHit, FireLizardHeal, FireLizardDamage)

enum class MobEffectType : int32_t {
    // The numbers do not line up with `CharacterEffectType`: `Defrost` is 5 here and 4 there. Map
    // between the two by name, not with a cast.
    Spawn,
    Jump,
    Dash,
    Melee,
    FreezeIntoIceCube,
    Defrost,
    ColdHit,
    ShockLong,
    ShockShort,
    FireHit,
    Extinguish,
    Healed
};
QEL_ENUM_NAMES(MobEffectType, Spawn, Jump, Dash, Melee, FreezeIntoIceCube, Defrost, ColdHit, ShockLong, ShockShort,
               FireHit, Extinguish, Healed)

} // namespace detrix
