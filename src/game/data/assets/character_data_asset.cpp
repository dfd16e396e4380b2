#include "game/data/assets/character_data_asset.h"

#include "game/character/animations/character_animations_binding.h"

namespace game {

std::vector<SkinItem> CharacterDataAsset::randomSkinItems(Option<std::uint8_t> numOfNonDefaultItems,
                                                          bool includeExclusiveItems, Rng rng) const {
    return animationsBindingTemplate->randomItems(numOfNonDefaultItems, includeExclusiveItems, rng);
}

void CharacterDataAsset::Loaded() {
    guid = UpgradableGuidU::fromString(*this);
    fillDefaults(*this);
}

} // namespace game
