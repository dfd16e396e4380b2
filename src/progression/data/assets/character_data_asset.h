#pragma once

#include "progression/data/assets/upgradable.h"

namespace game {

struct CharacterAnimationConfig;

class CharacterDataAsset final : public AssetOf<CharacterData>, public IWithDisplayNameAndTechs {
public:
    /// A character with what it can wear, for the menus.
    struct Init {
        Handle<CharacterDataAsset> asset;
        /// An entry of `CharacterAnimationConfig::db`.
        const CharacterAnimationConfig* animationCfg = nullptr;

        bool operator==(const Init&) const = default;
    };

    /// The view in a match.
    Deferred<CharacterBinding> characterTemplate;
    Deferred<CharacterAnimationsBinding> animationsBindingTemplate;
    Handle<Sprite> icon;
    std::uint32_t botDistributionMinLevel = 0;
    QEL_DERIVED_FIELDS(IWithDisplayNameAndTechs, characterTemplate, animationsBindingTemplate, icon,
                       botDistributionMinLevel)

    /// Set by `Loaded`.
    UpgradableGuid guid;

    CharacterDataLink link() const { return AssetObject().guid; }

    void Loaded() override;
};

} // namespace game
