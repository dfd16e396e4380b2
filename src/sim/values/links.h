#pragma once

#include "platform/lockstep/assets/asset_link.h"
#include "sim/base.h"
#include "sim/values/asset_fwd.h"

// Assets name each other with links, by guid; a frame names them with references, by id.

namespace detrix {

using CharacterDataLink = AssetLink<CharacterData>;
using CharacterPhysicsDataLink = AssetLink<CharacterPhysicsData>;
using BodyMaterialTypeDataLink = AssetLink<BodyMaterialTypeData>;
using GameBodyReferenceLink = AssetLink<GameBodyReference>;

using CharacterAbilityLink = AssetLink<CharacterAbility>;
using CharacterAbilityDashLink = AssetLink<CharacterAbilityDash>;
using CharacterAbilityDoNothingLink = AssetLink<CharacterAbilityDoNothing>;
using CharacterAbilityFireLizardLink = AssetLink<CharacterAbilityFireLizard>;
using CharacterAbilityFireWeaponLink = AssetLink<CharacterAbilityFireWeapon>;
using CharacterAbilityGhostLink = AssetLink<CharacterAbilityGhost>;
using CharacterAbilityIceBlockLink = AssetLink<CharacterAbilityIceBlock>;
using CharacterAbilityInvisibilityLink = AssetLink<CharacterAbilityInvisibility>;
using CharacterAbilityMoveFasterLink = AssetLink<CharacterAbilityMoveFaster>;
using CharacterAbilityPushAwayLink = AssetLink<CharacterAbilityPushAway>;
using CharacterAbilityRocketJumpLink = AssetLink<CharacterAbilityRocketJump>;
using CharacterAbilityShootGameBodyLink = AssetLink<CharacterAbilityShootGameBody>;
using CharacterAbilityTeleportLink = AssetLink<CharacterAbilityTeleport>;

using WeaponDataLink = AssetLink<WeaponData>;
using RangedWeaponDataLink = AssetLink<RangedWeaponData>;
using MeleeWeaponDataLink = AssetLink<MeleeWeaponData>;
using DropWeaponDataLink = AssetLink<DropWeaponData>;
using AttackDataLink = AssetLink<AttackData>;
using RangedAttackDataLink = AssetLink<RangedAttackData>;
using MeleeAttackDataLink = AssetLink<MeleeAttackData>;
using ProjectileAttackDataLink = AssetLink<ProjectileAttackData>;
using InstantRayAttackDataLink = AssetLink<InstantRayAttackData>;
using ItemAttackDataLink = AssetLink<ItemAttackData>;
using FireParticleAttackDataLink = AssetLink<FireParticleAttackData>;
using GameBodyAttackDataLink = AssetLink<GameBodyAttackData>;

using ImpactDataLink = AssetLink<ImpactData>;
using ImpactDataAOELink = AssetLink<ImpactDataAOE>;
using ImpactDataPointLink = AssetLink<ImpactDataPoint>;
using ImpactDataTargetNotRequiredLink = AssetLink<ImpactDataTargetNotRequired>;
using ImpactDataZeroLink = AssetLink<ImpactDataZero>;
using DamageTypeDataLink = AssetLink<DamageTypeData>;
using DamageOverTimeZoneDataLink = AssetLink<DamageOverTimeZoneData>;
using EffectsDataAssetLink = AssetLink<EffectsDataAsset>;
using ExtinguishFireDataLink = AssetLink<ExtinguishFireData>;

using ItemTypeDataLink = AssetLink<ItemTypeData>;
using ItemTypeDataCoinLink = AssetLink<ItemTypeDataCoin>;
using ItemTypeDataFlagLink = AssetLink<ItemTypeDataFlag>;
using ItemTypeDataSpecialLink = AssetLink<ItemTypeDataSpecial>;
using RandomnessTableLink = AssetLink<RandomnessTable>;
using ChanceTableLink = AssetLink<ChanceTable>;
using WeightsTableLink = AssetLink<WeightsTable>;

using MobDataLink = AssetLink<MobData>;
using MobDataWalkerLink = AssetLink<MobDataWalker>;
using MobDataFlyerLink = AssetLink<MobDataFlyer>;
using MobSpeedAreaLink = AssetLink<MobSpeedArea>;
using MobTriggerActionLink = AssetLink<MobTriggerAction>;
using MobSpawnerMobWeightsTableLink = AssetLink<MobSpawnerMobWeightsTable>;

using MapExtraDataLink = AssetLink<MapExtraData>;
using StaticColliderDataAssetLink = AssetLink<StaticColliderDataAsset>;
using OneWayPlatformDataLink = AssetLink<OneWayPlatformData>;
using LadderDataLink = AssetLink<LadderData>;
using ZipLineDataLink = AssetLink<ZipLineData>;
using LayerPortalDataLink = AssetLink<LayerPortalData>;
using ConveyorBeltDataLink = AssetLink<ConveyorBeltData>;
using AreaEffectorDataLink = AssetLink<AreaEffectorData>;
using FanZoneDataLink = AssetLink<FanZoneData>;
using TeamGateDataLink = AssetLink<TeamGateData>;
using DefenderCoreLink = AssetLink<DefenderCore>;

using GameConfigLink = AssetLink<GameConfig>;
using BotDataLink = AssetLink<BotData>;
using BotDifficultyDataLink = AssetLink<BotDifficultyData>;
using UtilityAIDataLink = AssetLink<UtilityAIData>;

using AssetRefCharacterData = AssetRef<CharacterData>;
using AssetRefBodyMaterialTypeData = AssetRef<BodyMaterialTypeData>;
using AssetRefGameBodyReference = AssetRef<GameBodyReference>;
using AssetRefWeaponData = AssetRef<WeaponData>;
using AssetRefRangedWeaponData = AssetRef<RangedWeaponData>;
using AssetRefMeleeWeaponData = AssetRef<MeleeWeaponData>;
using AssetRefProjectileAttackData = AssetRef<ProjectileAttackData>;
using AssetRefInstantRayAttackData = AssetRef<InstantRayAttackData>;
using AssetRefItemTypeData = AssetRef<ItemTypeData>;
using AssetRefMobData = AssetRef<MobData>;

using RangedWeaponDataLinkOption = Option<RangedWeaponDataLink>;
using ItemTypeDataLinkOption = Option<ItemTypeDataLink>;
using ImpactDataLinkOption = Option<ImpactDataLink>;
using ImpactDataTargetNotRequiredLinkOption = Option<ImpactDataTargetNotRequiredLink>;

} // namespace detrix
