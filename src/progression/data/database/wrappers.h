/*
 * Maps each simulation asset class to its client wrapper at compile time, then fetches the wrapper
 * from `KestrumDB` under that type. The aliases and forward declarations supply the wrapper names,
 * the `of` overloads pair them with the data classes, and `WrapperOf` reads a pairing without
 * calling anything. The `GetKestrumAsset` overloads differ only in what identifies the asset: an
 * object, a link's GUID or a reference's id. A new asset class needs both a wrapper name and a
 * line in the macro list. Without that line it still compiles, but resolves to the wrapper of its
 * nearest listed base.
 */
#pragma once

#include "progression/data/database/kestrum_db.h"
#include "sim/values/asset_fwd.h"

// The client's wrapper of every class of simulation asset. A wrapper is named after the class it wraps with `Asset`
// appended; those that add fields are classes of their own (data/assets/), the rest are `AssetOf` aliases. A family
// base wraps the simulation's base of that family, and its members derive from it, so that looking an asset up as
// `ImpactDataAsset` finds every kind of impact.

namespace lockstep {
// The namespace has to match that of the definition. The same name declared elsewhere would be a
// new, unrelated type, and its overload of `of` would never match the real one.
struct Map;
struct SimulationConfig;
} // namespace lockstep

namespace detrix {
// A declared name is enough for an alias and for a `const Data*` parameter. Passing an object or
// pointer of such a class to `GetKestrumAsset` takes the full definition, because the compiler
// must see that it derives from `AssetObject`.
struct AIAction;
struct BlackboardAIAction;
struct BlackboardDecision;
struct ChanceFP;
struct ChanceInt;
struct CharacterAIAction;
// The two bot families are not parallel. Character decisions sit below blackboard decisions, so
// `HasWeaponAsset` is also a `BlackboardDecisionAsset`. Character actions sit directly below
// `AIActionAsset`, so `MoveAndFightAsset` is not a `BlackboardAIActionAsset`.
struct CharacterDecision;
struct CompareEntityRefs;
struct CompareProperty;
struct EveryNthFrame;
struct ExtractAndCompareEntityRefs;
struct FindClosestCharacter;
struct FindLeader;
struct GameModeIs;
struct HasStartingWeapon;
struct HasWeapon;
struct HFSMDecision;
struct IdleAction;
struct IsCharacter;
struct IsEntityRefNone;
struct ItemExists;
struct MoveAndFight;
struct RaycastToEntity;
struct SetEntityRef;
struct SetEntityRefToNone;
struct SetEntityRefToSelf;
struct SetTargetType;
} // namespace detrix

namespace game {

// With fields of their own.
class CharacterAbilityAsset;
// The one ability declared as a class here, while the other abilities are aliases. The macro list
// doesn't care which it is, since it only forms the name `CharacterAbilityGhostAsset`.
class CharacterAbilityGhostAsset;
class CharacterDataAsset;
class GameBodyReferenceAsset;
class GameConfigAsset;
// A family base with fields. `ImpactDataAOEAsset` reaches it through
// `ImpactDataTargetNotRequiredAsset`, while `ImpactDataPointAsset` names it directly. Naming those
// aliases needs only this declaration, but using a member of one instantiates the template and
// then needs this class complete.
class ImpactDataAsset;
class InstantRayAttackDataAsset;
class ItemTypeDataAsset;
class MapAsset;
class MapExtraDataAsset;
class MeleeWeaponDataAsset;
class MobDataAsset;
// Its base is set where the class is defined and can't be read from this line, unlike the aliased
// attacks, which name `RangedAttackDataAsset` as theirs.
class ProjectileAttackDataAsset;
class RandomnessTableAsset;
class RangedWeaponDataAsset;
class SimulationConfigAsset;
class WeaponDataAsset;

// Family bases without fields.
using AttackDataAsset = AssetOf<AttackData>;
using RangedAttackDataAsset = AssetOf<RangedAttackData, AttackDataAsset>;
using ImpactDataTargetNotRequiredAsset = AssetOf<ImpactDataTargetNotRequired, ImpactDataAsset>;
/// The bots' decisions and actions.
using HFSMDecisionAsset = AssetOf<HFSMDecision>;
using AIActionAsset = AssetOf<AIAction>;
using BlackboardDecisionAsset = AssetOf<BlackboardDecision, HFSMDecisionAsset>;
using CharacterDecisionAsset = AssetOf<CharacterDecision, BlackboardDecisionAsset>;
using BlackboardAIActionAsset = AssetOf<BlackboardAIAction, AIActionAsset>;
using CharacterAIActionAsset = AssetOf<CharacterAIAction, AIActionAsset>;

using CharacterPhysicsDataAsset = AssetOf<CharacterPhysicsData>;
using BodyMaterialTypeDataAsset = AssetOf<BodyMaterialTypeData>;
using DamageTypeDataAsset = AssetOf<DamageTypeData>;
using EffectsDataAssetAsset = AssetOf<EffectsDataAsset>;
using DropWeaponDataAsset = AssetOf<DropWeaponData>;
using ExtinguishFireDataAsset = AssetOf<ExtinguishFireData>;

using CharacterAbilityDashAsset = AssetOf<CharacterAbilityDash, CharacterAbilityAsset>;
using CharacterAbilityDoNothingAsset = AssetOf<CharacterAbilityDoNothing, CharacterAbilityAsset>;
using CharacterAbilityFireLizardAsset = AssetOf<CharacterAbilityFireLizard, CharacterAbilityAsset>;
using CharacterAbilityFireWeaponAsset = AssetOf<CharacterAbilityFireWeapon, CharacterAbilityAsset>;
using CharacterAbilityIceBlockAsset = AssetOf<CharacterAbilityIceBlock, CharacterAbilityAsset>;
using CharacterAbilityInvisibilityAsset = AssetOf<CharacterAbilityInvisibility, CharacterAbilityAsset>;
using CharacterAbilityMoveFasterAsset = AssetOf<CharacterAbilityMoveFaster, CharacterAbilityAsset>;
using CharacterAbilityPushAwayAsset = AssetOf<CharacterAbilityPushAway, CharacterAbilityAsset>;
using CharacterAbilityRocketJumpAsset = AssetOf<CharacterAbilityRocketJump, CharacterAbilityAsset>;
using CharacterAbilityShootGameBodyAsset = AssetOf<CharacterAbilityShootGameBody, CharacterAbilityAsset>;
using CharacterAbilityTeleportAsset = AssetOf<CharacterAbilityTeleport, CharacterAbilityAsset>;

using MeleeAttackDataAsset = AssetOf<MeleeAttackData, AttackDataAsset>;
using FireParticleAttackDataAsset = AssetOf<FireParticleAttackData, RangedAttackDataAsset>;
using GameBodyAttackDataAsset = AssetOf<GameBodyAttackData, RangedAttackDataAsset>;
using ItemAttackDataAsset = AssetOf<ItemAttackData, RangedAttackDataAsset>;

using ImpactDataPointAsset = AssetOf<ImpactDataPoint, ImpactDataAsset>;
using ImpactDataAOEAsset = AssetOf<ImpactDataAOE, ImpactDataTargetNotRequiredAsset>;
using ImpactDataDonutAsset = AssetOf<ImpactDataDonut, ImpactDataTargetNotRequiredAsset>;
using ImpactDataZeroAsset = AssetOf<ImpactDataZero, ImpactDataTargetNotRequiredAsset>;

using ItemTypeDataArmorAsset = AssetOf<ItemTypeDataArmor, ItemTypeDataAsset>;
using ItemTypeDataCoinAsset = AssetOf<ItemTypeDataCoin, ItemTypeDataAsset>;
using ItemTypeDataFlagAsset = AssetOf<ItemTypeDataFlag, ItemTypeDataAsset>;
using ItemTypeDataHealthAsset = AssetOf<ItemTypeDataHealth, ItemTypeDataAsset>;
using ItemTypeDataRangedWeaponAsset = AssetOf<ItemTypeDataRangedWeapon, ItemTypeDataAsset>;
using ItemTypeDataSpecialAsset = AssetOf<ItemTypeDataSpecial, ItemTypeDataAsset>;

using AreaEffectorDataAsset = AssetOf<AreaEffectorData>;
using ConveyorBeltDataAsset = AssetOf<ConveyorBeltData>;
using DamageOverTimeZoneDataAsset = AssetOf<DamageOverTimeZoneData>;
using DefenderCoreAsset = AssetOf<DefenderCore>;
using FanZoneDataAsset = AssetOf<FanZoneData>;
using LadderDataAsset = AssetOf<LadderData>;
using LayerPortalDataAsset = AssetOf<LayerPortalData>;
using OneWayPlatformDataAsset = AssetOf<OneWayPlatformData>;
using StaticColliderDataAssetAsset = AssetOf<StaticColliderDataAsset>;
using TeamGateDataAsset = AssetOf<TeamGateData>;
using ZipLineDataAsset = AssetOf<ZipLineData>;

using MobDataFlyerAsset = AssetOf<MobDataFlyer, MobDataAsset>;
using MobDataWalkerAsset = AssetOf<MobDataWalker, MobDataAsset>;
using MobSpawnerMobWeightsTableAsset = AssetOf<MobSpawnerMobWeightsTable>;
using MobSpeedAreaAsset = AssetOf<MobSpeedArea>;
using MobTriggerActionAsset = AssetOf<MobTriggerAction>;

using ChanceTableAsset = AssetOf<ChanceTable, RandomnessTableAsset>;
using WeightsTableAsset = AssetOf<WeightsTable, RandomnessTableAsset>;

using BotDataAsset = AssetOf<BotData>;
using BotDifficultyDataAsset = AssetOf<BotDifficultyData>;
using UtilityAIDataAsset = AssetOf<UtilityAIData>;

using ChanceFPAsset = AssetOf<ChanceFP, HFSMDecisionAsset>;
using ChanceIntAsset = AssetOf<ChanceInt, HFSMDecisionAsset>;
using EveryNthFrameAsset = AssetOf<EveryNthFrame, HFSMDecisionAsset>;
using GameModeIsAsset = AssetOf<GameModeIs, HFSMDecisionAsset>;
using CompareEntityRefsAsset = AssetOf<CompareEntityRefs, BlackboardDecisionAsset>;
using ExtractAndCompareEntityRefsAsset = AssetOf<ExtractAndCompareEntityRefs, BlackboardDecisionAsset>;
using IsEntityRefNoneAsset = AssetOf<IsEntityRefNone, BlackboardDecisionAsset>;
using ItemExistsAsset = AssetOf<ItemExists, BlackboardDecisionAsset>;
using RaycastToEntityAsset = AssetOf<RaycastToEntity, BlackboardDecisionAsset>;
using ComparePropertyAsset = AssetOf<CompareProperty, CharacterDecisionAsset>;
using FindClosestCharacterAsset = AssetOf<FindClosestCharacter, CharacterDecisionAsset>;
using FindLeaderAsset = AssetOf<FindLeader, CharacterDecisionAsset>;
using HasStartingWeaponAsset = AssetOf<HasStartingWeapon, CharacterDecisionAsset>;
using HasWeaponAsset = AssetOf<HasWeapon, CharacterDecisionAsset>;
using IsCharacterAsset = AssetOf<IsCharacter, CharacterDecisionAsset>;
using IdleActionAsset = AssetOf<IdleAction, AIActionAsset>;
using MoveAndFightAsset = AssetOf<MoveAndFight, CharacterAIActionAsset>;
using SetEntityRefAsset = AssetOf<SetEntityRef, BlackboardAIActionAsset>;
using SetEntityRefToNoneAsset = AssetOf<SetEntityRefToNone, BlackboardAIActionAsset>;
using SetEntityRefToSelfAsset = AssetOf<SetEntityRefToSelf, BlackboardAIActionAsset>;
using SetTargetTypeAsset = AssetOf<SetTargetType, BlackboardAIActionAsset>;

/// Overload resolution picks the wrapper of the nearest class. Never defined.
namespace wrapper_choice {
// The fallback for a class derived from `AssetObject` that has no closer overload. `WrapperOf` is
// then plain `AssetBase`, so the caller gets a handle without the members of any particular
// wrapper.
AssetBase* of(const AssetObject*);
// Pastes `Asset` onto the class name, so `MeleeAttackData` becomes `MeleeAttackDataAsset* of(const
// MeleeAttackData*);`. The parameter type is what overload resolution compares, and the return
// type carries the answer. `EffectsDataAsset` gives `EffectsDataAssetAsset`, which is why that
// alias has the doubled ending. The argument must be a single unqualified name, and the wrapper
// must already be declared above, or the line doesn't compile.
#define GAME_WRAPPER_CHOICE(Data) Data##Asset* of(const Data*);
// The order of these lines has no effect. An exact match beats a conversion to a base, and a
// nearer base beats a farther one. For `ImpactDataAOE` the overloads for
// `ImpactDataTargetNotRequired`, `ImpactData` and `AssetObject` fit as well, but its own wins. If
// its line were removed, the choice would move to `ImpactDataTargetNotRequiredAsset` with no
// error.
GAME_WRAPPER_CHOICE(GameConfig)
GAME_WRAPPER_CHOICE(SimulationConfig)
GAME_WRAPPER_CHOICE(Map)
GAME_WRAPPER_CHOICE(MapExtraData)
GAME_WRAPPER_CHOICE(CharacterData)
GAME_WRAPPER_CHOICE(CharacterPhysicsData)
GAME_WRAPPER_CHOICE(BodyMaterialTypeData)
GAME_WRAPPER_CHOICE(DamageTypeData)
GAME_WRAPPER_CHOICE(EffectsDataAsset)
GAME_WRAPPER_CHOICE(DropWeaponData)
GAME_WRAPPER_CHOICE(ExtinguishFireData)
GAME_WRAPPER_CHOICE(CharacterAbility)
GAME_WRAPPER_CHOICE(CharacterAbilityDash)
GAME_WRAPPER_CHOICE(CharacterAbilityDoNothing)
GAME_WRAPPER_CHOICE(CharacterAbilityFireLizard)
GAME_WRAPPER_CHOICE(CharacterAbilityFireWeapon)
GAME_WRAPPER_CHOICE(CharacterAbilityGhost)
GAME_WRAPPER_CHOICE(CharacterAbilityIceBlock)
GAME_WRAPPER_CHOICE(CharacterAbilityInvisibility)
GAME_WRAPPER_CHOICE(CharacterAbilityMoveFaster)
GAME_WRAPPER_CHOICE(CharacterAbilityPushAway)
GAME_WRAPPER_CHOICE(CharacterAbilityRocketJump)
GAME_WRAPPER_CHOICE(CharacterAbilityShootGameBody)
GAME_WRAPPER_CHOICE(CharacterAbilityTeleport)
GAME_WRAPPER_CHOICE(WeaponData)
GAME_WRAPPER_CHOICE(RangedWeaponData)
GAME_WRAPPER_CHOICE(MeleeWeaponData)
GAME_WRAPPER_CHOICE(AttackData)
GAME_WRAPPER_CHOICE(RangedAttackData)
GAME_WRAPPER_CHOICE(MeleeAttackData)
GAME_WRAPPER_CHOICE(ProjectileAttackData)
GAME_WRAPPER_CHOICE(InstantRayAttackData)
GAME_WRAPPER_CHOICE(FireParticleAttackData)
GAME_WRAPPER_CHOICE(GameBodyAttackData)
GAME_WRAPPER_CHOICE(ItemAttackData)
GAME_WRAPPER_CHOICE(ImpactData)
GAME_WRAPPER_CHOICE(ImpactDataPoint)
GAME_WRAPPER_CHOICE(ImpactDataTargetNotRequired)
GAME_WRAPPER_CHOICE(ImpactDataAOE)
GAME_WRAPPER_CHOICE(ImpactDataDonut)
GAME_WRAPPER_CHOICE(ImpactDataZero)
GAME_WRAPPER_CHOICE(ItemTypeData)
GAME_WRAPPER_CHOICE(ItemTypeDataArmor)
GAME_WRAPPER_CHOICE(ItemTypeDataCoin)
GAME_WRAPPER_CHOICE(ItemTypeDataFlag)
GAME_WRAPPER_CHOICE(ItemTypeDataHealth)
GAME_WRAPPER_CHOICE(ItemTypeDataRangedWeapon)
GAME_WRAPPER_CHOICE(ItemTypeDataSpecial)
GAME_WRAPPER_CHOICE(AreaEffectorData)
GAME_WRAPPER_CHOICE(ConveyorBeltData)
GAME_WRAPPER_CHOICE(DamageOverTimeZoneData)
GAME_WRAPPER_CHOICE(DefenderCore)
GAME_WRAPPER_CHOICE(FanZoneData)
GAME_WRAPPER_CHOICE(GameBodyReference)
GAME_WRAPPER_CHOICE(LadderData)
GAME_WRAPPER_CHOICE(LayerPortalData)
GAME_WRAPPER_CHOICE(OneWayPlatformData)
GAME_WRAPPER_CHOICE(StaticColliderDataAsset)
GAME_WRAPPER_CHOICE(TeamGateData)
GAME_WRAPPER_CHOICE(ZipLineData)
GAME_WRAPPER_CHOICE(MobData)
GAME_WRAPPER_CHOICE(MobDataFlyer)
GAME_WRAPPER_CHOICE(MobDataWalker)
GAME_WRAPPER_CHOICE(MobSpawnerMobWeightsTable)
GAME_WRAPPER_CHOICE(MobSpeedArea)
GAME_WRAPPER_CHOICE(MobTriggerAction)
GAME_WRAPPER_CHOICE(RandomnessTable)
GAME_WRAPPER_CHOICE(ChanceTable)
GAME_WRAPPER_CHOICE(WeightsTable)
GAME_WRAPPER_CHOICE(BotData)
GAME_WRAPPER_CHOICE(BotDifficultyData)
GAME_WRAPPER_CHOICE(UtilityAIData)
GAME_WRAPPER_CHOICE(HFSMDecision)
GAME_WRAPPER_CHOICE(AIAction)
GAME_WRAPPER_CHOICE(BlackboardDecision)
GAME_WRAPPER_CHOICE(CharacterDecision)
GAME_WRAPPER_CHOICE(ChanceFP)
GAME_WRAPPER_CHOICE(ChanceInt)
GAME_WRAPPER_CHOICE(EveryNthFrame)
GAME_WRAPPER_CHOICE(GameModeIs)
GAME_WRAPPER_CHOICE(CompareEntityRefs)
GAME_WRAPPER_CHOICE(ExtractAndCompareEntityRefs)
GAME_WRAPPER_CHOICE(IsEntityRefNone)
GAME_WRAPPER_CHOICE(ItemExists)
GAME_WRAPPER_CHOICE(RaycastToEntity)
GAME_WRAPPER_CHOICE(CompareProperty)
GAME_WRAPPER_CHOICE(FindClosestCharacter)
GAME_WRAPPER_CHOICE(FindLeader)
GAME_WRAPPER_CHOICE(HasStartingWeapon)
GAME_WRAPPER_CHOICE(HasWeapon)
GAME_WRAPPER_CHOICE(IsCharacter)
GAME_WRAPPER_CHOICE(BlackboardAIAction)
GAME_WRAPPER_CHOICE(CharacterAIAction)
GAME_WRAPPER_CHOICE(IdleAction)
GAME_WRAPPER_CHOICE(MoveAndFight)
GAME_WRAPPER_CHOICE(SetEntityRef)
GAME_WRAPPER_CHOICE(SetEntityRefToNone)
GAME_WRAPPER_CHOICE(SetEntityRefToSelf)
GAME_WRAPPER_CHOICE(SetTargetType)
#undef GAME_WRAPPER_CHOICE
} // namespace wrapper_choice

// `decltype` doesn't evaluate its operand, so the null pointer is never used and `of` needs no
// body. For `MeleeAttackData` the chosen overload returns `MeleeAttackDataAsset*`, and removing
// the pointer leaves `MeleeAttackDataAsset`. The choice follows the static type: a `const
// AttackData*` that points at a `MeleeAttackData` gives `AttackDataAsset`, which still fits
// because the melee wrapper derives from it.
template <class Data>
using WrapperOf = std::remove_pointer_t<decltype(wrapper_choice::of(static_cast<const Data*>(nullptr)))>;

/// The wrapper of a simulation asset, or null for none or for a wrapper of another class.
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const Data* data) {
    // The cast to the base gives the lookup one argument type for every asset class, and the
    // wanted wrapper travels only as the template argument. A null pointer stays null through the
    // cast.
    return KestrumDB::FindAsset<WrapperOf<Data>>(static_cast<const AssetObject*>(data));
}
// The constraint limits this overload to asset objects, so any other type drops out during
// overload resolution instead of failing inside the body. `AssetObject` itself also satisfies it
// and gets an `AssetBase` handle.
template <std::derived_from<AssetObject> Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const Data& data) {
    // The address of a reference is not null, so a null result here comes from the lookup and not
    // from a missing argument.
    return GetKestrumAsset(&data);
}
// `Data` is deduced from the link's own type, so the caller never spells out the wrapper. An
// `AssetLink<Map>` works even where `Map` is only declared, because the exact overload needs no
// conversion to a base.
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const AssetLink<Data>& link) {
    // Searches by the GUID that the link stores, so the simulation object itself is not touched
    // here.
    return KestrumDB::FindAsset<WrapperOf<Data>>(link.guid);
}
// The declared type of the reference decides the handle: an `AssetRef<WeaponData>` gives a
// `WeaponDataAsset` handle even when the asset is a ranged weapon.
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const AssetRef<Data>& reference) {
    // Uses the id in place of a GUID. As with the link, no object is needed to ask.
    return KestrumDB::FindAsset<WrapperOf<Data>>(reference.id);
}

} // namespace game
