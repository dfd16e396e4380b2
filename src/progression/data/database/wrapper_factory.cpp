/*
 * Finds the wrapper class that belongs to a simulation asset, so that the loader can create it and
 * read its fields without naming a class. One list of wrapper classes expands at compile time into
 * records that hold a name, type infos and two functions. Two maps point into that list, one by
 * name and one by wrapped class. The table is built on first use and does not change afterwards.
 */
#include "progression/data/database/wrapper_factory.h"

#include <map>
#include <typeindex>

#include "core/fields/codecs.h"
#include "core/text/type_name.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/font.h"
#include "platform/lockstep/physics/settings.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/assets/simulation_config_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/baked_particles.h"
#include "progression/data/names.h"
#include "sim/bots/blackboard/actions.h"
#include "sim/bots/blackboard/decisions.h"
#include "sim/data/assets.h"

namespace game {
namespace {

template <class Wrapper>
WrapperType wrapperType() {
    using Data = typename Wrapper::SettingsType;
    // The lambdas capture nothing, which lets them convert to the plain function pointers of
    // `WrapperType`.
    return {shortTypeName<Data>() + "Asset", &typeid(Data), &typeid(Wrapper),
            [](const std::shared_ptr<AssetObject>& object) -> Handle<AssetBase> {
                const auto wrapper = create<Wrapper>();
                // The cast is unchecked, so `object` must really be a `Data`. That holds for a
                // record chosen by `WrapperTypes::of`, and the plain record's `AssetObject` fits
                // whatever object it gets.
                wrapper->setSettings(std::static_pointer_cast<Data>(object));
                return wrapper;
            },
            [](AssetBase& wrapper) { return FieldRef::to(dynamic_cast<Wrapper&>(wrapper)); }};
}

template <class... Wrappers>
std::vector<WrapperType> wrapperTypes() {
    return {wrapperType<Wrappers>()...};
}

struct Table {
    // A new wrapper class must be listed here; otherwise its assets fall back to `plain`, which
    // has no fields to read. The order is the one that `all()` hands out.
    std::vector<WrapperType> all = wrapperTypes<
        GameConfigAsset, SimulationConfigAsset, MapAsset, MapExtraDataAsset, CharacterDataAsset,
        CharacterPhysicsDataAsset, BodyMaterialTypeDataAsset, DamageTypeDataAsset, EffectsDataAssetAsset,
        DropWeaponDataAsset, ExtinguishFireDataAsset, CharacterAbilityDashAsset, CharacterAbilityDoNothingAsset,
        CharacterAbilityFireLizardAsset, CharacterAbilityFireWeaponAsset, CharacterAbilityGhostAsset,
        CharacterAbilityIceBlockAsset, CharacterAbilityInvisibilityAsset, CharacterAbilityMoveFasterAsset,
        CharacterAbilityPushAwayAsset, CharacterAbilityRocketJumpAsset, CharacterAbilityShootGameBodyAsset,
        CharacterAbilityTeleportAsset, RangedWeaponDataAsset, MeleeWeaponDataAsset, MeleeAttackDataAsset,
        ProjectileAttackDataAsset, InstantRayAttackDataAsset, FireParticleAttackDataAsset, GameBodyAttackDataAsset,
        ItemAttackDataAsset, ImpactDataPointAsset, ImpactDataAOEAsset, ImpactDataDonutAsset, ImpactDataZeroAsset,
        ItemTypeDataArmorAsset, ItemTypeDataCoinAsset, ItemTypeDataFlagAsset, ItemTypeDataHealthAsset,
        ItemTypeDataRangedWeaponAsset, ItemTypeDataSpecialAsset, AreaEffectorDataAsset, ConveyorBeltDataAsset,
        DamageOverTimeZoneDataAsset, DefenderCoreAsset, FanZoneDataAsset, GameBodyReferenceAsset, LadderDataAsset,
        LayerPortalDataAsset, OneWayPlatformDataAsset, StaticColliderDataAssetAsset, TeamGateDataAsset,
        ZipLineDataAsset, MobDataFlyerAsset, MobDataWalkerAsset, MobSpawnerMobWeightsTableAsset, MobSpeedAreaAsset,
        MobTriggerActionAsset, ChanceTableAsset, WeightsTableAsset, BotDataAsset, BotDifficultyDataAsset,
        UtilityAIDataAsset, ChanceFPAsset, ChanceIntAsset, EveryNthFrameAsset, GameModeIsAsset, CompareEntityRefsAsset,
        ExtractAndCompareEntityRefsAsset, IsEntityRefNoneAsset, ItemExistsAsset, RaycastToEntityAsset,
        ComparePropertyAsset, FindClosestCharacterAsset, FindLeaderAsset, HasStartingWeaponAsset, HasWeaponAsset,
        IsCharacterAsset, IdleActionAsset, MoveAndFightAsset, SetEntityRefAsset, SetEntityRefToNoneAsset,
        SetEntityRefToSelfAsset, SetTargetTypeAsset>();
    // Kept out of `all`, so neither a search by name nor the full list yields it.
    WrapperType plain = wrapperType<AssetOf<AssetObject>>();
    // Both maps point at elements of `all`, which must therefore not grow or be copied elsewhere
    // once they are filled.
    std::map<std::string, const WrapperType*, std::less<>> byName;
    std::map<std::type_index, const WrapperType*> bySettings;

    Table() {
        for (const WrapperType& type : all) {
            // `emplace` keeps the first entry if a key comes twice.
            byName.emplace(type.name, &type);
            bySettings.emplace(*type.settings, &type);
        }
    }
};

const Table& table() {
    // Never deleted, so the pointers and references handed out stay valid until the process ends.
    static const auto& instance = *new Table;
    return instance;
}

} // namespace

const WrapperType* WrapperTypes::find(std::string_view name) {
    const auto found = table().byName.find(name);
    return found == table().byName.end() ? nullptr : found->second;
}

const WrapperType& WrapperTypes::of(const AssetObject& object) {
    // `typeid` of the reference gives the object's actual class. The match is exact: a subclass
    // without its own record gets `plain`, not its parent's wrapper.
    const auto found = table().bySettings.find(typeid(object));
    return found == table().bySettings.end() ? table().plain : *found->second;
}

const std::vector<WrapperType>& WrapperTypes::all() { return table().all; }

Handle<AssetBase> createWrapper(const std::shared_ptr<AssetObject>& object) {
    // Reads the class from the object itself, so `object` must not be null.
    return WrapperTypes::of(*object).create(object);
}

// Chooses the record anew from the wrapped object. The wrapper must still hold an object of the
// class it was created for, since the record's `dynamic_cast` throws `std::bad_cast` on a
// mismatch.
FieldRef wrapperFields(AssetBase& wrapper) { return WrapperTypes::of(wrapper.AssetObject()).fields(wrapper); }

} // namespace game
