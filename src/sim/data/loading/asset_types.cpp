/*
 * Fills the registry that turns the `type` of an asset file into a class derived from
 * `AssetObject`. One template does the registering and `registerAssetTypes` hands it the classes,
 * so a new asset class can be named in files once it joins one of the lists. This has to run
 * before files that use these names are read.
 */
#include "sim/data/loading/asset_types.h"

#include "platform/lockstep/physics/settings.h"
#include "sim/bots/blackboard/actions.h"
#include "sim/bots/blackboard/decisions.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace detrix {
namespace {

// The fold over the comma operator calls `registerType` once per class, from left to right. The
// name comes from the class itself, so renaming a class also changes what files must write.
template <class... Assets>
void registerByName() {
    (registerType<AssetObject, Assets>(shortTypeName<Assets>()), ...);
}

} // namespace

void registerAssetTypes() {
    registerByName<PhysicsMaterial, PolygonCollider, SimulationConfig, Map>();
    // Classes without fields, such as `LadderData`, are listed too, because a collider's behaviour
    // depends on the class it links. `IEditorColorData` is absent, since it serves as a base of
    // others.
    registerByName<CharacterData, CharacterPhysicsData, BodyMaterialTypeData, GameBodyReference, CharacterAbilityDash,
                   CharacterAbilityDoNothing, CharacterAbilityFireLizard, CharacterAbilityFireWeapon,
                   CharacterAbilityGhost, CharacterAbilityIceBlock, CharacterAbilityInvisibility,
                   CharacterAbilityMoveFaster, CharacterAbilityPushAway, CharacterAbilityRocketJump,
                   CharacterAbilityShootGameBody, CharacterAbilityTeleport, RangedWeaponData, MeleeWeaponData,
                   DropWeaponData, MeleeAttackData, ProjectileAttackData, InstantRayAttackData, ItemAttackData,
                   FireParticleAttackData, GameBodyAttackData, ImpactDataAOE, ImpactDataDonut, ImpactDataPoint,
                   ImpactDataZero, DamageTypeData, DamageOverTimeZoneData, EffectsDataAsset, ExtinguishFireData,
                   ItemTypeDataArmor, ItemTypeDataCoin, ItemTypeDataFlag, ItemTypeDataHealth, ItemTypeDataRangedWeapon,
                   ItemTypeDataSpecial, ChanceTable, WeightsTable, MobDataWalker, MobDataFlyer, MobSpeedArea,
                   MobTriggerAction, MobSpawnerMobWeightsTable, MapExtraData, StaticColliderDataAsset,
                   OneWayPlatformData, LadderData, ZipLineData, LayerPortalData, ConveyorBeltData, AreaEffectorData,
                   FanZoneData, TeamGateData, DefenderCore, GameConfig, BotData, BotDifficultyData, UtilityAIData>();
    registerByName<ChanceFP, ChanceInt, EveryNthFrame, GameModeIs, CompareEntityRefs, ExtractAndCompareEntityRefs,
                   IsEntityRefNone, ItemExists, RaycastToEntity, FindClosestCharacter, FindLeader, HasStartingWeapon,
                   HasWeapon, IsCharacter, CompareProperty, IdleAction, MoveAndFight, SetEntityRef, SetEntityRefToNone,
                   SetEntityRefToSelf, SetTargetType>();
}

} // namespace detrix
