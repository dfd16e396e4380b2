#pragma once

#include "progression/data/database/wrappers.h"
#include "progression/metagame/economy/level_formula.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/technologies/technologies.h"

namespace game {

struct IWithDisplayName {
    std::string displayName;
};

/// What characters and ranged weapons have in common: a player unlocks them, levels them and researches their trees.
struct IWithDisplayNameAndTechs : IWithDisplayName {
    std::string analyticsName, description;
    Handle<Sprite> tokenSprite;
    UnlockCostSoft unlockCost;
    LevelFormula levelFormula;
    data::Technologies technologies;
    float botDistributionWeight = 1;
    QEL_FIELDS(displayName, analyticsName, description, tokenSprite, unlockCost, levelFormula, technologies,
               botDistributionWeight)

protected:
    /// Derives from `asset` the analytics name and the slot guids that its file leaves out.
    void fillDefaults(const AssetBase& asset);
};

namespace UpgradableGuidU {

/// Throws when the asset's guid text is no GUID.
UpgradableGuid fromString(const AssetBase& asset);

template <class T>
Handle<T> getKestrumAsset(const UpgradableGuid& guid) {
    return KestrumDB::FindAsset<T>(guid.asString());
}
/// These two load the database if need be.
Handle<CharacterDataAsset> getCharacterKestrumAsset(const UpgradableGuid& guid);
Handle<RangedWeaponDataAsset> getWeaponKestrumAsset(const UpgradableGuid& guid);

} // namespace UpgradableGuidU

/// Each gives an error text for an asset of another class, and throws when there is no such asset.
namespace DBUtils {
Either<std::string, Handle<Sprite>> upgradableTokenIcon(const UpgradableGuid& id);
Either<std::string, Handle<Sprite>> upgradableInventoryIcon(const UpgradableGuid& id);
Either<std::string, std::string> upgradableTokenDisplayName(const UpgradableGuid& id);
} // namespace DBUtils

} // namespace game
