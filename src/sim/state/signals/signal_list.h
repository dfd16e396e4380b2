/*
 * Lists the signals as X-macros, so that one entry yields all the code a signal needs. From each
 * entry signals.h makes an interface, a method of `FrameSignals` and an `Id`, and signals.cpp
 * finds the systems that receive it. Names must therefore be unique across all the lists. The
 * contact names are also pasted together in physics_system_base.cpp: the pair Character and Item
 * needs `OnCollisionDynamicCharacterItem` and `OnTriggerDynamicCharacterItem`, so renaming a kind
 * or turning a pair around has to be done in both places.
 */
#pragma once

// Every signal, as X(name, the types of its arguments after the frame).

/// Raised by the rules. `InstantiateGameBody` takes a position, an owner and whether running out of bodies is an error;
/// `CharacterKilled` takes the killer first; the numbers are an entry of the map's delayed effects, and player slots.
#define DETRIX_GAME_SIGNALS(X)                                                            \
    X(ItemSpawned, Item&)                                                                 \
    X(ItemDestroyed, Item&)                                                               \
    X(CustomItemTouched, Character&, Item&)                                               \
    X(DestroyAnchorableBody, AnchorableBody&, DamageSourceWithType)                       \
    X(InstantiateGameBody, const GameBodyReference&, FPVector2, EntityRefCharacter, bool) \
    X(ActivateDelayedEffects, int32_t)                                                    \
    X(MapLoaded)                                                                          \
    X(DefenderWaveStarted)                                                                \
    X(PrePhysics)                                                                         \
    X(StartOfFrame)                                                                       \
    X(EndOfFrame)                                                                         \
    X(CharacterDestroyed, Character&)                                                     \
    X(CommandArrived, int32_t, const Command&)                                            \
    X(ShotDynamicTrigger, Entity&)                                                        \
    X(GhostModeEntered, Character&, const CharacterAbilityGhost&)                         \
    X(StartedDashing, Character&, const CharacterAbilityDash&)                            \
    X(AssassinTeleported, Character&, const CharacterAbilityTeleport&)                    \
    X(BeforeImpulse, Entity&, DynamicBody&)                                               \
    X(CharacterDied, Character&)                                                          \
    X(CharacterKilled, Character&, Character&)                                            \
    X(MobDied, Mob&, MobDeathType)                                                        \
    X(MobKilled, Character&, Mob&)                                                        \
    X(OnPlayerDataSet, int32_t)

/// Raised by the frame: the general one first on creation, and last on destruction. The record is still whole.
#define DETRIX_LIFECYCLE_SIGNALS(X)             \
    X(OnEntityCreated, Entity&)                 \
    X(OnEntityDestroy, Entity&)                 \
    X(OnItemCreated, Item&)                     \
    X(OnItemDestroy, Item&)                     \
    X(OnProjectileCreated, Projectile&)         \
    X(OnProjectileDestroy, Projectile&)         \
    X(OnAnchorableBodyCreated, AnchorableBody&) \
    X(OnAnchorableBodyDestroy, AnchorableBody&) \
    X(OnFireParticleCreated, FireParticle&)     \
    X(OnFireParticleDestroy, FireParticle&)     \
    X(OnBulletTriggerCreated, BulletTrigger&)   \
    X(OnBulletTriggerDestroy, BulletTrigger&)   \
    X(OnMovingPlatformCreated, MovingPlatform&) \
    X(OnMovingPlatformDestroy, MovingPlatform&) \
    X(OnCharacterCreated, Character&)           \
    X(OnCharacterDestroy, Character&)           \
    X(OnTurretCreated, Turret&)                 \
    X(OnTurretDestroy, Turret&)                 \
    X(OnMobCreated, Mob&)                       \
    X(OnMobDestroy, Mob&)

/// Raised by the physics step for each pair that touches: the general one, then the one for the kinds involved.
#define DETRIX_CONTACT_SIGNALS(X)                                                                     \
    X(OnCollisionStatic, StaticCollisionInfo)                                                         \
    X(OnTriggerStatic, StaticCollisionInfo)                                                           \
    X(OnCollisionStaticItem, Item&, StaticCollisionInfo)                                              \
    X(OnTriggerStaticItem, Item&, StaticCollisionInfo)                                                \
    X(OnCollisionStaticProjectile, Projectile&, StaticCollisionInfo)                                  \
    X(OnTriggerStaticProjectile, Projectile&, StaticCollisionInfo)                                    \
    X(OnCollisionStaticAnchorableBody, AnchorableBody&, StaticCollisionInfo)                          \
    X(OnTriggerStaticAnchorableBody, AnchorableBody&, StaticCollisionInfo)                            \
    X(OnCollisionStaticFireParticle, FireParticle&, StaticCollisionInfo)                              \
    X(OnTriggerStaticFireParticle, FireParticle&, StaticCollisionInfo)                                \
    X(OnCollisionStaticMovingPlatform, MovingPlatform&, StaticCollisionInfo)                          \
    X(OnTriggerStaticMovingPlatform, MovingPlatform&, StaticCollisionInfo)                            \
    X(OnCollisionStaticCharacter, Character&, StaticCollisionInfo)                                    \
    X(OnTriggerStaticCharacter, Character&, StaticCollisionInfo)                                      \
    X(OnCollisionStaticMob, Mob&, StaticCollisionInfo)                                                \
    X(OnTriggerStaticMob, Mob&, StaticCollisionInfo)                                                  \
    X(OnCollisionDynamic, DynamicCollisionInfo)                                                       \
    X(OnTriggerDynamic, DynamicCollisionInfo)                                                         \
    X(OnCollisionDynamicCharacterItem, Character&, Item&, DynamicCollisionInfo)                       \
    X(OnTriggerDynamicCharacterItem, Character&, Item&, DynamicCollisionInfo)                         \
    X(OnCollisionDynamicAnchorableBodyItem, AnchorableBody&, Item&, DynamicCollisionInfo)             \
    X(OnTriggerDynamicAnchorableBodyItem, AnchorableBody&, Item&, DynamicCollisionInfo)               \
    X(OnCollisionDynamicAnchorableBodyProjectile, AnchorableBody&, Projectile&, DynamicCollisionInfo) \
    X(OnTriggerDynamicAnchorableBodyProjectile, AnchorableBody&, Projectile&, DynamicCollisionInfo)   \
    X(OnCollisionDynamicMovingPlatformProjectile, MovingPlatform&, Projectile&, DynamicCollisionInfo) \
    X(OnTriggerDynamicMovingPlatformProjectile, MovingPlatform&, Projectile&, DynamicCollisionInfo)   \
    X(OnCollisionDynamicCharacterCharacter, Character&, Character&, DynamicCollisionInfo)             \
    X(OnTriggerDynamicCharacterCharacter, Character&, Character&, DynamicCollisionInfo)               \
    X(OnCollisionDynamicCharacterFireParticle, Character&, FireParticle&, DynamicCollisionInfo)       \
    X(OnTriggerDynamicCharacterFireParticle, Character&, FireParticle&, DynamicCollisionInfo)         \
    X(OnCollisionDynamicFireParticleItem, FireParticle&, Item&, DynamicCollisionInfo)                 \
    X(OnTriggerDynamicFireParticleItem, FireParticle&, Item&, DynamicCollisionInfo)                   \
    X(OnCollisionDynamicFireParticleMob, FireParticle&, Mob&, DynamicCollisionInfo)                   \
    X(OnTriggerDynamicFireParticleMob, FireParticle&, Mob&, DynamicCollisionInfo)                     \
    X(OnCollisionDynamicAnchorableBodyCharacter, AnchorableBody&, Character&, DynamicCollisionInfo)   \
    X(OnTriggerDynamicAnchorableBodyCharacter, AnchorableBody&, Character&, DynamicCollisionInfo)     \
    X(OnCollisionDynamicItemMob, Item&, Mob&, DynamicCollisionInfo)                                   \
    X(OnTriggerDynamicItemMob, Item&, Mob&, DynamicCollisionInfo)

/// Raised by a navigation-mesh agent system, which is not among the game's systems: the agent and its entity, then what
/// a receiver may change. Avoidance names both agents of the pair.
#define DETRIX_NAVIGATION_SIGNALS(X)                                         \
    X(OnNavMeshTargetReached, NavMeshAgent&, Entity&)                        \
    X(OnNavMeshUpdateSteering, NavMeshAgent&, Entity&, NavMeshSteeringData&) \
    X(OnNavMeshUpdateAvoidance, NavMeshAgent&, Entity&, NavMeshAgent&, Entity&, NavMeshAvoidanceData&)

// Joins the lists, so that whatever is expanded over it covers every signal in the same order. The
// ids follow that order from zero: `ItemSpawned` is 0, `ItemDestroyed` is 1, and `count` after the
// last one gives the size of the receiver table. A new list has no effect until it is added here.
// Nothing stands between two entries, so an `X` that needs a separator must bring its own, as the
// one for the ids does with its comma. `X` must also accept a name alone, since `MapLoaded` and
// others have no arguments after the frame.
#define DETRIX_SIGNALS(X) \
    DETRIX_GAME_SIGNALS(X) DETRIX_LIFECYCLE_SIGNALS(X) DETRIX_CONTACT_SIGNALS(X) DETRIX_NAVIGATION_SIGNALS(X)
