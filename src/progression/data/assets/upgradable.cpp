/*
 * Leads from an upgradable's guid to its asset or to one field of it, and from an asset's text id
 * to the guid. The icon and name lookups share `fieldOf`, which reports an asset of an unsuitable
 * type as a Left with a message.
 */
#include "progression/data/assets/upgradable.h"

#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"

namespace game {
namespace {

// The cast tests the asset's real class, so `Owner` may be a mixin that `AssetBase` knows nothing
// of. A character asked for its `inventorySprite` gives a Left, since only the weapon class has
// that field; an id without an asset throws before the cast.
template <class Owner, class Value>
Either<std::string, Value> fieldOf(const UpgradableGuid& id, Value Owner::*field, std::string_view what) {
    const AssetBase& asset = *KestrumDB2::FindAssetOrThrow<AssetBase>(id.asString());
    if (const auto* owner = dynamic_cast<const Owner*>(&asset)) return Either<std::string, Value>::Right(owner->*field);
    return Either<std::string, Value>::Left(
        format("Could not find {0} for type {1}", what, shortTypeName(typeid(asset))));
}

} // namespace

void IWithDisplayNameAndTechs::fillDefaults(const AssetBase& asset) {
    // Only an empty name is replaced, so a configured one survives.
    if (analyticsName.empty()) analyticsName = asset.name();
    technologies.deriveMissingGuids(asset.AssetObject().guid);
}

UpgradableGuid UpgradableGuidU::fromString(const AssetBase& asset) {
    const std::string& text = asset.AssetObject().guid;
    QGuid guid;
    // The id must parse as a guid, since an upgradable is known by that value; any other text
    // stops the load here.
    if (!QGuid::tryParseAllocating(text, guid)) fail("Guid is a string '{0}' instead of guid on {1}!", text, asset);
    return UpgradableGuid(guid);
}

Handle<CharacterDataAsset> UpgradableGuidU::getCharacterKestrumAsset(const UpgradableGuid& guid) {
    // Comes before the lookup, so this may be the first use of the database.
    KestrumDB::Init();
    return getKestrumAsset<CharacterDataAsset>(guid);
}

Handle<RangedWeaponDataAsset> UpgradableGuidU::getWeaponKestrumAsset(const UpgradableGuid& guid) {
    KestrumDB::Init();
    return getKestrumAsset<RangedWeaponDataAsset>(guid);
}

Either<std::string, Handle<Sprite>> DBUtils::upgradableTokenIcon(const UpgradableGuid& id) {
    return fieldOf(id, &IWithDisplayNameAndTechs::tokenSprite, "token sprite");
}

Either<std::string, Handle<Sprite>> DBUtils::upgradableInventoryIcon(const UpgradableGuid& id) {
    return fieldOf(id, &RangedWeaponDataAsset::inventorySprite, "inventory sprite");
}

Either<std::string, std::string> DBUtils::upgradableTokenDisplayName(const UpgradableGuid& id) {
    return fieldOf(id, &IWithDisplayName::displayName, "token display name");
}

} // namespace game
