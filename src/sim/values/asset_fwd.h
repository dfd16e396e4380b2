/*
 * Names the asset data types without defining them, so that headers can hold pointers and
 * references to them without including their definitions. Reading a member, creating an object,
 * taking its size or converting to a base type needs the full definition in the source file that
 * does it.
 */
#pragma once

namespace detrix {

struct CharacterData;
struct CharacterPhysicsData;
struct BodyMaterialTypeData;
struct GameBodyReference;

// Nothing here tells the compiler how these types are related, so a pointer to one can't be
// converted to another until both are defined.
struct CharacterAbility;
struct CharacterAbilityDash;
struct CharacterAbilityDoNothing;
struct CharacterAbilityFireLizard;
struct CharacterAbilityFireWeapon;
struct CharacterAbilityGhost;
struct CharacterAbilityIceBlock;
struct CharacterAbilityInvisibility;
struct CharacterAbilityMoveFaster;
struct CharacterAbilityPushAway;
struct CharacterAbilityRocketJump;
struct CharacterAbilityShootGameBody;
struct CharacterAbilityTeleport;

// Keep `struct` here in line with the definitions: a mismatch with `class` draws warnings from
// some compilers and can break linking with MSVC.
struct WeaponData;
struct RangedWeaponData;
struct MeleeWeaponData;
struct DropWeaponData;
struct AttackData;
struct RangedAttackData;
struct MeleeAttackData;
struct ProjectileAttackData;
struct InstantRayAttackData;
struct ItemAttackData;
struct FireParticleAttackData;
struct GameBodyAttackData;

struct ImpactData;
struct ImpactDataAOE;
struct ImpactDataDonut;
struct ImpactDataPoint;
struct ImpactDataTargetNotRequired;
struct ImpactDataZero;
struct DamageTypeData;
struct DamageOverTimeZoneData;
struct EffectsDataAsset;
struct ExtinguishFireData;

struct ItemTypeData;
struct ItemTypeDataArmor;
struct ItemTypeDataCoin;
struct ItemTypeDataFlag;
struct ItemTypeDataHealth;
struct ItemTypeDataRangedWeapon;
struct ItemTypeDataSpecial;
struct RandomnessTable;
struct ChanceTable;
struct WeightsTable;

struct MobData;
struct MobDataWalker;
struct MobDataFlyer;
struct MobSpeedArea;
struct MobTriggerAction;
struct MobSpawnerMobWeightsTable;

struct MapExtraData;
struct StaticColliderDataAsset;
struct OneWayPlatformData;
struct LadderData;
struct ZipLineData;
struct LayerPortalData;
struct ConveyorBeltData;
struct AreaEffectorData;
struct FanZoneData;
struct TeamGateData;
struct DefenderCore;

struct GameConfig;
struct BotData;
struct BotDifficultyData;
struct UtilityAIData;

} // namespace detrix
