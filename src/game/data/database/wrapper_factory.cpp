/*
 * Chooses the wrapper class for a simulation asset by the asset's type. A table holds one entry
 * for each wrapper class, with a test, a factory and a field accessor, and is searched from the
 * front, so its order decides between entries that fit the same object. Both createWrapper and
 * wrapperFields go through that search, which is how the fields read later belong to the class
 * created earlier.
 */
#include "game/data/database/wrapper_factory.h"

#include <algorithm>

#include "core/fields/codecs.h"
#include "game/data/assets/ability_assets.h"
#include "game/data/assets/character_data_asset.h"
#include "game/data/assets/game_config_asset.h"
#include "game/data/assets/map_asset.h"
#include "game/data/assets/simulation_config_asset.h"
#include "game/data/assets/weapon_data_asset.h"
#include "game/data/assets/world_assets.h"
#include "game/data/baked_particles.h"
#include "game/data/names.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/font.h"
#include "platform/lockstep/physics/settings.h"
#include "sim/data/assets.h"

namespace game {
namespace {

struct WrapperClass {
    bool (*fits)(const AssetObject&);
    Handle<AssetBase> (*create)(const std::shared_ptr<AssetObject>&);
    FieldRef (*fields)(AssetBase&);
};

// The cast to Data in the factory is unchecked, so create may be called only for an object that
// fits has accepted.
template <class Wrapper>
constexpr WrapperClass wrapperClass() {
    using Data = typename Wrapper::SettingsType;
    return {[](const AssetObject& object) { return assetCast<Data>(&object) != nullptr; },
            [](const std::shared_ptr<AssetObject>& object) -> Handle<AssetBase> {
                const auto wrapper = create<Wrapper>();
                wrapper->setSettings(std::static_pointer_cast<Data>(object));
                return wrapper;
            },
            [](AssetBase& wrapper) { return FieldRef::to(dynamic_cast<Wrapper&>(wrapper)); }};
}

/// A class comes before its family.
constexpr WrapperClass wrapperClasses[] = {
    wrapperClass<CharacterDataAsset>(),        wrapperClass<CharacterAbilityGhostAsset>(),
    wrapperClass<CharacterAbilityAsset>(),     wrapperClass<RangedWeaponDataAsset>(),
    wrapperClass<MeleeWeaponDataAsset>(),      wrapperClass<ProjectileAttackDataAsset>(),
    wrapperClass<InstantRayAttackDataAsset>(), wrapperClass<ImpactDataAsset>(),
    wrapperClass<ItemTypeDataAsset>(),         wrapperClass<MobDataAsset>(),
    wrapperClass<GameBodyReferenceAsset>(),    wrapperClass<MapAsset>(),
    wrapperClass<MapExtraDataAsset>(),         wrapperClass<GameConfigAsset>(),
    wrapperClass<SimulationConfigAsset>(),     wrapperClass<AssetOf<AssetObject>>(),
};

// The result is dereferenced without a test for the end because the last entry takes the base type
// AssetObject and so accepts what the others refuse. A new class has to go before it.
const WrapperClass& classFor(const AssetObject& object) {
    return *std::ranges::find_if(wrapperClasses, [&](const WrapperClass& candidate) { return candidate.fits(object); });
}

} // namespace

Handle<AssetBase> createWrapper(const std::shared_ptr<AssetObject>& object) { return classFor(*object).create(object); }

// The class is found from the wrapped object; a wrapper of another class makes the dynamic_cast to
// a reference throw std::bad_cast.
FieldRef wrapperFields(AssetBase& wrapper) { return classFor(wrapper.AssetObject()).fields(wrapper); }

} // namespace game
