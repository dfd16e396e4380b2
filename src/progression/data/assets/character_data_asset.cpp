/*
 * Derives a loaded character's guid and its missing defaults from the asset itself.
 */
#include "progression/data/assets/character_data_asset.h"

namespace game {

void CharacterDataAsset::Loaded() {
    guid = UpgradableGuidU::fromString(*this);
    fillDefaults(*this);
}

} // namespace game
