/*
 * Pairs each configured character with its animation config once, at construction, so that later
 * item lookups only walk this list.
 */
#include "game/character/animations/game_config_init.h"

#include "game/character/animations/skin_items.h"

namespace game {

GameConfigAsset::Init::Init(Handle<GameConfigAsset> game) : game(game) {
    for (const auto& character : game->charactersData.characters) {
        const auto* animations = CharacterAnimationConfig::db().find(character);
        // Stops at the first character without a config and names it, or says `none` for an empty
        // handle.
        if (!animations)
            fail<InvalidOperationException>("Character {0} not found!", character ? character->name() : "none");
        characters.push_back({character, animations});
    }
}

Option<CharacterDataAsset::Init> GameConfigAsset::Init::characterForItem(QGuid skinItem) const {
    for (const auto& character : characters) {
        if (character.animationCfg->byGuid.find(skinItem)) return some(character);
    }
    return None;
}

} // namespace game
