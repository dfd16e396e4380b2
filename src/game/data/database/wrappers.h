/*
 * Pairs each listed simulation class with its wrapper class at compile time, then asks KestrumDB
 * for the wrapper at run time. The `of` declarations act as the table, WrapperOf reads the return
 * type of the overload that wins, and the GetKestrumAsset overloads pass that type to FindAsset.
 * An object is looked up by its address, a link by its guid and a reference by its id.
 */
#pragma once

#include "game/data/database/kestrum_db.h"
#include "sim/values/asset_fwd.h"

namespace lockstep {
struct Map;
struct SimulationConfig;
} // namespace lockstep

namespace game {

class CharacterAbilityAsset;
class CharacterAbilityGhostAsset;
class CharacterDataAsset;
class GameBodyReferenceAsset;
class GameConfigAsset;
class ImpactDataAsset;
class InstantRayAttackDataAsset;
class ItemTypeDataAsset;
class MapAsset;
class MapExtraDataAsset;
class MeleeWeaponDataAsset;
class MobDataAsset;
class ProjectileAttackDataAsset;
class RangedWeaponDataAsset;
class SimulationConfigAsset;
class WeaponDataAsset;

/// Overload resolution picks the wrapper of the nearest class that has one with fields. Never defined.
namespace wrapper_choice {
// The fallback: a class with no nearer overload converts to its AssetObject base and gets plain
// AssetBase. Such a class must be complete where WrapperOf names it, since the conversion needs
// its bases.
AssetBase* of(const AssetObject*);
CharacterAbilityAsset* of(const CharacterAbility*);
CharacterAbilityGhostAsset* of(const CharacterAbilityGhost*);
CharacterDataAsset* of(const CharacterData*);
GameBodyReferenceAsset* of(const GameBodyReference*);
GameConfigAsset* of(const GameConfig*);
ImpactDataAsset* of(const ImpactData*);
InstantRayAttackDataAsset* of(const InstantRayAttackData*);
ItemTypeDataAsset* of(const ItemTypeData*);
MapAsset* of(const Map*);
MapExtraDataAsset* of(const MapExtraData*);
MeleeWeaponDataAsset* of(const MeleeWeaponData*);
MobDataAsset* of(const MobData*);
ProjectileAttackDataAsset* of(const ProjectileAttackData*);
RangedWeaponDataAsset* of(const RangedWeaponData*);
SimulationConfigAsset* of(const SimulationConfig*);
WeaponDataAsset* of(const WeaponData*);
} // namespace wrapper_choice

// `decltype` never evaluates the call, so the null pointer is harmless and `of` needs no body. For
// MapExtraData the exact match returns MapExtraDataAsset*, and WrapperOf is MapExtraDataAsset.
template <class Data>
using WrapperOf = std::remove_pointer_t<decltype(wrapper_choice::of(static_cast<const Data*>(nullptr)))>;

/// The wrapper of a simulation asset, or null for none.
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const Data* data) {
    return KestrumDB::FindAsset<WrapperOf<Data>>(static_cast<const AssetObject*>(data));
}
template <std::derived_from<AssetObject> Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const Data& data) {
    // The address of a reference is not null, so this path does not meet the null case of the
    // pointer overload.
    return GetKestrumAsset(&data);
}
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const AssetLink<Data>& link) {
    return KestrumDB::FindAsset<WrapperOf<Data>>(link.guid);
}
template <class Data>
Handle<WrapperOf<Data>> GetKestrumAsset(const AssetRef<Data>& reference) {
    return KestrumDB::FindAsset<WrapperOf<Data>>(reference.id);
}

} // namespace game
