/*
 * Draws outfits for a character from its animations template, either with a caller's generator or,
 * for bots, from a seed made of the bot's id, and sets the asset's own id on loading.
 */
#include "game/data/assets/character_data_asset.h"

#include "game/character/animations/character_animations_binding.h"

namespace game {

std::vector<SkinItem> CharacterDataAsset::randomSkinItems(Option<std::uint8_t> numOfNonDefaultItems,
                                                          bool includeExclusiveItems, Rng rng) const {
    return animationsBindingTemplate->randomItems(numOfNonDefaultItems, includeExclusiveItems, rng);
}

// Multiplying one half of the id before the XOR keeps ids with two equal halves from all ending at
// the same seed.
std::vector<QGuid> CharacterDataAsset::botSkinItems(QGuid bot) const {
    constexpr std::uint8_t nonDefaultItems = 3;
    // Odd, so never 0, which a generator refuses.
    const std::uint64_t seed = (static_cast<std::uint64_t>(bot.mostSigBits) * 0x9e3779b97f4a7c15ULL ^
                                static_cast<std::uint64_t>(bot.leastSigBits)) |
                               1;
    std::vector<QGuid> items;
    for (const auto& item : randomSkinItems(some(nonDefaultItems), false, Rng(Rng::Seed(seed))))
        items.push_back(item.guid);
    return items;
}

void CharacterDataAsset::Loaded() {
    guid = UpgradableGuidU::fromString(*this);
    fillDefaults(*this);
}

} // namespace game
