#pragma once

#include "game/data/assets/upgradable.h"

namespace game {

class CharacterDataAsset final : public AssetOf<CharacterData>, public IWithDisplayNameAndTechs {
public:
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
    void Loaded() override;
};

} // namespace game
