#pragma once

#include "game/data/assets/upgradable.h"

namespace game {

struct CharacterAnimationConfig;
struct SkinItem;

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

    /// A new body below `parent`, with its feet or its centre on the parent's origin.
    Handle<CharacterAnimationsBinding> instantiateVisuals(Transform& parent, float scale, bool pivotAtFeet) const;
    /// One item of each type; see `CharacterAnimationsBinding::randomItems`.
    std::vector<SkinItem> randomSkinItems(Option<std::uint8_t> numOfNonDefaultItems, bool includeExclusiveItems,
                                          Rng rng) const;
    /// The items of a bot, drawn from its id: three that are not defaults, none exclusive, so that bots of one
    /// character look apart from each other and from a player in the defaults, and a bot alike at every spawn and on
    /// every peer.
    std::vector<QGuid> botSkinItems(QGuid bot) const;

    void Loaded() override;
};

} // namespace game
