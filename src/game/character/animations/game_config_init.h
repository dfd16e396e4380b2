#pragma once

#include "progression/data/assets/game_config_asset.h"

namespace game {

struct GameConfigAsset::Init {
    /// Loads every character's rig.
    explicit Init(Handle<GameConfigAsset> game);

    /// The first character that can wear it.
    Option<CharacterDataAsset::Init> characterForItem(QGuid skinItem) const;

    Handle<GameConfigAsset> game;
    /// In the configured order.
    std::vector<CharacterDataAsset::Init> characters;
};

} // namespace game
